/*
 * Loads the show pass by pass and shuts it down again, working on process-wide singletons. Each
 * pass runs inside LoadFailureOf, which turns exceptions into text, so callers see a failure as a
 * non-empty string and only an interruption as an exception. LoadShow just repeats passes until
 * one returns false.
 */
#include "app/start_up.h"

#include <exception>
#include <new>

#include "archive/archive.h"
#include "script/layer.h"
#include "stage/display.h"
#include "stage/load_interrupted.h"
#include "stage/music.h"
#include "stage/render_targets.h"
#include "textures/texture_load_screen.h"

ShowServices PlayerServices(Archive* archive) {
  return {.display = &Display::Instance(),
          .targets = &RenderTargets::Instance(),
          .textures = &TextureLibrary::Instance(),
          .music = &Music::Instance(),
          .layers = &LayerTable::Instance(),
          .archive = archive};
}

ShowLoad::ShowLoad(Timeline& timeline) : timeline_(timeline) {
  RenderTargets::Instance().Init(true);
}

// Defined here because unique_ptr needs the complete TextureLoadScreen to delete it.
ShowLoad::~ShowLoad() = default;

bool ShowLoad::Pass() {
  if (ended_) return false;
  failure_ = LoadFailureOf([this] {
    const ShowServices services = PlayerServices(&Archive::Instance());
    // Created inside the guarded call, so that an exception from its constructor also becomes
    // failure text.
    if (!textures_) {
      textures_ = std::make_unique<TextureLoadScreen>(*services.display, *services.targets,
                                                      *services.textures, *services.archive);
    }
    // Leaves ended_ false and the text empty, so Pass returns true and the next call continues.
    if (textures_->Pass()) return;
    timeline_.Load(services);
    ended_ = true;
  });
  // An exception skips the assignment above, so a failed load is ended here.
  if (!failure_.empty()) ended_ = true;
  return !ended_;
}

std::string LoadShow(Timeline& timeline) {
  ShowLoad load(timeline);
  while (load.Pass()) {
  }
  return load.failure();
}

std::string LoadFailureOf(const std::function<void()>& load) {
  try {
    load();
  } catch (const LoadInterrupted&) {
    // Must precede the std::exception handler, which could otherwise report an interruption as a
    // failure.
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
  Music::Instance().Shutdown();
  TextureLibrary::Instance().Shutdown();
  RenderTargets::Instance().Shutdown();
  Display::Instance().Shutdown();
}
