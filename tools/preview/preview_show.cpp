#include "tools/preview/preview_show.h"

#include <exception>
#include <stdexcept>

#include "textures/texture_loader.h"

PreviewShow::PreviewShow(Display& display, Music& music, const std::string& archivePath)
    : archive_(Archive::Open(archivePath)), targets_(display) {
  targets_.Init(true);
  try {
    // Without the loading screen: while a new show loads, the window keeps the last picture
    // and the overlay over it, with no bar and no black frame between two shows.
    TextureLoader loader(display, *archive_, textures_);
    while (!loader.Done()) loader.Step();
    timeline_.Load({.display = &display,
                    .targets = &targets_,
                    .textures = &textures_,
                    .music = &music,
                    .layers = &layers_,
                    .archive = archive_.get()});
  } catch (...) {
    textures_.Shutdown();
    targets_.Shutdown();
    throw;
  }
}

PreviewShow::~PreviewShow() {
  // The layers' effects and the commands' effects go first, then what they drew with.
  timeline_ = Timeline();
  layers_ = LayerTable();
  textures_.Shutdown();
  targets_.Shutdown();
}
