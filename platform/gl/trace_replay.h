#pragma once

#include <cstdint>
#include <functional>
#include <span>

// The raw side of the frames benchmark: replays a trace that demo-capture --trace recorded (the
// format is in platform/gl/draw_trace.h) with plain OpenGL calls, in a context of its own on a
// hidden window, made as the device makes its own and with the same generated fixed-function
// program, so that both sides hand the driver the same work: the same uploads at the same
// moments, the same clears, draws and read-backs. What the replay leaves out is what the engine
// adds: the effects, the scenes' animation, the text layout and the Direct3D-style layer. It
// keeps OpenGL's state in a copy and changes only what differs from the last draw, as a careful
// hand-written program would.
//
// Calls onReadBack after each read-back with its pixels: width × height texels A8R8G8B8, row 0
// at the top. Throws std::runtime_error when no window or context can be made or the trace is
// not one.
using ReadBackPixels =
    std::function<void(std::span<const std::uint32_t> pixels, int width, int height)>;
void ReplayDrawTrace(std::span<const std::uint8_t> trace, const ReadBackPixels& onReadBack);
