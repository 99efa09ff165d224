/*
 * Passes blocks through a bounded queue to one writing thread. The mutex guards the queue, the
 * spare buffers and the flags, but is released during the write itself, so that Put and Buffer
 * need not wait for a slow reader.
 */
#include "tools/capture/pipe_writer.h"

#include <cerrno>
#include <utility>

#include "tools/common/file_io.h"

// The thread is the last member declared, so everything Run uses is constructed before it starts.
PipeWriter::PipeWriter(int descriptor, std::size_t depth)
    : descriptor_(descriptor), depth_(depth), thread_([this] { Run(); }) {}

PipeWriter::~PipeWriter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::vector<std::uint8_t> PipeWriter::Buffer() {
  const std::lock_guard lock(mutex_);
  if (spare_.empty()) return {};
  std::vector<std::uint8_t> buffer = std::move(spare_.back());
  spare_.pop_back();
  buffer.clear();
  return buffer;
}

bool PipeWriter::Put(std::vector<std::uint8_t> block) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return waiting_.size() < depth_ || error_ != 0; });
  if (error_ != 0) return false;
  waiting_.push_back(std::move(block));
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool PipeWriter::Finish() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  return error_ == 0;
}

void PipeWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !waiting_.empty() || closing_; });
    // Finish sets only closing_, so the queue is drained first; the destructor also sets
    // stopping_, which abandons it.
    if (stopping_ || waiting_.empty()) return;
    std::vector<std::uint8_t> block = std::move(waiting_.front());
    waiting_.pop_front();
    lock.unlock();
    const bool written = WriteAll(descriptor_, block);
    // Saved before the lock is taken again, as later calls may change errno.
    const int error = written ? 0 : errno;
    lock.lock();
    spare_.push_back(std::move(block));
    if (!written) {
      error_ = error;
      waiting_.clear();
      changed_.notify_all();
      return;
    }
    changed_.notify_all();
  }
}
