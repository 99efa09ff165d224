#pragma once

#include <cstdint>
#include <string>

#include "platform/sound/sound_library.h"
#include "stage/clock_sources.h"

// The show's one piece of music, streamed from a file on disk, and the time it has reached: the
// show time at its start plus what has been heard of it. Starting it opens the file and reads
// its headers only, so that the frame that starts it waits for no decoding.
class Music : public MusicTime {
 public:
  // The process's music, on the process's sound library.
  static Music& Instance();

  explicit Music(SoundLibrary& sound) : sound_(sound) {}

  // Starts the sound output; without a sound device the show runs silent on the counter clock.
  bool Init();
  // Stops any earlier music, then opens and plays this one; offset is the show time of its start.
  bool Play(const std::string& file, std::int32_t offset);
  // Moves music that plays to where it is at show time t: t less its offset, from its start
  // when t lies before it. Without music nothing happens.
  void Seek(std::int32_t t);
  void SetPaused(bool pause) override;
  std::int32_t Time() override;
  // Stops the music that plays, if any.
  void Stop();
  // Stops the music and closes the sound output; Init opens it again.
  void Shutdown();

 private:
  SoundLibrary& sound_;
  std::int32_t offset_ = 0;
  SoundLibrary::Handle stream_ = 0;
  SoundLibrary::Handle channel_ = 0;  // the stream while it plays
};
