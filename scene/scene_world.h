#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "archive/byte_reader.h"
#include "platform/d3d8_device.h"
#include "scene/animation_tracks.h"
#include "scene/light.h"
#include "scene/mesh.h"
#include "scene/scene_file.h"
#include "scene/scene_object.h"
#include "scene/scene_shared.h"
#include "script/show_services.h"

// Frames per second of every scene's key times.
inline constexpr float kSceneFrameRate = 25.0f;

// How long a scene lasts, in milliseconds, whose latest position or rotation key lies at this
// frame time: truncated toward zero, 0 for times of 0 or less, and key times beyond what 32-bit
// milliseconds hold last as long as they can.
std::int32_t SceneDuration(float latestKeyTime, float frameRate = kSceneFrameRate);

// One animated 3D scene as read from its scene file: the camera's tracks, the lights in file
// order (their device indices) and the objects of the opaque and the blended pass, with the
// settings the Scene effect changes while it plays.
//
// A scene without camera records would look from the origin at the origin; whenever the eye and
// the target coincide, the camera looks from the eye along +y instead, the way a z-up scene
// faces forward, so such a scene still shows what lies in front of the origin. The camera's up
// is +z, except for a view straight up or down, which takes +y (from above, +x is then to the
// right and +y up on the screen).
class SceneWorld {
 public:
  // On the show's display, render targets and texture library.
  explicit SceneWorld(const ShowServices& services);
  // Buffers on a device of its own: for reading scenes without drawing them.
  // Reads scenes on a device of its own, without a display, render targets or the texture
  // library, so that materials have no texture; SetupCamera and Render are not to be called.
  explicit SceneWorld(const BufferDevice& buffers);

  // Reads a scene file from the reader's position, building every object as its record is read.
  // Throws the failure's text: "Damaged data" for anything short or inconsistent (a count beyond
  // the bytes left, a negative count, an index past its vertices), "Object number %i has
  // unsupported type [ %i, %i ]", or a buffer's creation failure. A key chunk with no keys keeps
  // its track's initial key.
  void Load(ByteReader& reader, float flareSize);

  // Draws the scene at elapsed milliseconds into the slot; false, drawing nothing, once the
  // elapsed time has reached the duration.
  bool Render(UINT slot, std::int32_t elapsed);
  // Whether Render at elapsed finds the scene's time over and draws nothing.
  bool Ended(std::int32_t elapsed) const { return elapsed >= duration_; }
  // View and projection at the frame time; returns the camera basis for flares.
  CameraBasis SetupCamera(float frameTime, float farPlane);

  std::int32_t duration() const { return duration_; }
  std::int32_t materialCount() const { return materialCount_; }
  // The texture numbers the meshes' materials name, in the order the meshes came, for tools
  // that hold them against a texture list.
  const std::vector<std::int32_t>& textureNumbers() const { return textureNumbers_; }
  float frameRate() const { return frameRate_; }
  const std::vector<std::unique_ptr<Light>>& lights() const { return lights_; }
  const std::vector<std::unique_ptr<SceneObject>>& opaqueObjects() const { return opaque_; }
  const std::vector<std::unique_ptr<SceneObject>>& blendedObjects() const { return blended_; }
  const VectorTrack& eyeTrack() const { return eye_; }
  const VectorTrack& targetTrack() const { return target_; }
  const AngleTrack& fieldOfViewTrack() const { return fieldOfView_; }

  bool wireframe = false;
  float fogEnd = 0;  // fog is on, and is the far plane, when greater than 0
  float fogDensity = 0;
  std::int32_t fogMode = 0;  // 1 exponential, 2 squared exponential, else linear
  D3DCOLOR clearColor = 0;
  D3DCOLOR fogColor = 0;
  std::int32_t fogStart = 90;  // percent of the fog end
  bool specular = true;

 private:
  struct Record;
  void ReadChunks(ByteReader& reader, Record& record);
  void Place(Record& record, float flareSize);
  void PlaceMesh(Record& record);
  void SetRenderStates();
  void SetFog();
  void DrawObjects(const SceneFrame& frame);

  Display* display_;
  RenderTargets* targets_;
  const TextureLibrary* textures_;
  BufferDevice buffers_;
  VectorTrack eye_{D3DXVECTOR3{0, 0, 0}};
  VectorTrack target_{D3DXVECTOR3{0, 0, 0}};
  AngleTrack fieldOfView_{45.0f};
  // The order of destruction is lights, opaque objects, blended objects, camera tracks.
  std::vector<std::unique_ptr<SceneObject>> blended_;
  std::vector<std::unique_ptr<SceneObject>> opaque_;
  std::vector<std::unique_ptr<Light>> lights_;
  std::vector<MaterialRecord> materials_;  // only while loading
  std::int32_t materialCount_ = 0;
  std::vector<std::int32_t> textureNumbers_;
  std::int32_t duration_ = 0;
  float frameRate_ = kSceneFrameRate;
};
