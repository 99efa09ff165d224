#pragma once

#include <cstdint>

#include "script/timeline.h"
#include "stage/music.h"

// Brings a loaded show to time t, as demo-capture and the preview both reach it: every command
// due by t runs, in script order, and music that those commands started plays from where the
// clock puts it at t (t less the offset of the last music command). The next frame drawn at t
// gives each effect its elapsed time. Only forward: a show is loaded again to go back.
void SeekShow(Timeline& timeline, Music& music, std::int32_t t);
