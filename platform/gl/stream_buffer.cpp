/*
 * Turns appended draw data into offsets within one GL buffer. Storage is allocated by the first
 * append, not the constructor, and replaced whenever the next piece does not fit behind the last.
 */
#include "platform/gl/stream_buffer.h"

#include <algorithm>

#include "platform/gl/draw_trace.h"

namespace {
constexpr std::size_t kInitialCapacity = 4 << 20;
}

StreamBuffer::StreamBuffer(GLenum target) : target_(target) { glGenBuffers(1, &name_); }

StreamBuffer::~StreamBuffer() {
  glDeleteBuffers(1, &name_);
  if (auto* trace = DrawTrace::Active()) trace->BufferDeleted(name_);
}

std::size_t StreamBuffer::Append(const void* data, std::size_t size, std::size_t alignment) {
  // Rounds up to the next multiple: with used_ 10 and alignment 4 the offset is 12. The alignment
  // must not be zero.
  std::size_t offset = (used_ + alignment - 1) / alignment * alignment;
  if (offset + size > capacity_) {
    // Grows only for a single piece larger than the whole buffer; otherwise the size stays.
    capacity_ = std::max(capacity_ == 0 ? kInitialCapacity : capacity_, size);
    glBufferData(target_, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    offset = 0;
    if (auto* trace = DrawTrace::Active()) trace->BufferData(name_, capacity_, nullptr);
  }
  glBufferSubData(target_, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size), data);
  if (auto* trace = DrawTrace::Active()) trace->BufferSubData(name_, offset, size, data);
  used_ = offset + size;
  return offset;
}
