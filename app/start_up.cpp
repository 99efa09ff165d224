#include "app/start_up.h"

#include <exception>

#include "archive/archive.h"
#include "script/layer.h"
#include "stage/display.h"
#include "stage/music.h"
#include "stage/render_targets.h"
#include "textures/texture_library.h"

ShowServices PlayerServices(Archive* archive) {
  return {.display = &Display::Instance(),
          .targets = &RenderTargets::Instance(),
          .textures = &TextureLibrary::Instance(),
          .music = &Music::Instance(),
          .layers = &LayerTable::Instance(),
          .archive = archive};
}

std::string LoadShow(Timeline& timeline) {
  RenderTargets::Instance().Init(true);
  try {
    const ShowServices services = PlayerServices(&Archive::Instance());
    services.textures->Load(*services.archive);
    timeline.Load(services);
  } catch (const std::exception& failure) {
    // Loading failures are LoadFailure texts; anything else (memory for an entry that claims
    // gigabytes) is reported the same way rather than ending the program.
    return failure.what();
  }
  return {};
}

void ShutDownShow() {
  Music::Instance().Stop();
  Music::Instance().Free();
  TextureLibrary::Instance().Clear();
  RenderTargets::Instance().ReleaseAll();
  Display::Instance().Shutdown();
}
