#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

// Pictures a second when none is asked for; the preview's seek steps on the same frames, so that
// its picture after a seek is what demo-capture --at draws.
inline constexpr int kDefaultCaptureFps = 50;

struct CaptureOptions {
  std::string folder = ".";  // the show's folder, holding demo.dat
  std::uint32_t width = 640;
  std::uint32_t height = 480;
  int fps = kDefaultCaptureFps;
  std::set<std::int32_t> at;
  std::optional<std::int32_t> from, to;
  std::string out;       // the folder for the pictures, or
  std::string video;     // the video file for pictures and music, or
  bool discard = false;  // every picture read back and none written, for timing
  std::string trace;     // where to record what the graphics layer hands OpenGL, if anywhere
  bool progress = false;
};

// Renders a show off screen with the player's start-up and frame loop on a clock that steps
// from picture to picture, and writes the pictures the options ask for, as PNG files or as a
// video through ffmpeg. Returns the exit status: 1 with the player's texts on standard error
// when the show cannot be loaded. Other failures throw std::runtime_error.
int RunCapture(const CaptureOptions& options);
