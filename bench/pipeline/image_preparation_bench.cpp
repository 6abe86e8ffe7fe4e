// Gray conversion and halving of a 4000 x 3000 photograph, beside a plain copy of the same
// bytes, in megabytes of input per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "pipeline/image_preparation.h"

namespace {

// 12,000,000 pixels make 36,000,000 RGB bytes or 12,000,000 gray ones. Compare a kernel with the
// copy of the same input size: GrayConversion and ColourHalving with PlainCopyRgb, GrayHalving
// with PlainCopyGray.
constexpr std::uint32_t WIDTH = 4000, HEIGHT = 3000;

// Built on the first call and kept for the later ones. Callers fetch it before their timing loop,
// so filling it is not measured; the fixed seed gives the same bytes on every run.
const std::vector<std::uint8_t>& photoLikeRgb() {
  static const std::vector<std::uint8_t> pixels = [] {
    std::vector<std::uint8_t> rgb(std::size_t(WIDTH) * HEIGHT * 3);
    std::mt19937 random(7);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
      // The ramp follows the column, i / 3 % WIDTH, and runs from 0 to 249; each channel adds its
      // own noise of 0 to 31. The cast keeps the low eight bits, so 249 + 31 = 280 is stored as
      // 24.
      rgb[i] = std::uint8_t((i / 3 % WIDTH) / 16 + (random() & 31));
    }
    return rgb;
  }();
  return pixels;
}

// Call this after the timing loop, when state.iterations() is the number of runs done.
void setBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void PlainCopyRgb(benchmark::State& state) {
  const auto& rgb = photoLikeRgb();
  std::vector<std::uint8_t> copy(rgb.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), rgb.data(), rgb.size());
    // Without this pair the compiler could drop the copy, since nothing reads its result.
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  setBytes(state, rgb.size());
}

void GrayConversion(benchmark::State& state) {
  const auto& rgb = photoLikeRgb();
  std::vector<std::uint8_t> gray(std::size_t(WIDTH) * HEIGHT);
  for (auto _ : state) {
    (void)vorn::convertToGray(gray.data(), rgb.data(), WIDTH, HEIGHT, 24);
    benchmark::DoNotOptimize(gray.data());
    benchmark::ClobberMemory();
  }
  setBytes(state, rgb.size());
}

void PlainCopyGray(benchmark::State& state) {
  std::vector<std::uint8_t> gray(std::size_t(WIDTH) * HEIGHT, 9), copy(gray.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), gray.data(), gray.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  setBytes(state, gray.size());
}

void GrayHalving(benchmark::State& state) {
  std::vector<std::uint8_t> gray(std::size_t(WIDTH) * HEIGHT);
  (void)vorn::convertToGray(gray.data(), photoLikeRgb().data(), WIDTH, HEIGHT, 24);
  std::unique_ptr<std::uint8_t[]> out;
  std::uint32_t w, h;
  for (auto _ : state) {
    (void)vorn::halveGray(out, w, h, gray.data(), WIDTH, HEIGHT);
    benchmark::DoNotOptimize(out.get());
  }
  // The rate counts the bytes read, not the smaller picture written.
  setBytes(state, gray.size());
}

void ColourHalving(benchmark::State& state) {
  const auto& rgb = photoLikeRgb();
  std::unique_ptr<std::uint8_t[]> out;
  std::uint32_t w, h;
  for (auto _ : state) {
    (void)vorn::halveColour(out, w, h, rgb.data(), WIDTH, HEIGHT);
    benchmark::DoNotOptimize(out.get());
  }
  setBytes(state, rgb.size());
}

BENCHMARK(PlainCopyRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(GrayConversion)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainCopyGray)->Unit(benchmark::kMillisecond);
BENCHMARK(GrayHalving)->Unit(benchmark::kMillisecond);
BENCHMARK(ColourHalving)->Unit(benchmark::kMillisecond);

}  // namespace
