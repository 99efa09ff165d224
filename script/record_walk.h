#pragma once

#include <cstdint>
#include <optional>
#include <span>

// One record of a script as it lies in the file.
struct ScriptRecord {
  std::uint32_t offset = 0;  // of its length field
  std::span<const std::uint8_t> body;
};

// Walks the records of a script in file order. The walk ends at the end of the file or at a
// record that would run past it (its length field cut off, or a body longer than what is left):
// nothing is read beyond the file, and such a tail is left unread while the records before it
// stand.
class RecordWalk {
 public:
  explicit RecordWalk(std::span<const std::uint8_t> script) : script_(script) {}

  // The next record, or none once the walk has ended.
  std::optional<ScriptRecord> Next();
  // Where the walk stands: after the end, the size of the file or the start of its unread tail.
  std::size_t position() const { return position_; }

 private:
  std::span<const std::uint8_t> script_;
  std::size_t position_ = 0;
};
