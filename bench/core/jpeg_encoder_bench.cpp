// Time to encode one texture as JPEG: libjpeg driven directly (what the scene file and the
// export use) and DevIL's writer (the reference it matches byte for byte, which has to be run
// twice: once for the size, once for the bytes), on a 1024 x 1024 texture of photograph-like
// content, in milliseconds per texture.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/image.h"
#include "testing/image_fixtures.h"

namespace {

const vorn::Image& texture() {
  // Smooth shading with fine detail, which JPEG cannot drop.
  static const vorn::Image image =
      vorn::testing::makeRgbImage(1024, 1024, [](std::uint32_t x, std::uint32_t y) {
        const std::uint32_t detail = (x * 13 + y * 7) % 17;
        return ((x / 4 + detail) & 0xFF) << 16 | ((y / 4 + detail) & 0xFF) << 8 |
               (((x + y) / 8) & 0xFF);
      });
  return image;
}

template <bool (*encode)(const vorn::Image&, std::vector<std::uint8_t>&)>
void EncodeTexture(benchmark::State& state) {
  std::vector<std::uint8_t> jpeg;
  for (auto _ : state) {
    if (!encode(texture(), jpeg)) {
      state.SkipWithError("the texture could not be encoded");
      return;
    }
  }
  state.counters["jpeg_bytes"] = double(jpeg.size());
}
BENCHMARK(EncodeTexture<vorn::encodeJpeg>)->Name("EncodeJpeg/libjpeg")->Unit(benchmark::kMillisecond);
BENCHMARK(EncodeTexture<vorn::encodeJpegWithDevil>)
    ->Name("EncodeJpeg/devil")
    ->Unit(benchmark::kMillisecond);

}  // namespace
