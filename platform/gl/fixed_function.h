#pragma once

#include "base/limits.h"
#include "platform/gl/gl_api.h"

// The fixed-function pipeline of the original platform as one generated GLSL program whose
// features are switched by a uniform block. Lighting, fog, the alpha test and texture stage 0
// follow the documented Direct3D formulas; see docs/architecture.md for why this is not the
// compatibility profile's own fixed-function pipeline.

inline constexpr int kMaxActiveLights = static_cast<int>(limits::kActiveLights);

// Vertex attribute locations.
enum VertexAttribute : GLuint {
  kAttributePosition = 0,
  kAttributeNormal = 1,
  kAttributeDiffuse = 2,
  kAttributeSpecular = 3,
  kAttributeTexCoord = 4,
};

// Mirrors the std140 block "FixedFunction" of the shaders: every member a multiple of 16 bytes.
struct FixedFunctionBlock {
  float worldView[16];  // row-vector matrices as Direct3D stores them
  float projection[16];
  float normalMatrix[16];  // inverse transpose of worldView
  float viewport[4];       // X, Y, 2 / Width, 2 / Height in pixels
  float pixelShift[4];     // x, y: offset in device coordinates per unit of w; z: offset in pixels
  float globalAmbient[4];
  float materialDiffuse[4];
  float materialAmbient[4];
  float materialSpecular[4];
  float materialEmissive[4];
  float materialPower[4];
  float fogColor[4];
  float fogParameters[4];  // start, end, density
  int switches[4];         // pre-transformed, lighting, specular, textured (2: alpha one)
  int modes[4];            // fog mode (D3DFOG_), alpha function (D3DCMP_, 0 = off), reference,
                           // number of lights
  int vertexColors[4];     // the vertex has a diffuse colour, a specular colour
  struct Light {
    float diffuse[4];
    float specular[4];
    float ambient[4];
    float position[4];     // eye space; w: type (D3DLIGHTTYPE)
    float direction[4];    // eye space, normalised
    float attenuation[4];  // a0, a1, a2, range
    float spot[4];         // cos(Theta / 2), cos(Phi / 2), Falloff
  } lights[kMaxActiveLights];
};

class FixedFunctionProgram {
 public:
  FixedFunctionProgram();
  ~FixedFunctionProgram();
  FixedFunctionProgram(const FixedFunctionProgram&) = delete;
  FixedFunctionProgram& operator=(const FixedFunctionProgram&) = delete;

  bool ok() const { return program_ != 0; }
  void Use() const;
  void Upload(const FixedFunctionBlock& block) const;

 private:
  GLuint program_ = 0;
  GLuint uniforms_ = 0;
};
