#pragma once

#include <functional>
#include <memory>
#include <string>

#include "script/show_services.h"
#include "script/timeline.h"

class TextureLoadScreen;

// What the player and the capture tool share around the frame loop, on the process's display,
// render targets, textures and music.

// The process's display, render targets, texture library, music and layers, with the archive
// given (the player's is demo.dat in the working directory).
ShowServices PlayerServices(Archive* archive);

// After the display, the show's load one frame at a time (a browser's frame returns between
// two): the render targets with a letterboxed back buffer, then the textures with their loading
// bar, a frame per pass, and the timeline from the archive in the last pass.
class ShowLoad {
 public:
  explicit ShowLoad(Timeline& timeline);
  ShowLoad(const ShowLoad&) = delete;
  ShowLoad& operator=(const ShowLoad&) = delete;
  ~ShowLoad();

  // One pass; false once the load has ended, ready or failed. The user's Esc or closing the
  // window passes through as LoadInterrupted.
  bool Pass();
  // The text of the failure that stopped the load; empty while it goes on and when it succeeded.
  const std::string& failure() const { return failure_; }

 private:
  Timeline& timeline_;
  std::unique_ptr<TextureLoadScreen> textures_;
  std::string failure_;
  bool ended_ = false;
};

// The whole load, pass after pass; returns its failure's text, empty when the show is ready.
std::string LoadShow(Timeline& timeline);

// Runs a load and returns the text of the failure that stopped it, empty when it succeeded:
// a failure's own text, and "Damaged data" for memory that cannot be had, since every size
// asked for while loading comes from the show's files. LoadInterrupted passes through.
std::string LoadFailureOf(const std::function<void()>& load);

// After the loop, in this order: the music, the textures, the render targets, the display.
void ShutDownShow();
