// The sound library in a browser, over Web Audio. A stream's file is read from the page's file
// system, where the page put the music fetched from beside it, and decoded whole by the
// browser (decodeAudioData has no streaming form); it plays once decoded, and until then its
// position stays at 0, so that a clock following it waits for the music. The output is the
// AudioContext, which the page may only start in answer to the user's gesture (the dialog's OK).
#include <emscripten/emscripten.h>

#include <string>

#include "platform/sound/sound_library.h"

namespace {

// The state lives on the JavaScript side, in Module.demoAudio: the context and the streams by
// handle, each { buffer, source, startedAt, offset, state }.
// clang-format off
EM_JS(int, AudioInit, (), {
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return 0;
  if (!Module.demoAudio) Module.demoAudio = {context : new Context(), streams : {}, next : 1};
  return 1;
});

EM_JS(int, AudioResume, (), {
  if (!Module.demoAudio) return 0;
  Module.demoAudio.context.resume();
  return 1;
});

EM_JS(int, AudioSuspend, (), {
  if (!Module.demoAudio) return 0;
  Module.demoAudio.context.suspend();
  return 1;
});

EM_JS(int, AudioOpen, (const char* path), {
  const audio = Module.demoAudio;
  if (!audio) return 0;
  let bytes;
  try {
    bytes = FS.readFile(UTF8ToString(path));
  } catch (e) {
    return 0;
  }
  const handle = audio.next++;
  const stream = {buffer : null, source : null, startedAt : 0, offset : 0, state : "ready"};
  audio.streams[handle] = stream;
  const start = function() {
    if (stream.state !== "playing" || !stream.buffer || stream.source) return;
    const source = audio.context.createBufferSource();
    source.buffer = stream.buffer;
    source.connect(audio.context.destination);
    stream.startedAt = audio.context.currentTime - stream.offset;
    source.start(0, Math.min(stream.offset, stream.buffer.duration));
    stream.source = source;
  };
  stream.start = start;
  audio.context
      .decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length))
      .then(
          function(buffer) {
            stream.buffer = buffer;
            start();
          },
          function() { stream.state = "undecodable"; });
  return handle;
});

EM_JS(int, AudioPlay, (int handle), {
  const stream = Module.demoAudio && Module.demoAudio.streams[handle];
  if (!stream || stream.state !== "ready") return 0;
  stream.state = "playing";
  stream.start();
  return 1;
});
// clang-format on

// Seconds heard, the output's latency taken off; -1 for a stream that does not play.
// clang-format off
EM_JS(double, AudioPosition, (int handle), {
  const audio = Module.demoAudio;
  const stream = audio && audio.streams[handle];
  if (!stream || stream.state !== "playing") return -1;
  if (!stream.source) return stream.offset;
  const latency = audio.context.outputLatency || audio.context.baseLatency || 0;
  return Math.max(0, audio.context.currentTime - stream.startedAt - latency);
});

EM_JS(int, AudioSeek, (int handle, double seconds), {
  const stream = Module.demoAudio && Module.demoAudio.streams[handle];
  if (!stream || stream.state !== "playing") return 0;
  if (stream.source) stream.source.stop();
  stream.source = null;
  stream.offset = seconds;
  stream.start();
  return 1;
});

EM_JS(int, AudioStop, (int handle, int free), {
  const audio = Module.demoAudio;
  const stream = audio && audio.streams[handle];
  if (!stream) return 0;
  if (stream.source) stream.source.stop();
  stream.source = null;
  const wasPlaying = stream.state === "playing";
  stream.state = "stopped";
  if (free) delete audio.streams[handle];
  return free || wasPlaying ? 1 : 0;
});

EM_JS(void, AudioClose, (), {
  const audio = Module.demoAudio;
  if (!audio) return;
  for (const handle in audio.streams) {
    if (audio.streams[handle].source) audio.streams[handle].source.stop();
  }
  audio.streams = {};
});
// clang-format on

class WebSoundLibrary final : public SoundLibrary {
 public:
  bool Init(int, std::uint32_t, std::uint32_t) override {
    ready_ = AudioInit() != 0;
    return ready_;
  }
  bool Start() override { return ready_ && AudioResume() != 0; }
  bool Pause() override { return ready_ && AudioSuspend() != 0; }
  Handle StreamCreateFile(const std::string& file) override {
    return ready_ ? static_cast<Handle>(AudioOpen(file.c_str())) : 0;
  }
  bool StreamPlay(Handle stream) override {
    return ready_ && AudioPlay(static_cast<int>(stream)) != 0;
  }
  std::uint64_t ChannelGetPosition(Handle channel) override {
    const double seconds = ready_ ? AudioPosition(static_cast<int>(channel)) : -1;
    if (seconds < 0) return kNoPosition;
    // Whole sample frames of 4 bytes, as the desktop's positions are.
    return static_cast<std::uint64_t>(seconds * (kBytesPerSecond / 4)) * 4;
  }
  bool ChannelStop(Handle channel) override {
    return ready_ && AudioStop(static_cast<int>(channel), 0) != 0;
  }
  bool ChannelSetPosition(Handle channel, std::uint64_t position) override {
    return ready_ && AudioSeek(static_cast<int>(channel),
                               static_cast<double>(position) / kBytesPerSecond) != 0;
  }
  bool StreamFree(Handle stream) override {
    return ready_ && AudioStop(static_cast<int>(stream), 1) != 0;
  }
  bool Free() override {
    if (!ready_) return false;
    AudioClose();
    return true;
  }

 private:
  bool ready_ = false;
};

}  // namespace

SoundLibrary& SoundLibrary::Instance() {
  static WebSoundLibrary library;
  return library;
}
