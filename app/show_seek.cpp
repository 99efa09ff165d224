/*
 * Due commands run first, because they may start the music being sought.
 */
#include "app/show_seek.h"

void SeekShow(Timeline& timeline, Music& music, std::int32_t t) {
  timeline.RunDue(t);
  music.Seek(t);
}
