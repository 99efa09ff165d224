#include "app/start_up.h"

#include <exception>

#include "stage/display.h"
#include "stage/music.h"
#include "stage/render_targets.h"
#include "textures/texture_library.h"

std::string LoadShow(Timeline& timeline) {
  RenderTargets::Instance().Init(true);
  try {
    TextureLibrary::Instance().Load();
    timeline.Load();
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
