#pragma once

#include <cstddef>
#include <cstdint>

// Every count and bound that the show's formats and the engine fix, each with why. Code that
// needs one of them names it from here; nothing keeps a copy.
namespace limits {

// Render-target slots: the screen (slot 0) and three off-screen textures, as scripts number them.
inline constexpr std::uint32_t kRenderTargetSlots = 4;

// Layers a script addresses, 0 to 7; they are drawn from 7 down to 0, so layer 0 ends on top.
inline constexpr std::size_t kLayers = 8;

// Record types a script's type byte can name: 0 to the highest of the record table
// (kCommandTypeCount in script/record_kinds.h, 9 today; 0 names no command). It is derived
// there, so that a new kind of record is one row of that table.

// The longest text parameter: its tag byte is its length, and tags 254 and 255 mark numbers.
inline constexpr std::uint8_t kLongestText = 253;

// Lights a device enables at once: the MaxActiveLights of the devices the show runs on. A
// scene's lights beyond these light nothing.
inline constexpr std::size_t kActiveLights = 8;

// Texels an image may claim before it is decoded: a 4096 x 4096 texture, the largest the
// devices of the format's time made. A header of a few bytes can claim gigabytes, which the
// decoders would allocate and clear before finding the data missing; with this bound a file of a
// few bytes costs at most some 250 MB and a fraction of a second.
inline constexpr std::uint64_t kLargestImageTexels = std::uint64_t{4096} * 4096;

// The most bytes one packed byte can give back: the longest match (260 bytes) from the
// shortest code (one bit). An entry whose stated size is larger than this many times its packed
// size is damaged, whatever its header says.
inline constexpr std::uint64_t kMostBytesPerPackedByte = 260 * 8;

// What one show may hold, whatever its files claim (ShowBudget in script/show_budget.h): a
// packed archive of a few MB unpacks to millions of records or a text of a gigabyte, each of
// which costs memory and time to make. The limits lie far beyond any show made by hand (the
// bundled one has some forty records and one text of a few hundred lines) and keep the player
// within a few hundred MB whatever comes: an effect costs at most a few KB once made, a
// scrolling text some 200 KB for its font, a line of text some fifty bytes beside its own, a
// scene a small multiple of its file.
inline constexpr std::uint64_t kShowRecords = 1'000'000;
inline constexpr std::uint64_t kShowEffects = 100'000;
// The files the effects load and keep (texts and scene files), all together.
inline constexpr std::uint64_t kShowEffectFileBytes = 256 << 20;
inline constexpr std::uint64_t kShowScrollingTexts = 256;
inline constexpr std::uint64_t kShowScrollingTextLines = 1'000'000;

}  // namespace limits
