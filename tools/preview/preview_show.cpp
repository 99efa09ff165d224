/*
 * Brings up one show's parts in dependency order and takes them down in reverse. The textures are
 * built on the targets, and the timeline receives pointers to every other part, so it loads last.
 */
#include "tools/preview/preview_show.h"

#include <exception>
#include <stdexcept>

PreviewShow::PreviewShow(Display& display, Music& music, const std::string& archivePath)
    : archive_(Archive::Open(archivePath)), targets_(display), textures_(display, targets_) {
  targets_.Init(true);
  try {
    textures_.Load(*archive_);
    timeline_.Load({.display = &display,
                    .targets = &targets_,
                    .textures = &textures_,
                    .music = &music,
                    .layers = &layers_,
                    .archive = archive_.get()});
  } catch (...) {
    // The destructor does not run when the constructor throws, so the textures and targets have to
    // be let go here.
    textures_.Clear();
    targets_.ReleaseAll();
    throw;
  }
}

PreviewShow::~PreviewShow() {
  // The layers' effects and the commands' effects go first, then what they drew with.
  timeline_ = Timeline();
  layers_ = LayerTable();
  textures_.Clear();
  targets_.ReleaseAll();
}
