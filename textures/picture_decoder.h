#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "archive/byte_buffer.h"
#include "platform/d3dx8.h"

// Decodes pictures for textures on worker threads, one per core up to kMaxWorkers, while the
// caller goes on (drawing the loading bar, uploading what is decoded). Pictures are numbered by
// the caller; each is taken back by its number once, in any order. Where no thread can be
// started, Take decodes on the caller's thread. A failure of the decoding (memory) is thrown by
// Take of that picture.
class PictureDecoder {
 public:
  static constexpr unsigned kMaxWorkers = 8;

  PictureDecoder(UINT maxSize, D3DFORMAT format);
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  // How many pictures may wait for a worker or for Take at once, so that the decoded texels in
  // memory are those of a few pictures, not of the whole list.
  std::size_t window() const { return workers_.size() + 2; }
  void Submit(std::size_t number, ByteBuffer file, D3DCOLOR colorKey);
  // The picture once decoded; false where the file is no picture the loader reads.
  bool Take(std::size_t number, D3DXTexturePicture& picture);

 private:
  struct Job {
    ByteBuffer file;
    D3DCOLOR colorKey = 0;
    bool done = false;
    bool decoded = false;
    D3DXTexturePicture picture;
    std::exception_ptr failure;
  };

  void Work();
  void Decode(Job& job) const;

  const UINT maxSize_;
  const D3DFORMAT format_;
  std::mutex mutex_;
  std::condition_variable submitted_;
  std::condition_variable finished_;
  std::map<std::size_t, Job> jobs_;
  std::deque<std::size_t> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};
