#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a scene file loads as, for demotool scene dump. Scene files are read on a device that
// draws nothing and without the show's texture library, so every object is listed in the pass
// it takes without textures (the opaque one); the texture numbers of its materials decide the
// pass only in the player.
struct SceneSummary {
  struct Light {
    bool spot;
    std::int32_t link;
  };
  struct Object {
    bool flare;  // else a mesh
    std::uint32_t vertices;
    std::uint32_t primitives;
    bool indexed;
  };
  std::int32_t duration = 0;
  std::int32_t materials = 0;
  std::vector<std::int32_t> textureNumbers;  // that the meshes' materials name, each once
  std::vector<Light> lights;
  std::vector<Object> opaque;
  std::vector<Object> blended;
  // The keys each camera track moves between; a constant, or a single key, has none.
  std::int32_t eyeKeys = 0;
  std::int32_t targetKeys = 0;
  std::int32_t fovKeys = 0;
};

// Loads the scene file's bytes; a failed load throws the loader's failure text.
SceneSummary SummariseScene(const std::vector<std::uint8_t>& bytes);
std::string SceneSummaryText(const SceneSummary& summary);
std::string SceneSummaryJson(const SceneSummary& summary);
