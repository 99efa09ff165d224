// Synthesizes the show's music: bass, a lead melody, a pad and drums at 120 beats per minute,
// written as a 44.1 kHz 16-bit stereo WAV. The same build always writes the same bytes: the
// noise of the drums comes from a fixed-seed generator and nothing reads the clock.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/file_io.h"

namespace {

constexpr int kRate = 44100;
constexpr double kBeat = 0.5;  // seconds at 120 beats per minute
constexpr int kBars = 36;      // 72 seconds of four beats a bar
constexpr double kTwoPi = 2.0 * std::numbers::pi;

double NoteFrequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A small linear congruential generator: the same noise on every machine.
class Noise {
 public:
  double Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<double>(state_ >> 8) / static_cast<double>(1u << 23) - 1.0;
  }

 private:
  std::uint32_t state_ = 0x1234567u;
};

struct Frame {
  double left, right;
};

Frame Panned(double value, double pan) { return {value * (1.0 - pan), value * pan}; }

struct Stereo {
  std::vector<double> left, right;
  explicit Stereo(std::size_t frames) : left(frames), right(frames) {}
};

std::size_t FrameAt(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

// Adds a sound of the given length in seconds at a time, one frame of it per call of
// sample(t), t being the seconds since its start.
template <typename Sample>
void Sound(Stereo& mix, double at, double length, Sample sample) {
  const std::size_t start = FrameAt(at);
  const std::size_t frames =
      std::min(FrameAt(length), mix.left.size() - std::min(start, mix.left.size()));
  for (std::size_t i = 0; i < frames; ++i) {
    const Frame frame = sample(static_cast<double>(i) / kRate);
    mix.left[start + i] += frame.left;
    mix.right[start + i] += frame.right;
  }
}

// A sine whose pitch falls quickly.
void Kick(Stereo& mix, double at) {
  double phase = 0;
  Sound(mix, at, 0.25, [&phase](double t) {
    phase += kTwoPi * (45.0 + 120.0 * std::exp(-t * 30.0)) / kRate;
    return Panned(0.9 * std::sin(phase) * std::exp(-t * 9.0), 0.5);
  });
}

void Snare(Stereo& mix, Noise& noise, double at) {
  Sound(mix, at, 0.2, [&noise](double t) {
    const double body = std::sin(kTwoPi * 190.0 * t) * std::exp(-t * 25.0);
    return Panned(0.35 * (noise.Next() * std::exp(-t * 18.0) + body), 0.45);
  });
}

void HiHat(Stereo& mix, Noise& noise, double at, double level) {
  double previous = 0;
  Sound(mix, at, 0.05, [&](double t) {
    const double white = noise.Next();
    // The difference of neighbouring samples keeps only the hiss.
    const double hiss = white - previous;
    previous = white;
    return Panned(level * hiss * std::exp(-t * 60.0), 0.65);
  });
}

// A plucked saw wave, softened by a one-pole low-pass filter.
void Bass(Stereo& mix, double at, double length, int midi) {
  const double frequency = NoteFrequency(midi);
  double filtered = 0;
  Sound(mix, at, length, [&](double t) {
    const double saw = 2.0 * std::fmod(t * frequency, 1.0) - 1.0;
    filtered += (saw - filtered) * (0.04 + 0.2 * std::exp(-t * 8.0));
    return Panned(0.32 * filtered * std::min(1.0, (length - t) * 50.0), 0.5);
  });
}

// A square wave with a soft attack and a little vibrato, panned a little by its time.
void Lead(Stereo& mix, double at, double length, int midi) {
  const double frequency = NoteFrequency(midi);
  double phase = 0;
  Sound(mix, at, length, [&](double t) {
    phase += kTwoPi * frequency * (1.0 + 0.004 * std::sin(kTwoPi * 5.5 * t)) / kRate;
    const double square = std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5;
    const double envelope =
        std::min(1.0, t * 40.0) * std::exp(-t * 2.0) * std::min(1.0, (length - t) * 30.0);
    return Panned(0.13 * square * envelope, 0.35 + 0.3 * std::sin(at));
  });
}

// Three sines per note, detuned apart on the two sides, swelling over the chord's length.
void Pad(Stereo& mix, double at, double length, const std::array<int, 3>& chord) {
  Sound(mix, at, length, [&](double t) {
    const double envelope = 0.05 * std::sin(std::numbers::pi * t / length);
    Frame frame{0, 0};
    for (const int note : chord) {
      const double frequency = NoteFrequency(note);
      frame.left += envelope * std::sin(kTwoPi * frequency * 0.997 * t);
      frame.right += envelope * std::sin(kTwoPi * frequency * 1.003 * t);
    }
    return frame;
  });
}

// A minor progression, one chord a bar: Am, F, C, G.
constexpr std::array<std::array<int, 3>, 4> kChords = {
    {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}}};
