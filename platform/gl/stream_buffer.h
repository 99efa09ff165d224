#pragma once

#include <cstddef>

#include "platform/gl/gl_api.h"

// A GL buffer that takes the vertices and indices of draws from memory, one after the other;
// when full it is orphaned and starts again, so a draw never waits for an earlier one.
class StreamBuffer {
 public:
  explicit StreamBuffer(GLenum target);
  ~StreamBuffer();
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  // Copies the bytes in at a multiple of alignment and returns their offset. The buffer must be
  // bound to its target: the device keeps track of that, as binding costs as much as the copy
  // of a small draw.
  std::size_t Append(const void* data, std::size_t size, std::size_t alignment);
  GLuint name() const { return name_; }

 private:
  GLenum target_;
  GLuint name_ = 0;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
};
