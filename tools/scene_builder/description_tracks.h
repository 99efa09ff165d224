#pragma once

#include "tools/scene_builder/description_value.h"
#include "tools/scene_builder/scene_file_writer.h"

// The animation tracks of a scene description's objects, written into their records. Key lists
// are arrays of objects with a "frame" (25 per second, in non-decreasing order) and the key's
// own fields; a constant needs no keys.

// [x, y, z], the record's initial position without a key chunk; or keys {"frame", "value",
// "in", "out"} with the incoming and outgoing tangents (default [0, 0, 0]). With keys, the
// initial position is the first key's value.
void WritePositionTrack(const DescriptionValue& track, ObjectRecordWriter& record);
// {"angle", "axis"} in degrees about an axis by the right-hand rule, as a single key at frame 0;
// or keys {"frame", "angle", "axis"}, each an absolute orientation, turning from key to key as
// written (PlayerRotationKeys).
void WriteRotationTrack(const DescriptionValue& track, ObjectRecordWriter& record);
// [x, y, z] as a single key at frame 0, or keys as for positions (scales move linearly, so their
// tangents play no part in the player).
void WriteScaleTrack(const DescriptionValue& track, ObjectRecordWriter& record);
// A number of degrees, the record's initial angle without a key chunk; or keys {"frame",
// "angle"}. With keys, the initial angle is the first key's.
void WriteAngleTrack(const DescriptionValue& track, ObjectRecordWriter& record);
