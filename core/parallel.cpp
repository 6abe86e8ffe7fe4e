#include "core/parallel.h"

#include <algorithm>
#include <atomic>

#include <unistd.h>

#if defined(_OPENMP)
#include <omp.h>
#endif

namespace vorn {

namespace {

std::atomic<int> requestedThreads{0};

// The process whose threads ran the first parallel loop. A process forked from it has none of
// those threads, and the OpenMP runtime would wait for them forever: its stages run on its
// one thread.
std::atomic<pid_t> threadsOwner{0};

int processorCount() {
#if defined(_OPENMP)
  return std::max(1, omp_get_num_procs());
#else
  return 1;
#endif
}

}  // namespace

void setThreadCount(int count) { requestedThreads.store(std::max(0, count)); }

int threadCount() {
  const pid_t owner = threadsOwner.load();
  if (owner != 0 && owner != ::getpid()) return 1;
  const int requested = requestedThreads.load();
  return requested > 0 ? requested : processorCount();
}

void noteParallelLoop() {
  pid_t none = 0;
  threadsOwner.compare_exchange_strong(none, ::getpid());
}

std::size_t bandCount(std::size_t count, std::size_t grain) {
  if (count == 0) return 0;
  const std::size_t most = std::max<std::size_t>(1, count / std::max<std::size_t>(1, grain));
  const std::size_t threads = std::size_t(threadCount());
  return std::min<std::size_t>(most, threads == 1 ? 1 : threads * BANDS_PER_THREAD);
}

}  // namespace vorn
