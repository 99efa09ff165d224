#pragma once

#include <memory>
#include <string>

#include "archive/archive.h"
#include "script/layer.h"
#include "script/timeline.h"
#include "stage/display.h"
#include "stage/music.h"
#include "stage/render_targets.h"
#include "textures/texture_library.h"

// Everything of one show that the preview drops and builds again, on a display and a music that
// stay: the archive, the render targets with what they hold, the textures, the layers with
// their effects and the timeline. Made at show time 0, before its first command. Its pictures
// load without the player's loading screen, so that nothing is presented while it loads.
class PreviewShow {
 public:
  // Loads the built show at archivePath; a load failure throws its text, as the player would
  // show it, with nothing left behind.
  PreviewShow(Display& display, Music& music, const std::string& archivePath);
  ~PreviewShow();
  PreviewShow(const PreviewShow&) = delete;
  PreviewShow& operator=(const PreviewShow&) = delete;

  Timeline& timeline() { return timeline_; }
  RenderTargets& targets() { return targets_; }
  LayerTable& layers() { return layers_; }
  const LayerTable& layers() const { return layers_; }

 private:
  std::unique_ptr<Archive> archive_;
  RenderTargets targets_;
  TextureLibrary textures_;
  // Effects and commands go before the objects they hold references to.
  LayerTable layers_;
  Timeline timeline_;
};
