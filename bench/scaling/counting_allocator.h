// The bytes this program holds through operator new, and their peak since a reset: the scaling
// benchmark replaces operator new to count them.
#pragma once

#include <cstddef>

namespace vorn::bench {

std::size_t heapInUse();
// Starts a new peak from the bytes in use now.
void resetHeapPeak();
std::size_t heapPeak();

}  // namespace vorn::bench
