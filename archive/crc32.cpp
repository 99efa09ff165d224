#include "archive/crc32.h"

#include <libdeflate.h>

// The packer hashes every input byte and extraction every output byte. libdeflate picks a
// carry-less-multiply folding at run time where the processor has one (several times faster
// than a table form) and its tables elsewhere; the players load it anyway, through the image
// libraries.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t previous) {
  // libdeflate, like zlib, answers 0 for a null buffer, which an empty vector may give.
  if (size == 0) return previous;
  return libdeflate_crc32(previous, data, size);
}
