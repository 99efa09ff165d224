/*
 * Keeps at most one open stream, which Play replaces and Take reads from.
 */
#include "tools/capture/sound_track.h"

bool SoundTrack::Plays(const std::string& file) { return SoundFileStream::Open(file) != nullptr; }

bool SoundTrack::Play(const std::string& file, std::uint64_t frame) {
  playing_ = SoundFileStream::Open(file);
  if (playing_ && frame > 0) playing_->Seek(frame);
  return playing_ != nullptr;
}

void SoundTrack::Take(std::uint32_t frames, std::vector<std::int16_t>& samples) {
  const std::size_t at = samples.size();
  // Filled with zeros first, so that whatever Read leaves untouched is silence; 882 frames, 20 ms
  // at 44100 Hz, add 1764 samples.
  samples.resize(at + std::size_t{frames} * kChannels, 0);
  if (!playing_) return;
  const std::uint32_t got = playing_->Read(samples.data() + at, frames);
  // An ended file stays silent; it is not read again.
  if (got < frames) playing_.reset();
}
