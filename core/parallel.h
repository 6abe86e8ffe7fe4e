// How many threads the processing stages use, and the two ways they split their work: into
// contiguous bands (rows of an image, theta rows of an accumulator) and into single items
// (lines, tiles). Each band or item writes only its own part of the output, and a band's result
// does not depend on where it starts or ends, so a result does not depend on the number of
// threads. OpenMP runs the loops.
#pragma once

#include <algorithm>
#include <cstddef>

namespace vorn {

// The number of threads of the stages; 0 (the default) takes every processor of the machine.
// Set once, before a run, by the program that drives the library.
void setThreadCount(int count);

// The threads the stages use now: at least 1. Always 1 in a process forked (without exec) from
// one that ran a parallel loop.
int threadCount();

// Records that this process runs a parallel loop (called by the loops below).
void noteParallelLoop();

// Bands per thread when several threads run: the threads take the bands as they become free,
// so that a thread the system holds back (the machine is shared) delays a stage by a fraction
// of a band rather than by a whole thread's share.
constexpr std::size_t BANDS_PER_THREAD = 4;

// The number of bands `count` items split into: BANDS_PER_THREAD per thread (1 on one thread),
// but no band below `grain` items (at least 1 band when count is not 0).
std::size_t bandCount(std::size_t count, std::size_t grain);

// The fewest pixels (or cells) worth a band of their own: below this, starting a thread costs
// more than it saves.
constexpr std::size_t MIN_BAND_PIXELS = std::size_t(1) << 16;

// The grain, in rows, of a band of rows of `rowLength` pixels.
inline std::size_t rowGrain(std::size_t rowLength) {
  return rowLength >= MIN_BAND_PIXELS ? 1 : MIN_BAND_PIXELS / (rowLength == 0 ? 1 : rowLength);
}

// Band b of `bands` over [0, count): [bandBegin(count, bands, b), bandBegin(count, bands, b + 1)).
inline std::size_t bandBegin(std::size_t count, std::size_t bands, std::size_t b) {
  return bands == 0 ? 0 : count / bands * b + count % bands * b / bands;
}

// Runs body(b, begin, end) for each band b of `bands` over [0, count), side by side on up to
// threadCount() threads; returns when every band is done. Band b always covers the same items,
// whichever thread runs it.
template <typename Body>
void forEachBandOf(std::size_t count, std::size_t bands, Body&& body) {
  if (bands <= 1) {
    if (count != 0) body(std::size_t(0), std::size_t(0), count);
    return;
  }
  const int threads = threadCount();
  if (threads <= 1) {
    for (std::size_t b = 0; b < bands; ++b) {
      body(b, bandBegin(count, bands, b), bandBegin(count, bands, b + 1));
    }
    return;
  }
  noteParallelLoop();
  // Always the whole team: the runtime then keeps its threads from loop to loop.
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
  for (std::ptrdiff_t b = 0; b < std::ptrdiff_t(bands); ++b) {
    body(std::size_t(b), bandBegin(count, bands, std::size_t(b)),
         bandBegin(count, bands, std::size_t(b) + 1));
  }
}

// Runs body(begin, end) over the bands of [0, count) (see bandCount), side by side.
template <typename Body>
void forEachBand(std::size_t count, std::size_t grain, Body&& body) {
  forEachBandOf(count, bandCount(count, grain),
                [&](std::size_t, std::size_t begin, std::size_t end) { body(begin, end); });
}

// Runs body(i) for every i of [0, count), side by side, the items handed out as threads
// become free (for items of unequal cost).
template <typename Body>
void forEachItem(std::size_t count, Body&& body) {
  const int threads = threadCount();
  if (threads <= 1 || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  noteParallelLoop();
#pragma omp parallel for schedule(dynamic, 1) num_threads(threads)
  for (std::ptrdiff_t i = 0; i < std::ptrdiff_t(count); ++i) body(std::size_t(i));
}

}  // namespace vorn
