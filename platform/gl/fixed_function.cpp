/*
 * Draws Direct3D's fixed-function pipeline with one shader program, whose branches follow switches
 * in a uniform block instead of one program per combination of states. The constructor compiles
 * and links it and makes the uniform buffer; Use binds both, and Upload replaces the whole block
 * before the draws that need the new values. The vertex shader transforms and lights, and the
 * fragment shader does texture, alpha test, specular and fog, in that order. All of it needs a
 * current OpenGL context, the destructor included.
 */
#include "platform/gl/fixed_function.h"

#include <cstdio>
#include <string>

#include "platform/gl/draw_trace.h"
#include "platform/gl/gl_dialect.h"

namespace {

// Shared by both shaders. Upload copies FixedFunctionBlock over it byte for byte, so the two must
// change together. Built of mat4, vec4 and ivec4 alone, it has no std140 padding: 400 bytes, then
// 8 lights of 112, make 1296. In switches, x is pre-transformed, y lighting, z specular and w
// texturing; in modes, x is fog, y the alpha comparison, z its reference and w the number of
// lights, at most 8. vertexColors x and y take the diffuse and specular material colours from the
// vertex.
constexpr const char* kBlock = R"(
struct Light {
  vec4 diffuse; vec4 specular; vec4 ambient; vec4 position; vec4 direction;
  vec4 attenuation; vec4 spot;
};
layout(std140) uniform FixedFunction {
  mat4 worldView; mat4 projection; mat4 normalMatrix;
  vec4 viewport; vec4 pixelShift; vec4 globalAmbient;
  vec4 materialDiffuse; vec4 materialAmbient; vec4 materialSpecular; vec4 materialEmissive;
  vec4 materialPower; vec4 fogColor; vec4 fogParameters;
  ivec4 switches; ivec4 modes; ivec4 vertexColors;
  Light lights[8];
};
)";

// For pre-transformed vertices viewport.zw must hold 2 / size: at width 640, origin 0 and no
// shift, x = 320 gives 320 * 2 / 640 - 1 = 0. Multiplying by w cancels OpenGL's later division but
// keeps perspective-correct interpolation. Light type 3 is directional, 2 a spot, and others are
// points. With spot cosines 0.9 inner and 0.5 outer, rho = 0.7 gives 0.5 raised to spot.z. Ambient
// is added before the facing test, so a light behind the surface still adds it. VERTEX_COLOR has
// to come from the shader header.
constexpr const char* kVertexShader = R"(
layout(location = 0) in vec4 inPosition;
layout(location = 1) in vec3 inNormal;
layout(location = 2) in vec4 inDiffuse;
layout(location = 3) in vec4 inSpecular;
layout(location = 4) in vec2 inTexCoord;
out vec4 diffuse;
out vec4 specular;
out vec2 texCoord;
out float fogDepth;

