/*
 * Shows a library texture as one flat quad of pre-transformed vertices. Render takes the viewport
 * of its slot, binds the texture or none, and derives the quad's width from the viewport's height
 * alone.
 */
#include "effects/image.h"

#include "effects/effect_support.h"
#include "script/effect_registry.h"
#include "stage/screen_vertex.h"
#include "textures/texture_library.h"

namespace {

const EffectFactoryFor<Image> factory;
const RegisterEffect registration("Image", factory);

// The part of the texture the picture shows, from its top left.
constexpr float kUsedWidth = 0.64f;
// ForImage in the demo's texture generator divides by these same two fractions, so they must
// change together.
constexpr float kUsedHeight = 0.96f;

}  // namespace

Image::Image(const ParamList& params, const ShowServices& services)
    : output_(services),
      textures_(*services.textures),
      textureName_(ParamAt(params, 0).text),
      duration_(ParamAt(params, 1).integer) {}

bool Image::Ended(std::int32_t elapsed) const { return elapsed > duration_; }

bool Image::Render(std::int32_t elapsed) {
  if (Ended(elapsed)) return false;
  const auto area = output_.SelectTarget(target);
  if (!area) return true;
  IDirect3DDevice8* device = area->device;
  const FlatDrawState flat(device);
  if (const TextureEntry* entry = textures_.FindByName(textureName_)) {
    entry->Bind(device, 0);
  } else {
    // Otherwise a texture left bound by an earlier draw would show.
    device->SetTexture(0, nullptr);
  }
  // A 1280 × 720 viewport gives a width of 960, from about x = 160 to 1120; a viewport narrower
  // than 4:3 puts the side edges outside it.
  const float width = area->height * 1.3333334f;
  const float left = area->x + (area->width - width) * 0.5f + 0.01f;
  const float right = area->x + (area->width + width) * 0.5f - 0.01f;
  const float top = area->y + 0.01f, bottom = area->y + area->height - 0.01f;
  const TexturedScreenVertex quad[4] = {{left, top, 1.0f, 1.0f, 0.0f, 0.0f},
                                        {right, top, 1.0f, 1.0f, kUsedWidth, 0.0f},
                                        {left, bottom, 1.0f, 1.0f, 0.0f, kUsedHeight},
                                        {right, bottom, 1.0f, 1.0f, kUsedWidth, kUsedHeight}};
  DrawScreenVertices<TexturedScreenVertex>(device, D3DPT_TRIANGLESTRIP, 2, quad);
  return true;
}
