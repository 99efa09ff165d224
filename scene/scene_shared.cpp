#include "scene/scene_shared.h"

#include <cmath>
#include <limits>

#include "platform/ref.h"

namespace {

Ref<ID3DXMatrixStack> CreateStack() {
  Ref<ID3DXMatrixStack> stack;
  D3DXCreateMatrixStack(0, stack.Receive());
  return stack;
}

// Made before the program's main function runs, released when it exits.
const Ref<ID3DXMatrixStack> matrixStack = CreateStack();

}  // namespace

ID3DXMatrixStack& SceneMatrixStack() { return *matrixStack; }

const float kMaxRange =
    static_cast<float>(std::sqrt(static_cast<double>(std::numeric_limits<float>::max())));
