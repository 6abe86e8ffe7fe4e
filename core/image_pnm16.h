// Binary PGM and PPM files of 16 bits a sample (a largest value above 255), read here and
// reduced to 8 bits: DevIL reads only half their samples, then treats the buffer as twice the
// size it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vorn {

struct Pnm16Picture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t channels = 0;  // 1 (PGM) or 3 (PPM)
  std::unique_ptr<std::uint8_t[]> samples;  // width x height x channels bytes, rows top first
};

enum class Pnm16Result { NOT_PNM16, DECODED, DAMAGED };

// Reads a binary PGM ("P5") or PPM ("P6") whose largest value is 256..65535: samples are
// big-endian 16-bit, each scaled to 0..255 as round(value x 255 / largest), values above the
// largest taken as the largest. NOT_PNM16 for any other file (the usual decoder reads those);
// DAMAGED, with status 15 and a detail, for a header that cannot be read, a size beyond the
// picture limits or too few samples.
Pnm16Result readPnm16(const std::uint8_t* bytes, std::size_t size, Pnm16Picture& picture);

}  // namespace vorn
