#pragma once

#include "platform/d3d8.h"
#include "platform/ref.h"
#include "script/show_services.h"

// A device that draws nothing: every call succeeds, and vertex and index buffers keep their
// bytes in memory. For reading scene files where there is no screen (demotool, fuzzing).
Ref<IDirect3DDevice8> MakeNullDevice();

// What a scene read on the null device looks up: the process's display and render targets and
// its texture library, which holds nothing outside the player, so no texture is found.
ShowServices SceneReadingServices();
