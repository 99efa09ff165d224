#pragma once

#include <vector>

#include "tools/scene_builder/scene_file_writer.h"

using RotationKeyList = std::vector<ObjectRecordWriter::Timed<RotationKeyRecord>>;

// A description's rotation keys as the scene file's keys that turn the same way.
//
// Description angles follow the right-hand rule: +90 degrees about z takes x to +y. The player
// negates a file's angles, so they are written negated.
//
// The player turns the short way round between two keys, so a turn of half a turn or more
// between neighbours would be lost or reversed (0 and 360 about z would not turn at all). Such
// a segment gets evenly spaced keys in between, so that no two neighbours are 180 degrees or
// more apart, and it turns as written:
// - keys about the same axis (or its opposite, or where one key is a whole number of turns and
//   its axis does not matter) turn by the difference of their angles, at a steady speed;
// - keys about different axes turn along the great arc between their orientations as written
//   (q and -q are the same orientation, but the arc from the one to the other is the long way).
// Keys at the same frame are a jump and get nothing in between. A track that would need more
// than kMostRotationKeys keys (a million degrees or so) throws std::runtime_error.
inline constexpr std::size_t kMostRotationKeys = 100000;
RotationKeyList PlayerRotationKeys(const RotationKeyList& described);
