#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d8.h"

// Writes the whole back buffer of the device as OUTDIR/frame_<MS>.png, MS zero-padded to seven
// digits; throws std::runtime_error naming the file when it cannot.
void WriteFrame(IDirect3DDevice8* device, const std::string& folder, std::int32_t time);

// The file name of the picture of a time.
std::string FrameFileName(std::int32_t time);
