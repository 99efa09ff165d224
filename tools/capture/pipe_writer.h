#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// Writes blocks of bytes to a descriptor on a thread of its own, so that the caller goes on
// (drawing the next picture) while the reader takes the last. At most `depth` blocks wait;
// their buffers are handed back for reuse, so that a long run allocates `depth` + 1 of them.
class PipeWriter {
 public:
  PipeWriter(int descriptor, std::size_t depth);
  PipeWriter(const PipeWriter&) = delete;
  PipeWriter& operator=(const PipeWriter&) = delete;
  // Stops without writing what still waits.
  ~PipeWriter();

  // An empty buffer to fill and Put, perhaps one written before.
  std::vector<std::uint8_t> Buffer();
  // Queues a block, waiting while `depth` blocks wait; false once a write has failed.
  bool Put(std::vector<std::uint8_t> block);
  // Writes what waits and ends the thread; false when a write failed.
  bool Finish();

 private:
  void Run();

  int descriptor_;
  std::size_t depth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<std::uint8_t>> waiting_;
  std::vector<std::vector<std::uint8_t>> spare_;
  bool closing_ = false;
  bool stopping_ = false;
  int error_ = 0;
  std::thread thread_;
};
