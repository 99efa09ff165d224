#pragma once

#include <string>
#include <string_view>

// Writes a file at a relative path below folder, making the folders on the way; returns its
// path.
std::string WriteShowText(const std::string& folder, const std::string& relative,
                          std::string_view text);

// A small show folder with a file of every kind the build knows: a timeline that plays music
// and draws a picture, a scene and a scrolling text; a texture list; a scene description and
// its OBJ model; the text; a picture in a subfolder; the music; and a dot file and an editor's
// backup that stay out of the show. Its timeline draws a red picture for 2 s, then a green one.
void WriteSmallShow(const std::string& folder);
