#pragma once

#include <string>
#include <string_view>

// The name of an entry as its owner wrote it, for showing it and for a file's name on disk; the
// directory's key stays every byte as stored. With the Unicode flag, the bytes after a zero byte
// are the format's encoded Unicode form of the name, decoded here to UTF-8, and a name without a
// zero byte is UTF-8 already. Without the flag, or when the encoded form does not decode, the
// name is its bytes before any zero byte, in whatever character set the packer used.
std::string EntryName(std::string_view key, bool unicodeFlag);
