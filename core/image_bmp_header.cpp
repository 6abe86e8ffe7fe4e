// Rewriting BMP information headers.
#include "core/image_bmp_header.h"

#include <cstddef>

namespace vorn {

namespace {

constexpr std::size_t FILE_HEADER_SIZE = 14;
constexpr std::uint32_t BASIC_INFO_SIZE = 40;
constexpr std::uint32_t V4_INFO_SIZE = 108;
constexpr std::uint32_t V5_INFO_SIZE = 124;
constexpr std::uint32_t PLAIN = 0;      // BI_RGB
constexpr std::uint32_t BITFIELDS = 3;  // BI_BITFIELDS
constexpr std::size_t MASKS_SIZE = 12;  // red, green, blue

// Offsets in the file.
constexpr std::size_t PIXEL_OFFSET = 10;
constexpr std::size_t INFO = FILE_HEADER_SIZE;
constexpr std::size_t BIT_COUNT = INFO + 14;
constexpr std::size_t COMPRESSION = INFO + 16;
constexpr std::size_t MASKS = INFO + BASIC_INFO_SIZE;

// Assembled byte by byte, so host byte order and alignment do not matter. It checks no bounds: the
// caller must know that at + 3 lies inside the vector.
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(v >> (8 * i));
}

bool masksAre(const std::vector<std::uint8_t>& b, std::uint32_t r, std::uint32_t g,
              std::uint32_t blue) {
  return get32(b, MASKS) == r && get32(b, MASKS + 4) == g && get32(b, MASKS + 8) == blue;
}

}  // namespace

bool rewriteBmpWithBasicHeader(std::vector<std::uint8_t>& bytes) {
  // At least 122 bytes, which covers every fixed offset read below, the last being the masks at 54
  // to 65. All checks come before the first put32, so a refusal leaves the bytes untouched.
  if (bytes.size() < FILE_HEADER_SIZE + V4_INFO_SIZE || bytes[0] != 'B' || bytes[1] != 'M') {
    return false;
  }
  const std::uint32_t infoSize = get32(bytes, INFO);
  if (infoSize != V4_INFO_SIZE && infoSize != V5_INFO_SIZE) return false;
  if (bytes.size() < FILE_HEADER_SIZE + infoSize) return false;
  const std::uint32_t pixelOffset = get32(bytes, PIXEL_OFFSET);
  if (pixelOffset < FILE_HEADER_SIZE + infoSize || pixelOffset > bytes.size()) return false;

  const std::uint32_t compression = get32(bytes, COMPRESSION);
  const std::uint32_t bitCount = bytes[BIT_COUNT] | std::uint32_t(bytes[BIT_COUNT + 1]) << 8;
  std::size_t kept = BASIC_INFO_SIZE;
  if (compression == BITFIELDS) {
    // Only red, green and blue are compared; an alpha mask plays no part in the choice.
    const bool plainLayout = (bitCount == 32 && masksAre(bytes, 0xFF0000, 0xFF00, 0xFF)) ||
                             (bitCount == 16 && masksAre(bytes, 0x7C00, 0x3E0, 0x1F));
    if (plainLayout) {
      put32(bytes, COMPRESSION, PLAIN);
    } else {
      kept += MASKS_SIZE;
    }
  }
  // For a 124-byte header, 84 bytes go and a pixel offset of 138 becomes 54; with masks kept, 72
  // go and it becomes 66.
  const std::size_t removed = infoSize - kept;
  put32(bytes, INFO, BASIC_INFO_SIZE);
  put32(bytes, PIXEL_OFFSET, pixelOffset - std::uint32_t(removed));
  const std::uint32_t fileSize = get32(bytes, 2);
  // A size field smaller than the cut, such as 0, stays as it is, since the subtraction would
  // wrap.
  if (fileSize >= removed) put32(bytes, 2, fileSize - std::uint32_t(removed));
  const auto from = bytes.begin() + std::ptrdiff_t(INFO + kept);
  // A palette behind the header moves up with the pixels, so it directly follows what was kept.
  bytes.erase(from, from + std::ptrdiff_t(removed));
  return true;
}

}  // namespace vorn
