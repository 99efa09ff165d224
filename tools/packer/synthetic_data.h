#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Reproducible inputs of the kinds the packer meets, for its tests and benchmarks: the same
// size and seed always give the same bytes.
namespace synthetic {

// Words and punctuation from a small vocabulary, with lines.
std::vector<std::uint8_t> Text(std::size_t size, std::uint32_t seed);
// Binary records as a mesh file holds them: vertices of little-endian floats (position, normal,
// texture coordinates) on a wavy surface, then 16-bit triangle indices.
std::vector<std::uint8_t> MeshRecords(std::size_t size, std::uint32_t seed);
// Uniformly random bytes: incompressible.
std::vector<std::uint8_t> Noise(std::size_t size, std::uint32_t seed);
// 44.1 kHz 16-bit little-endian stereo: a few drifting tones with a little noise.
std::vector<std::uint8_t> Pcm16Stereo(std::size_t size, std::uint32_t seed);
// 22 kHz 8-bit unsigned mono, in the same manner.
std::vector<std::uint8_t> Pcm8Mono(std::size_t size, std::uint32_t seed);
// A chunk of Pcm16Stereo written times times over.
std::vector<std::uint8_t> LoopedSound(std::size_t chunk, int times, std::uint32_t seed);
// Noise of first bytes, other noise of gap bytes, then the first noise again: a repeat that
// only a search through noisy data finds.
std::vector<std::uint8_t> RepeatedNoise(std::size_t first, std::size_t gap, std::uint32_t seed);
// Rows of 24-bit pixels: smooth gradients and soft shapes with a little grain.
std::vector<std::uint8_t> ImageRows24(std::size_t width, std::size_t height, std::uint32_t seed);

}  // namespace synthetic