// Direct3D's lighting: emissive + ambient + diffuse in the diffuse colour, specular apart.
void ComputeLighting(vec3 position, vec3 normal, vec4 vertexDiffuse, vec4 vertexSpecular) {
  vec4 materialDiffuseColor = vertexColors.x != 0 ? vertexDiffuse : materialDiffuse;
  vec4 materialSpecularColor = vertexColors.y != 0 ? vertexSpecular : materialSpecular;
  vec3 ambientSum = globalAmbient.rgb;
  vec3 diffuseSum = vec3(0.0);
  vec3 specularSum = vec3(0.0);
  for (int i = 0; i < modes.w; ++i) {
    vec3 toLight;
    float factor = 1.0;
    int type = int(lights[i].position.w);
    if (type == 3) {
      toLight = -lights[i].direction.xyz;
    } else {
      vec3 offset = lights[i].position.xyz - position;
      float distance = length(offset);
      if (distance > lights[i].attenuation.w) continue;
      toLight = distance > 0.0 ? offset / distance : vec3(0.0);
      float denominator = lights[i].attenuation.x + lights[i].attenuation.y * distance +
                          lights[i].attenuation.z * distance * distance;
      factor = denominator > 0.0 ? 1.0 / denominator : 1.0;
      if (type == 2) {
        float rho = dot(-toLight, lights[i].direction.xyz);
        float cosInner = lights[i].spot.x;
        float cosOuter = lights[i].spot.y;
        if (rho <= cosOuter) {
          factor = 0.0;
        } else if (rho <= cosInner) {
          factor *= pow((rho - cosOuter) / (cosInner - cosOuter), lights[i].spot.z);
        }
      }
    }
    ambientSum += factor * lights[i].ambient.rgb;
    float normalDotLight = dot(normal, toLight);
    if (normalDotLight <= 0.0) continue;
    diffuseSum += factor * normalDotLight * lights[i].diffuse.rgb;
    if (switches.z != 0) {
      vec3 halfway = normalize(normalize(-position) + toLight);
      float normalDotHalf = dot(normal, halfway);
      if (normalDotHalf > 0.0) {
        float power = materialPower.x;
        float highlight = power == 0.0 ? 1.0 : pow(normalDotHalf, power);
        specularSum += factor * highlight * lights[i].specular.rgb;
      }
    }
  }
  diffuse.rgb = clamp(materialEmissive.rgb + materialAmbient.rgb * ambientSum +
                      materialDiffuseColor.rgb * diffuseSum, 0.0, 1.0);
  diffuse.a = clamp(materialDiffuseColor.a, 0.0, 1.0);
  specular = vec4(clamp(materialSpecularColor.rgb * specularSum, 0.0, 1.0), 0.0);
}

void main() {
  texCoord = inTexCoord;
  if (switches.x != 0) {
    // Pre-transformed: pixels of the render target; an rhw of 0 counts as 1.
    float rhw = inPosition.w == 0.0 ? 1.0 : inPosition.w;
    float w = 1.0 / rhw;
    vec2 device = (inPosition.xy + vec2(pixelShift.z) - viewport.xy) * viewport.zw - 1.0;
    gl_Position = vec4(device * w, (2.0 * inPosition.z - 1.0) * w, w);
    diffuse = VERTEX_COLOR(inDiffuse);
    specular = VERTEX_COLOR(inSpecular);
    fogDepth = 0.0;
    return;
  }
  vec4 eye = worldView * vec4(inPosition.xyz, 1.0);
  vec4 clip = projection * eye;
  // Direct3D's clip space (z from 0 to w, y up on a y-down target) into OpenGL's.
  gl_Position = vec4(clip.x + pixelShift.x * clip.w, -clip.y + pixelShift.y * clip.w,
                     2.0 * clip.z - clip.w, clip.w);
  fogDepth = eye.z;
  if (switches.y != 0) {
    ComputeLighting(eye.xyz, (normalMatrix * vec4(inNormal, 0.0)).xyz, VERTEX_COLOR(inDiffuse),
                    VERTEX_COLOR(inSpecular));
  } else {
    diffuse = VERTEX_COLOR(inDiffuse);
    specular = VERTEX_COLOR(inSpecular);
  }
}
)";

// The alpha test compares whole steps of 0 to 255: an alpha of 0.5 becomes floor(128.0) = 128. It
// runs before specular and fog, which change only rgb. FogFactor is the share of the pixel's own
// colour that remains: linear fog from 10 to 50 at depth 20 gives 30 / 40 = 0.75. Equal start and
// end would divide by zero, so that case is a hard step. Pre-transformed vertices get no fog,
// since they have no eye depth.
constexpr const char* kFragmentShader = R"(
in vec4 diffuse;
in vec4 specular;
in vec2 texCoord;
in float fogDepth;
uniform sampler2D stage0;
out vec4 color;

