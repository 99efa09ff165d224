/*
 * Passes decoding jobs from the caller to worker threads and back. Submit stores a job and queues
 * its number; a worker, or Take itself, removes the number and decodes with the mutex released.
 * Whoever removes a number has that job to itself until done is set, so the slow decoding needs no
 * lock. Take then moves the result out and erases the job.
 */
#include "textures/picture_decoder.h"

#include <algorithm>
#include <system_error>

PictureDecoder::PictureDecoder(UINT maxSize, D3DFORMAT format)
    : maxSize_(maxSize), format_(format) {
  // hardware_concurrency may return 0 when the count is unknown; the clamp makes that 1.
  const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxWorkers);
  try {
    for (unsigned i = 0; i < cores; ++i) workers_.emplace_back(&PictureDecoder::Work, this);
  } catch (const std::system_error&) {
    // Fewer workers, or none: Take decodes what no worker takes.
  }
}

// Jobs still queued are dropped, but a decode already running is finished before join returns.
PictureDecoder::~PictureDecoder() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  submitted_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void PictureDecoder::Submit(std::size_t number, ByteBuffer file, D3DCOLOR colorKey) {
  {
    const std::lock_guard lock(mutex_);
    Job& job = jobs_[number];
    job.file = std::move(file);
    job.colorKey = colorKey;
    queue_.push_back(number);
  }
  submitted_.notify_one();
}

void PictureDecoder::Decode(Job& job) const {
  try {
    job.decoded = D3DXDecodeTexturePicture(job.file.data(), static_cast<UINT>(job.file.size()),
                                           maxSize_, format_, job.colorKey, &job.picture);
  } catch (...) {
    // An exception leaving a worker's thread function would end the process, so it is kept for
    // Take to rethrow.
    job.failure = std::current_exception();
  }
  job.file = ByteBuffer();
}

void PictureDecoder::Work() {
  std::unique_lock lock(mutex_);
  while (true) {
    submitted_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) {
      lock.unlock();
      D3DXEndDecodingThread();
      return;
    }
    const std::size_t number = queue_.front();
    queue_.pop_front();
    // The map's nodes stay where they are while others are added or taken.
    Job& job = jobs_.at(number);
    lock.unlock();
    Decode(job);
    lock.lock();
    job.done = true;
    // Each waiter checks its own job's done flag, so all are woken.
    finished_.notify_all();
  }
}

bool PictureDecoder::Take(std::size_t number, D3DXTexturePicture& picture) {
  std::unique_lock lock(mutex_);
  const auto found = jobs_.find(number);
  if (found == jobs_.end()) return false;
  Job& job = found->second;
  if (!job.done) {
    const auto queued = std::find(queue_.begin(), queue_.end(), number);
    if (queued != queue_.end()) {
      // Not started yet: decoded here rather than waited for.
      queue_.erase(queued);
      lock.unlock();
      Decode(job);
      lock.lock();
      job.done = true;
    }
    finished_.wait(lock, [&job] { return job.done; });
  }
  Job taken = std::move(job);
  jobs_.erase(found);
  lock.unlock();
  // Thrown only after the job is erased, so a failed picture leaves nothing behind in the map.
  if (taken.failure) std::rethrow_exception(taken.failure);
  picture = std::move(taken.picture);
  return taken.decoded;
}
