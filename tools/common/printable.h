#pragma once

#include <string>
#include <string_view>

// A byte string for a terminal: printable ASCII as it is, every other byte as \xNN.
std::string Printable(std::string_view bytes);
