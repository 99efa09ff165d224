#pragma once

#include <cstddef>
#include <functional>

// The processors this process may run on.
int AvailableProcessors();

// Runs task(0) to task(count - 1) on up to threads threads (the calling one among them), each
// worker taking the lowest index not yet taken. The first exception a task throws stops the
// handing out of tasks and is thrown again here once the tasks under way have ended.
void RunInParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& task);
