// Walks arbitrary bytes as "textures.script", the way the texture library does when it loads
// the show's images: every record it keeps lies inside the file, and the loading bar's progress
// never passes the end.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "script/param.h"
#include "textures/texture_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> script(data, size);
  const TextureList list = ReadTextureList(script);
  if (list.end > size) std::abort();
  std::size_t previous = 0;
  for (std::size_t i = 0; i < list.records.size(); ++i) {
    const TextureRecord& record = list.records[i];
    if (i > 0 && record.offset <= previous) std::abort();
    if (record.offset + kTextureRecordFixedSize + record.name.size() > size) std::abort();
    if (UpToFirstZero(record.name).size() > record.name.size()) std::abort();
    const std::size_t next = i + 1 < list.records.size() ? list.records[i + 1].offset : list.end;
    if (next > size) std::abort();
    previous = record.offset;
  }
  return 0;
}
