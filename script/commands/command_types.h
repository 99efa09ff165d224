#pragma once

#include <cstdint>

// The type numbers of the timeline's commands, as demo.script stores them.
namespace command_type {

inline constexpr std::int32_t kPlayMusic = 1;
inline constexpr std::int32_t kCreateEffect = 2;
inline constexpr std::int32_t kShowLayer = 3;
inline constexpr std::int32_t kSetAutoClear = 4;
inline constexpr std::int32_t kCreateTarget = 5;
inline constexpr std::int32_t kReleaseTarget = 6;
inline constexpr std::int32_t kSetTarget = 7;
inline constexpr std::int32_t kSetEffectParam = 8;

}  // namespace command_type
