// The 16-bit PGM and PPM reader.
#include "core/image_pnm16.h"

#include <string>

#include "core/image_limits.h"
#include "core/status.h"

namespace vorn {

namespace {

constexpr std::uint32_t LARGEST_8_BIT = 255;
constexpr std::uint32_t LARGEST_16_BIT = 65535;

// The header's numbers one after the other, past white space and comments.
class HeaderReader {
 public:
  HeaderReader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

  // Gives the next decimal number, or false when the bytes end first or something other than a
  // digit stands there. After a failure the value may hold 0 or the digits read so far.
  bool number(std::uint64_t& value) {
    for (;;) {
      if (at_ >= size_) return false;
      const std::uint8_t c = bytes_[at_];
      if (c == '#') {
        while (at_ < size_ && bytes_[at_] != '\n' && bytes_[at_] != '\r') ++at_;
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        ++at_;
      } else {
        break;
      }
    }
    value = 0;
    std::size_t digits = 0;
    while (at_ < size_ && bytes_[at_] >= '0' && bytes_[at_] <= '9') {
      // The cap counts leading zeros too. With at most 999999999 a side, width x height x 3
      // samples x 2 bytes stays below 6 x 10^18 and fits 64 bits.
      if (++digits > 9) return false;  // beyond any size or sample value read here
      value = value * 10 + (bytes_[at_++] - '0');
    }
    return digits > 0;
  }

  // The one white-space byte that ends the header.
  bool endOfHeader() {
    if (at_ >= size_) return false;
    // Exactly one byte is taken, since the first sample may itself begin with a byte such as 0x0A
    // that looks like white space.
    const std::uint8_t c = bytes_[at_++];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
  }

  std::size_t position() const { return at_; }

 private:
  const std::uint8_t* bytes_;
  std::size_t size_;
  // Past the two letters of the signature, which the caller has already checked.
  std::size_t at_ = 2;
};

Pnm16Result damaged(const std::string& reason) {
  setStatus(STATUS_BAD_FORMAT);
  setStatusDetail("decoding: " + reason);
  return Pnm16Result::DAMAGED;
}

}  // namespace

Pnm16Result readPnm16(const std::uint8_t* bytes, std::size_t size, Pnm16Picture& picture) {
  if (bytes == nullptr || size < 3 || bytes[0] != 'P' || (bytes[1] != '5' && bytes[1] != '6')) {
    return Pnm16Result::NOT_PNM16;
  }
  HeaderReader header(bytes, size);
  std::uint64_t width = 0, height = 0, largest = 0;
  if (!header.number(width) || !header.number(height) || !header.number(largest)) {
    // An unreadable header is the usual decoder's to refuse.
    return Pnm16Result::NOT_PNM16;
  }
  // Left without setting a status, so that an 8-bit file can go on to the usual decoder.
  if (largest <= LARGEST_8_BIT) return Pnm16Result::NOT_PNM16;
  if (largest > LARGEST_16_BIT) return damaged("a largest sample value above 65535");
  if (!header.endOfHeader()) return damaged("no white space after the header");
  if (width == 0 || height == 0) return damaged("a picture of no pixels");
  if (!imageSizeWithinLimits(width, height)) {
    return damaged(imageSizeLimitText(width, height));
  }
  const std::uint32_t channels = bytes[1] == '6' ? 3 : 1;
  const std::uint64_t count = width * height * channels;
  const std::size_t start = header.position();
  // The position never passes the size, so the subtraction cannot wrap. Bytes after the last
  // sample are ignored.
  if (size - start < count * 2) return damaged("the file ends before its last sample");

  // The picture is written to only from here on, so a refused file leaves the caller's values as
  // they were.
  picture.width = std::uint32_t(width);
  picture.height = std::uint32_t(height);
  picture.channels = channels;
  picture.samples.reset(new std::uint8_t[count]);
  const std::uint8_t* in = bytes + start;
  for (std::uint64_t i = 0; i < count; ++i, in += 2) {
    std::uint32_t value = std::uint32_t(in[0]) << 8 | in[1];
    // Without this cap a sample above the largest value would scale beyond 255 and wrap in the
    // byte.
    if (value > largest) value = std::uint32_t(largest);
    // Adding half of the divisor rounds to the nearest: 500 of 1000 gives (127500 + 500) / 1000 =
    // 128. The greatest numerator, 65535 x 255 + 32767, fits 32 bits.
    picture.samples[i] =
        std::uint8_t((value * LARGEST_8_BIT + std::uint32_t(largest) / 2) / std::uint32_t(largest));
  }
  return Pnm16Result::DECODED;
}

}  // namespace vorn
