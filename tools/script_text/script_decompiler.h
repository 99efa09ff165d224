#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "script/command_registry.h"

// The script text of a "demo.script" that CompileScript turns back into the same bytes. Each
// record the registry would skip is preceded by a comment saying why; records the typed form
// cannot express (a value cut off, no type and start time, an unread tail) come out as raw or
// bytes lines.
std::string DecompileScript(std::span<const std::uint8_t> script, const CommandRegistry& registry);
