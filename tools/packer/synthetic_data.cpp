/*
 * Generates bytes of several kinds from a size and a seed: text, mesh records, noise, sound and
 * image rows. No state outlives a call. Text, MeshRecords and Pcm16Stereo append whole items until
 * the size is reached and then cut the surplus, so the last item may be partial. LoopedSound and
 * RepeatedNoise are put together from the output of other generators here.
 */
#include "tools/packer/synthetic_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <string_view>

namespace synthetic {

namespace {

constexpr std::array<std::string_view, 48> kWords = {
    "the",     "demo",   "scene",   "light", "camera", "moves", "over",  "a",
    "field",   "of",     "glowing", "cubes", "while",  "music", "plays", "and",
    "texture", "fades",  "into",    "black", "layer",  "seven", "draws", "first",
    "render",  "target", "with",    "alpha", "blend",  "time",  "frame", "script",
    "effect",  "scroll", "text",    "grid",  "mesh",   "track", "key",   "flare",
    "fog",     "colour", "is",      "on",    "to",     "by",    "every", "pixel"};

double Tone(double t, double frequency, double phase) {
  return std::sin(2 * std::numbers::pi * frequency * t + phase);
}

// A sample of the tone mix at time t, in -1..1.
double Mix(double t, const std::array<double, 3>& frequencies, double noise) {
  // Swings between 0 and 1 about once in 3.3 s, fading the first tone in and out.
  const double slow = 0.5 + 0.5 * Tone(t, 0.3, 0);
  // The weights add up to 0.9, which leaves 0.1 for the noise before the sum can leave -1..1.
  return 0.45 * Tone(t, frequencies[0], 0) * slow + 0.3 * Tone(t, frequencies[1], 1.0) +
         0.15 * Tone(t, frequencies[2] * (1 + 0.01 * Tone(t, 2, 0)), 2.0) + noise;
}

}  // namespace

std::vector<std::uint8_t> Text(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  // Common words come up more often, as in real text.
  std::geometric_distribution<std::size_t> word(0.12);
  std::vector<std::uint8_t> out;
  // A round adds at most 9 bytes, seven letters, a mark and a space, so the slack spares a
  // reallocation.
  out.reserve(size + 16);
  std::size_t lineLength = 0;
  while (out.size() < size) {
    // Index k is drawn with probability 0.12 * 0.88^k: "the" about 12% of the time, "demo" about
    // 10.6%. The modulo folds the rare draws of 48 and above back into the list.
    const std::string_view w = kWords[word(random) % kWords.size()];
    out.insert(out.end(), w.begin(), w.end());
    lineLength += w.size() + 1;
    // One draw decides both marks, so a word is followed by a comma or a full stop but not by
    // both.
    const auto roll = random() % 16;
    if (roll == 0) out.push_back(',');
    if (roll == 1) out.push_back('.');
    if (lineLength > 60) {
      out.push_back('\n');
      lineLength = 0;
    } else {
      out.push_back(' ');
    }
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> MeshRecords(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> out;
  out.reserve(size + 64);
  // Writes as many bytes as the argument's type has, so the type passed in sets the record layout.
  auto put = [&out](auto value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
  };
  constexpr int kSide = 64;
  // Seeds that differ by a multiple of 100 give the same mesh.
  const float phase = static_cast<float>(seed % 100) * 0.1f;
  while (out.size() < size) {
    // The size is tested between rows of 64 vertices, 2048 bytes each. A full grid takes 131072
    // bytes, so up to that size the output holds vertices only; past the indices the same mesh
    // starts again.
    for (int y = 0; y < kSide && out.size() < size; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const float u = static_cast<float>(x) / kSide, v = static_cast<float>(y) / kSide;
        const float height = 0.2f * std::sin(6 * u + phase) * std::cos(4 * v);
        for (const float f :
             {u * 10, height, v * 10, -std::cos(6 * u), 1.0f, std::sin(4 * v), u, v}) {
          put(f);
        }
      }
    }
    for (int y = 0; y + 1 < kSide && out.size() < size; ++y) {
      for (int x = 0; x + 1 < kSide; ++x) {
        // The largest index is 62 * 64 + 62 + 64 = 4094, well within 16 bits. The casts below are
        // needed because i + 1 is an int and the braced list must have one type.
        const auto i = static_cast<std::uint16_t>(y * kSide + x);
        for (const std::uint16_t index :
             {i, static_cast<std::uint16_t>(i + 1), static_cast<std::uint16_t>(i + kSide)}) {
          put(index);
        }
      }
    }
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> Noise(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> out(size);
  for (auto& byte : out) byte = static_cast<std::uint8_t>(random());
  return out;
}

std::vector<std::uint8_t> Pcm16Stereo(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> grain(0.0, 0.002);
  // The seed moves only the first tone: seed 7 gives 227 Hz on the left and 228 Hz on the right.
  const std::array<double, 3> left = {220.0 + seed % 50, 330.0, 880.0};
  const std::array<double, 3> right = {221.0 + seed % 50, 440.0, 660.0};
  std::vector<std::uint8_t> out;
  out.reserve(size + 4);
  for (std::size_t frame = 0; out.size() < size; ++frame) {
    const double t = static_cast<double>(frame) / 44100;
    for (const auto* tones : {&left, &right}) {
      // The tones reach at most 0.9 * 30000 = 27000, which leaves room for the noise below the
      // 16-bit limit of 32767.
      const auto sample =
          static_cast<std::int16_t>(std::lround(Mix(t, *tones, grain(random)) * 30000));
      out.push_back(static_cast<std::uint8_t>(sample & 0xFF));
      out.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
    }
  }
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> Pcm8Mono(std::size_t size, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> grain(0.0, 0.004);
  const std::array<double, 3> tones = {110.0 + seed % 30, 165.0, 550.0};
  std::vector<std::uint8_t> out(size);
  for (std::size_t i = 0; i < size; ++i) {
    const double t = static_cast<double>(i) / 22050;
    // Silence is 128 in unsigned samples. The tones stay within 128 +- 108, so 20..236 before
    // noise, and the cast does not wrap.
    out[i] = static_cast<std::uint8_t>(128 + std::lround(Mix(t, tones, grain(random)) * 120));
  }
  return out;
}

std::vector<std::uint8_t> LoopedSound(std::size_t chunk, int times, std::uint32_t seed) {
  // The chunk is made once and copied. If its size is not a multiple of 4, it ends inside a stereo
  // frame and the next copy starts there.
  const auto sound = Pcm16Stereo(chunk, seed);
  std::vector<std::uint8_t> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), sound.begin(), sound.end());
  return out;
}

std::vector<std::uint8_t> RepeatedNoise(std::size_t first, std::size_t gap, std::uint32_t seed) {
  const auto noise = Noise(first, seed);
  // With the same seed the gap would begin with the same bytes as the first part and offer a
  // nearer repeat. As it is, the repeat lies first + gap back: 1500 bytes for 1000 and 500.
  const auto other = Noise(gap, seed + 1);
  std::vector<std::uint8_t> out = noise;
  out.insert(out.end(), other.begin(), other.end());
  out.insert(out.end(), noise.begin(), noise.end());
  return out;
}

std::vector<std::uint8_t> ImageRows24(std::size_t width, std::size_t height, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> grain(-2, 2);
  std::vector<std::uint8_t> out;
  out.reserve(width * height * 3);
  const double cx = 0.3 * width + seed % 17, cy = 0.6 * height;
  for (std::size_t y = 0; y < height; ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      // Distance from the glow's centre in picture widths. Half a width away the glow has dropped
      // to exp(-2), about 0.14.
      const double d = std::hypot(x - cx, y - cy) / width;
      const double glow = std::exp(-8 * d * d);
      const double channel[3] = {60 + 150.0 * x / width + 40 * glow, 30 + 120.0 * y / height,
                                 90 + 100 * glow + 30 * std::sin(x * 0.05)};
      for (const double c : channel) {
        out.push_back(static_cast<std::uint8_t>(std::clamp(c + grain(random), 0.0, 255.0)));
      }
    }
  }
  return out;
}

}  // namespace synthetic
