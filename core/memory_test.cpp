#include "core/memory.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "core/address_sanitizer.h"

namespace vorn {
namespace {

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The resident bytes of this process.
std::size_t residentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

// Keeps the compiler from leaving out a block no one reads.
void keep(const char* block) { asm volatile("" : : "r"(block) : "memory"); }

// The faults of filling a fresh block of `bytes` after one of the same size was filled and freed.
long faultsOfASecondBlock(std::size_t bytes) {
  {
    std::unique_ptr<char[]> first(new char[bytes]);
    std::memset(first.get(), 1, bytes);
    keep(first.get());
  }
  const long before = minorFaults();
  std::unique_ptr<char[]> second(new char[bytes]);
  std::memset(second.get(), 2, bytes);
  keep(second.get());
  return minorFaults() - before;
}

// A large block freed inside a retaining scope serves the next one without faulting its pages
// in again; outside, or in a scope that does not retain, the block goes back to the system
// when freed and its pages come back fresh. The end of the outermost retaining scope gives the
// free memory back.
TEST(RetainedWorkMemory, ALargeFreedBlockServesTheNextOne) {
#if defined(VORN_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own blocks";
#endif
  constexpr std::size_t BYTES = std::size_t(64) << 20;  // 16384 small pages
  constexpr long FEW = 512;
  EXPECT_GT(faultsOfASecondBlock(BYTES), FEW);
  {
    const RetainedWorkMemory notRetaining(false);
    EXPECT_GT(faultsOfASecondBlock(BYTES), FEW);
  }
  std::size_t retainedResident = 0;
  {
    const RetainedWorkMemory retained;
    EXPECT_LT(faultsOfASecondBlock(BYTES), FEW);
    {
      const RetainedWorkMemory inner;
    }
    // The inner scope's end leaves the outer one retaining.
    EXPECT_LT(faultsOfASecondBlock(BYTES), FEW);
    retainedResident = residentBytes();
  }
  EXPECT_LT(residentBytes() + BYTES / 2, retainedResident);
}

}  // namespace
}  // namespace vorn
