/*
 * Sets up the player's shared objects in the order they build on each other: archive file and
 * working directory, off-screen device, render targets, then textures.
 */
#include "support/player_show.h"

#include "app/start_up.h"
#include "archive/archive.h"
#include "stage/display.h"
#include "stage/render_targets.h"
#include "support/temp_dir.h"
#include "textures/texture_load_screen.h"

bool StartPlayerShow(const ArchiveWriter& archive, UINT width, UINT height) {
  // Static, so the folder outlives the call; destruction runs in reverse, leaving the folder
  // before it is removed.
  static const TempDir folder;
  folder.Write("demo.dat", archive.Bytes());
  static const WorkingDirectory inShowFolder(folder.path());
  if (!Display::Instance().InitOffScreen(width, height)) return false;
  RenderTargets::Instance().Init(true);
  LoadTextures(Display::Instance(), RenderTargets::Instance(), TextureLibrary::Instance(),
               Archive::Instance());
  return true;
}

ShowServices PlayerShowServices() { return PlayerServices(&Archive::Instance()); }
