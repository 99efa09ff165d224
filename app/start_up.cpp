#include "app/start_up.h"

#include <exception>
#include <new>

#include "app/display.h"
#include "app/load_interrupted.h"
#include "app/music.h"
#include "app/render_targets.h"
#include "textures/texture_library.h"

std::string LoadShow(Timeline& timeline) {
  RenderTargets::Instance().Init(true);
  return LoadFailureOf([&timeline] {
    TextureLibrary::Instance().Load();
    timeline.Load();
  });
}

std::string LoadFailureOf(const std::function<void()>& load) {
  try {
    load();
  } catch (const LoadInterrupted&) {
    throw;
  } catch (const std::bad_alloc&) {
    // The data's fault, said in the words for it rather than as std::bad_alloc.
    return "Damaged data";
  } catch (const std::exception& failure) {
    // Loading failures are LoadFailure texts; anything else is reported the same way rather
    // than ending the program.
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
