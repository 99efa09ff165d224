// Loads arbitrary bytes as a scene file, on a device that draws nothing: every input either
// loads or fails with a load failure's text, and never reads outside its bytes.
#include <cstdint>
#include <cstdlib>

#include "archive/load_failure.h"
#include "scene/scene_world.h"
#include "tools/scene_builder/null_device.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Ref<IDirect3DDevice8> device = MakeNullDevice();
  ByteReader reader;
  reader.buffer.assign(data, data + size);
  SceneWorld world(BufferDevice{device.get(), false});
  try {
    world.Load(reader, 1.0f);
  } catch (const LoadFailure&) {
    return 0;
  }
  // The camera's tracks are evaluated back and forth, as drawing and seeking would.
  VectorTrack eye = world.eyeTrack();
  AngleTrack fieldOfView = world.fieldOfViewTrack();
  for (float t : {0.0f, 1e3f, 0.5f, -1.0f, 37.25f, 2.0f}) {
    eye.Evaluate(t);
    eye.EvaluateLinear(t);
    fieldOfView.Evaluate(t);
  }
  return 0;
}
