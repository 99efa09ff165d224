#pragma once

#include <string>
#include <string_view>

// The one rule for text that comes from a file (a name, a word of a script, a key of a
// description) on its way to a terminal or a message box: printable ASCII as it is, and, when
// the locale's characters are UTF-8, every valid UTF-8 character that draws a glyph; every other
// byte, control bytes and the escape sequences they start among them, as \xNN. So a name reads
// as its owner wrote it and never moves the cursor, retitles a window or clears a screen.
std::string Printable(std::string_view bytes);
// The same rule for a whole message that may quote such text, keeping its line breaks and tabs.
std::string PrintableMessage(std::string_view message);

// Whether the locale of the environment (LC_ALL, LC_CTYPE, then LANG) has UTF-8 characters;
// read once.
bool LocaleIsUtf8();
