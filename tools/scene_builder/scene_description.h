#pragma once

#include <string>

#include "tools/scene_builder/scene_file_writer.h"

// Reads a scene description, a JSON file (comments allowed) of materials and objects as
// docs/formats.md describes, and makes the scene file it describes: one record for each object
// in the order given, and a target record right after a camera or a spot light that has a
// target. OBJ files are found relative to the description's folder. Every mistake throws a
// std::runtime_error that names the file and the place in it, as in
// "hall.json: objects[2].mesh: unknown shape 'cone'".
SceneFileWriter ReadSceneDescription(const std::string& path);