constexpr std::array<int, 8> kMelody = {76, 74, 72, 74, 76, 79, 76, 72};

void Compose(Stereo& mix) {
  Noise noise;
  for (int bar = 0; bar < kBars; ++bar) {
    const double barStart = bar * 4 * kBeat;
    const auto& chord = kChords[static_cast<std::size_t>(bar % 4)];
    const bool intro = bar < 4, outro = bar >= kBars - 2;
    Pad(mix, barStart, 4 * kBeat, chord);
    if (outro) continue;
    for (int eighth = 0; eighth < 8; ++eighth) {
      const double at = barStart + eighth * kBeat / 2;
      Bass(mix, at, kBeat / 2 * 0.9, chord[0] - 12 + (eighth % 4 == 3 ? 12 : 0));
      if (!intro) HiHat(mix, noise, at, eighth % 2 == 0 ? 0.25 : 0.15);
    }
    if (intro) continue;
    for (int beat = 0; beat < 4; ++beat) {
      if (beat % 2 == 0) Kick(mix, barStart + beat * kBeat);
      if (beat % 2 == 1) Snare(mix, noise, barStart + beat * kBeat);
    }
    if (bar >= 8 && bar < kBars - 6) {
      for (int note = 0; note < 8; ++note) {
        const int pitch = kMelody[static_cast<std::size_t>(note)] + (bar % 8 >= 4 ? -5 : 0);
        Lead(mix, barStart + note * kBeat / 2, kBeat / 2, pitch);
      }
    }
  }
}

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
}

std::vector<std::uint8_t> Wave(const Stereo& mix) {
  const auto frames = static_cast<std::uint32_t>(mix.left.size());
  const std::uint32_t dataSize = frames * 4;
  std::vector<std::uint8_t> out;
  const auto put = [&out](std::string_view text) {
    out.insert(out.end(), text.begin(), text.end());
  };
  put("RIFF");
  PutLittleEndian(out, 36 + dataSize, 4);
  put("WAVEfmt ");
  PutLittleEndian(out, 16, 4);
  PutLittleEndian(out, 1, 2);  // PCM
  PutLittleEndian(out, 2, 2);  // stereo
  PutLittleEndian(out, kRate, 4);
  PutLittleEndian(out, kRate * 4, 4);
  PutLittleEndian(out, 4, 2);
  PutLittleEndian(out, 16, 2);
  put("data");
  PutLittleEndian(out, dataSize, 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    for (const double value : {mix.left[i], mix.right[i]}) {
      const double clipped = std::clamp(value, -1.0, 1.0);
      PutLittleEndian(out, static_cast<std::uint16_t>(std::lround(clipped * 32767.0)), 2);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: demo-music OUT.wav\nWrites the bundled show's music.\n");
    return argc == 2 ? 0 : 2;
  }
  Stereo mix(FrameAt(kBars * 4 * kBeat));
  Compose(mix);
  try {
    WriteFileAtomically(argv[1], Wave(mix));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "demo-music: %s\n", error.what());
    return 1;
  }
  return 0;
}
