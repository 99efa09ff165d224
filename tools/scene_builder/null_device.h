#pragma once

#include "platform/d3d8_device.h"
#include "platform/ref.h"

// A device that draws nothing: every call succeeds, and vertex and index buffers keep their
// bytes in memory. For reading scene files where there is no screen (demotool, fuzzing).
Ref<IDirect3DDevice8> MakeNullDevice();
