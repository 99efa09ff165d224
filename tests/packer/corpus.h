#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One input of the round-trip table: a kind of data the packer must carry exactly.
struct CorpusFile {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// Every kind of data: empty, one byte, zeros, text, an executable, noise, sound of several
// layouts, image rows, a file larger than the decoder's window with copies from far back, and
// one that mixes text, sound, code and image rows.
// Sizes are kept small enough for the slowest level to stay quick.
const std::vector<CorpusFile>& Corpus();