bool Passes(float alpha) {
  float value = floor(alpha * 255.0 + 0.5);
  float reference = float(modes.z);
  switch (modes.y) {
    case 1: return false;
    case 2: return value < reference;
    case 3: return value == reference;
    case 4: return value <= reference;
    case 5: return value > reference;
    case 6: return value != reference;
    case 7: return value >= reference;
    default: return true;
  }
}

float FogFactor(float depth) {
  float start = fogParameters.x;
  float end = fogParameters.y;
  float density = fogParameters.z;
  if (modes.x == 1) return exp(-depth * density);
  if (modes.x == 2) return exp(-(depth * density) * (depth * density));
  if (end == start) return depth < end ? 1.0 : 0.0;
  return (end - depth) / (end - start);
}

void main() {
  // Texture stage 0 in its default state: colour texture x diffuse, alpha from the texture.
  vec4 result = diffuse;
  if (switches.w != 0) {
    vec4 texel = texture(stage0, texCoord);
    // 2: a texture without alpha, where the texture does not ignore it by itself.
    result = vec4(texel.rgb * diffuse.rgb, switches.w == 2 ? 1.0 : texel.a);
  }
  if (!Passes(result.a)) discard;
  if (switches.z != 0) result.rgb = min(result.rgb + specular.rgb, vec3(1.0));
  if (modes.x != 0 && switches.x == 0) {
    result.rgb = mix(fogColor.rgb, result.rgb, clamp(FogFactor(fogDepth), 0.0, 1.0));
  }
  color = result;
}
)";

GLuint Compile(GLenum kind, const char* body) {
  // The header must lead, since GLSL accepts a #version line only ahead of other code and neither
  // kBlock nor the bodies have one.
  const std::string source = std::string(gl_dialect::kShaderHeader) + kBlock + body;
  const char* text = source.c_str();
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint compiled = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
  if (!compiled) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    std::fprintf(stderr, "fixed-function shader: %s\n", log);
    glDeleteShader(shader);
    // The log goes to stderr and the caller gets 0, which is never the name of a shader.
    return 0;
  }
  return shader;
}

}  // namespace

FixedFunctionProgram::FixedFunctionProgram() {
  const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
  // One of the two may have compiled, so it is deleted before giving up.
  if (!vertex || !fragment) {
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  // A shader still attached is only marked for deletion here and goes away with the program.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    std::fprintf(stderr, "fixed-function program: %s\n", log);
    glDeleteProgram(program);
    return;
  }
  // Set only after a successful link; the failure paths above return without setting program_ or
  // making the buffer.
  program_ = program;
  // Binding point 0 joins the block to the buffer; the same 0 stands in both glBindBufferBase
  // calls.
  glUniformBlockBinding(program_, glGetUniformBlockIndex(program_, "FixedFunction"), 0);
  // glUniform1i writes to the program in use, so this must come first. The sampler then reads
  // texture unit 0 for good.
  glUseProgram(program_);
  glUniform1i(glGetUniformLocation(program_, "stage0"), 0);
  glGenBuffers(1, &uniforms_);
  glBindBuffer(GL_UNIFORM_BUFFER, uniforms_);
  // Null allocates the storage without contents, so an Upload must come before the first draw.
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FixedFunctionBlock), nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniforms_);
}

FixedFunctionProgram::~FixedFunctionProgram() {
  if (uniforms_) glDeleteBuffers(1, &uniforms_);
  if (program_) glDeleteProgram(program_);
}

void FixedFunctionProgram::Use() const {
  glUseProgram(program_);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniforms_);
}

void FixedFunctionProgram::Upload(const FixedFunctionBlock& block) const {
  // glBufferSubData writes to whatever buffer is bound here, so the bind cannot be left to an
  // earlier Use. The size stays within the storage, which was allocated for the same struct.
  glBindBuffer(GL_UNIFORM_BUFFER, uniforms_);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof block, &block);
  if (auto* trace = DrawTrace::Active()) trace->UniformBlock(&block, sizeof block);
}
