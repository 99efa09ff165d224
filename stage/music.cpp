/*
 * Plays one streamed piece and converts between its byte position and show time. Play sets the
 * offset and the two handles; Time and Seek apply the same conversion in opposite directions. A
 * channel of 0 means no music, which makes Time return -1 and turns Seek and SetPaused into
 * no-ops.
 */
#include "stage/music.h"

#include <algorithm>

namespace {
constexpr std::uint32_t kFrequency = 44100;
// 1 764 bytes of sound per 10 milliseconds.
constexpr std::uint64_t kBytesPer10Milliseconds = SoundLibrary::kBytesPerSecond / 100;
}  // namespace

Music& Music::Instance() {
  static Music music(SoundLibrary::Instance());
  return music;
}

bool Music::Init() {
  return sound_.Init(SoundLibrary::kDefaultDevice, kFrequency, SoundLibrary::BASS_DEVICE_LEAVEVOL);
}

bool Music::Play(const std::string& file, std::int32_t offset) {
  Stop();
  // SetPaused halts the whole output, not one channel, so a pause left from earlier music has to
  // be lifted here.
  sound_.Start();
  offset_ = offset;
  stream_ = sound_.StreamCreateFile(file);
  // If playing fails, stream_ keeps its handle, and the next Stop frees it.
  channel_ = sound_.StreamPlay(stream_) ? stream_ : 0;
  return channel_ != 0;
}

void Music::Seek(std::int32_t t) {
  if (channel_ == 0) return;
  // The difference is taken in 64 bits so that extreme times cannot overflow. With offset 2000, t
  // = 5000 gives 3000 ms, or byte 529200; t = 1000 gives 0.
  const std::int64_t into = std::max<std::int64_t>(std::int64_t{t} - offset_, 0);
  sound_.ChannelSetPosition(channel_,
                            static_cast<std::uint64_t>(into) * kBytesPer10Milliseconds / 10);
}

void Music::SetPaused(bool pause) {
  if (channel_ == 0) return;
  if (pause) {
    sound_.Pause();
  } else {
    sound_.Start();
  }
}

std::int32_t Music::Time() {
  if (channel_ == 0) return -1;
  const std::uint64_t position = sound_.ChannelGetPosition(channel_);
  // Multiplying before dividing keeps single milliseconds: byte 529200 gives 3000, and with offset
  // 2000 the result is 5000.
  const auto heard = static_cast<std::uint32_t>(position * 10 / kBytesPer10Milliseconds);
  return static_cast<std::int32_t>(heard + static_cast<std::uint32_t>(offset_));
}

void Music::Stop() {
  if (channel_ != 0) {
    sound_.ChannelStop(channel_);
    channel_ = 0;
  }
  if (stream_ != 0) {
    sound_.StreamFree(stream_);
    stream_ = 0;
  }
}

void Music::Shutdown() {
  Stop();
  sound_.Free();
}
