#include "core/parallel.h"

#include <algorithm>
#include <atomic>

#if defined(_OPENMP)
#include <omp.h>
#endif

namespace vorn {

namespace {

std::atomic<int> requestedThreads{0};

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
  const int requested = requestedThreads.load();
  return requested > 0 ? requested : processorCount();
}

std::size_t bandCount(std::size_t count, std::size_t grain) {
  if (count == 0) return 0;
  const std::size_t most = std::max<std::size_t>(1, count / std::max<std::size_t>(1, grain));
  return std::min<std::size_t>(most, std::size_t(threadCount()));
}

}  // namespace vorn
