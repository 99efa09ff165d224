/*
 * Counts the processors open to this process and spreads numbered tasks over threads. The calling
 * thread and its helpers run the same loop, drawing indices from one atomic counter until it
 * reaches count or a failure flag is set. The first exception is kept under a mutex.
 */
#include "tools/packer/work_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int AvailableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void RunInParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& task) {
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failureMutex;
  auto work = [&] {
    for (std::size_t i; !failed.load() && (i = next.fetch_add(1)) < count;) {
      try {
        task(i);
      } catch (...) {
        const std::lock_guard lock(failureMutex);
        if (!failure) failure = std::current_exception();
        failed = true;
      }
    }
  };
  const auto helpers = static_cast<std::size_t>(std::max(1, threads)) - 1;
  std::vector<std::jthread> workers;
  // With 8 threads and 3 tasks, min(7, 3) starts 3 helpers beside the caller.
  for (std::size_t i = 0; i < std::min(helpers, count); ++i) workers.emplace_back(work);
  work();
  workers.clear();  // joins
  // Read without the mutex: the joins above have ended every other writer.
  if (failure) std::rethrow_exception(failure);
}
