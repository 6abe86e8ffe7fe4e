#include "core/parallel.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace vorn {
namespace {

class Parallel : public ::testing::Test {
 protected:
  void TearDown() override { setThreadCount(0); }
};

TEST_F(Parallel, ThreadCountIsTheSettingOrEveryProcessor) {
  setThreadCount(3);
  EXPECT_EQ(threadCount(), 3);
  setThreadCount(1);
  EXPECT_EQ(threadCount(), 1);
  setThreadCount(-2);  // taken as 0
  const int all = threadCount();
  setThreadCount(0);
  EXPECT_EQ(threadCount(), all);
  EXPECT_GE(all, 1);
  EXPECT_LE(all, int(std::max(1u, std::thread::hardware_concurrency())));
}

// The bands tile [0, count) in order, none smaller than the grain when there are several, and
// there are never more than BANDS_PER_THREAD per thread (one band on one thread).
TEST_F(Parallel, BandsCoverEveryItemOnceWithinTheGrain) {
  struct Case {
    int threads;
    std::size_t count, grain, bands;
  };
  for (const Case c : {Case{4, 100, 1, 16}, Case{4, 100, 30, 3}, Case{4, 100, 200, 1},
                       Case{7, 10, 1, 10}, Case{16, 5, 1, 5}, Case{3, 0, 1, 0},
                       Case{1, 1000, 1, 1}, Case{5, 17, 0, 17}, Case{2, 1000, 10, 8}}) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.count) + " items");
    setThreadCount(c.threads);
    EXPECT_EQ(bandCount(c.count, c.grain), c.bands);
    std::vector<std::atomic<int>> seen(c.count);
    std::vector<std::pair<std::size_t, std::size_t>> ranges(c.bands);
    forEachBandOf(c.count, c.bands, [&](std::size_t b, std::size_t first, std::size_t end) {
      ranges[b] = {first, end};
      for (std::size_t i = first; i < end; ++i) ++seen[i];
    });
    for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(seen[i].load(), 1) << i;
    for (std::size_t b = 0; b < c.bands; ++b) {
      EXPECT_EQ(ranges[b].first, b == 0 ? 0 : ranges[b - 1].second);
      if (c.bands > 1) {
        EXPECT_GE(ranges[b].second - ranges[b].first, c.grain);
      }
    }
  }
}

TEST_F(Parallel, ItemsRunOnceEachOnSeveralThreads) {
  setThreadCount(4);
  std::vector<std::atomic<int>> seen(1000);
  forEachItem(seen.size(), [&](std::size_t i) { ++seen[i]; });
  for (const auto& count : seen) EXPECT_EQ(count.load(), 1);
  forEachBand(0, 1, [](std::size_t, std::size_t) { FAIL() << "no band for no items"; });
}

// A process forked from one whose threads ran a loop has none of them: its loops run on its
// one thread instead of waiting for them forever.
TEST_F(Parallel, AForkedProcessRunsItsLoopsOnItsOneThread) {
  setThreadCount(4);
  std::atomic<int> items{0};
  forEachBand(100, 1, [&](std::size_t first, std::size_t end) { items += int(end - first); });
  ASSERT_EQ(items.load(), 100);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);  // a hang ends the child with a signal
    std::size_t seen = 0;
    forEachBand(100, 1, [&](std::size_t first, std::size_t end) { seen += end - first; });
    forEachItem(10, [&](std::size_t) { ++seen; });
    ::_exit(threadCount() == 1 && seen == 110 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child hung or crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(threadCount(), 4);  // the parent keeps its threads
}

}  // namespace
}  // namespace vorn
