#pragma once

#include <functional>
#include <string>

#include "script/show_services.h"
#include "script/timeline.h"

// What the player and the capture tool share around the frame loop, on the process's display,
// render targets, textures and music.

// The process's display, render targets, texture library, music and layers, with the archive
// given (the player's is demo.dat in the working directory).
ShowServices PlayerServices(Archive* archive);

// After the display: the render targets with a letterboxed back buffer, then the textures
// (with their loading bar) and the timeline from the archive. Returns the text of the failure
// that stopped the loading, empty when the show is ready; the user's Esc or closing the window
// during the load passes through as LoadInterrupted.
std::string LoadShow(Timeline& timeline);

// Runs a load and returns the text of the failure that stopped it, empty when it succeeded:
// a failure's own text, and "Damaged data" for memory that cannot be had, since every size
// asked for while loading comes from the show's files. LoadInterrupted passes through.
std::string LoadFailureOf(const std::function<void()>& load);

// After the loop, in this order: the music, the textures, the render targets, the display.
void ShutDownShow();
