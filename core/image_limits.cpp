// The picture size limits and the header readers that find the size a file announces.
// Only sizes are read here; everything else about the file is the decoder's business.
#include "core/image_limits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

namespace {

// These four readers check no bounds: the caller makes sure the bytes are there. The bytes 10 27
// (hex) give 0x2710, which is 10000.
std::uint32_t little16(const std::uint8_t* p) { return p[0] | std::uint32_t(p[1]) << 8; }

std::uint32_t little32(const std::uint8_t* p) { return little16(p) | little16(p + 2) << 16; }

std::uint32_t big16(const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | p[1]; }

std::uint32_t big32(const std::uint8_t* p) { return big16(p) << 16 | big16(p + 2); }

// The magnitude of a signed 32-bit field (BMP rows run bottom-up for positive heights).
std::uint64_t magnitude32(const std::uint8_t* p) {
  // Widened to 64 bits before the sign is changed: the lowest 32-bit value has no positive
  // counterpart in 32 bits, and here gives 2147483648.
  const std::int64_t value = std::int32_t(little32(p));
  return std::uint64_t(value < 0 ? -value : value);
}

// The length comes from strlen, so a magic with a zero byte in it would be compared only up to
// that byte.
bool startsWith(const std::uint8_t* bytes, std::size_t size, const char* magic) {
  const std::size_t length = std::strlen(magic);
  return size >= length && std::memcmp(bytes, magic, length) == 0;
}

// Walks the marker segments up to the first start-of-frame, which holds the size.
bool jpegSize(const std::uint8_t* bytes, std::size_t size, std::uint64_t& width,
              std::uint64_t& height) {
  // Starts after the FF D8 that the caller has matched. Each pass moves forward or returns, so the
  // walk ends on damaged data too.
  std::size_t pos = 2;
  while (pos < size) {
    if (bytes[pos] != 0xFF) return false;
    while (pos < size && bytes[pos] == 0xFF) ++pos;  // fill bytes
    if (pos >= size) return false;
    const std::uint8_t marker = bytes[pos++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length field
    if (marker == 0xD9 || marker == 0xDA) return false;  // image end or scan data before a frame
    if (pos + 2 > size) return false;
    const std::size_t length = big16(bytes + pos);
    // The length counts its own two bytes, so a smaller value cannot be real.
    if (length < 2) return false;
    // C4, C8 and CC lie within the range of the frame markers but are not frames: Huffman tables,
    // a reserved code and arithmetic coding settings.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Two bytes of length, one of sample precision, then two each for height and width: seven in
      // all, with the height first.
      if (pos + 7 > size) return false;
      height = big16(bytes + pos + 3);
      width = big16(bytes + pos + 5);
      return true;
    }
    // A segment that runs past the bytes at hand ends the loop, and the size counts as not found.
    pos += length;
  }
  return false;
}

bool bmpSize(const std::uint8_t* bytes, std::size_t size, std::uint64_t& width,
             std::uint64_t& height) {
  // The info header starts at byte 14, and its first four bytes give its own size, which tells the
  // two layouts apart.
  if (size < 18) return false;
  const std::uint32_t infoSize = little32(bytes + 14);
  if (infoSize == 12) {  // the old core header: 16-bit unsigned sides
    if (size < 22) return false;
    width = little16(bytes + 18);
    height = little16(bytes + 20);
    return true;
  }
  if (infoSize < 16 || size < 26) return false;
  width = magnitude32(bytes + 18);
  height = magnitude32(bytes + 22);
  return true;
}

}  // namespace

bool imageSizeWithinLimits(std::uint64_t width, std::uint64_t height) {
  // The sides are tested first, so the product is at most 2^28 and cannot overflow. 16384 x 4096
  // is exactly 2^26 pixels and passes; 16384 x 16384 is refused by the pixel count.
  return width <= MAX_IMAGE_SIDE && height <= MAX_IMAGE_SIDE && width * height <= MAX_IMAGE_PIXELS;
}

std::string imageSizeLimitText(std::uint64_t width, std::uint64_t height) {
  return "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, over the limit of " + std::to_string(MAX_IMAGE_SIDE) + " pixels a side and " +
         std::to_string(MAX_IMAGE_PIXELS) + " pixels in all";
}

bool hasTgaExtension(const char* path) {
  if (path == nullptr) return false;
  const char* dot = std::strrchr(path, '.');
  // A slash after the last dot means that the dot belongs to a folder, as in "scans.tga/photo".
  if (dot == nullptr || std::strchr(dot, '/') != nullptr) return false;
  std::string extension(dot + 1);
  // Lowers ASCII letters by hand, so the result does not depend on the locale.
  for (char& c : extension) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == "tga" || extension == "vda" || extension == "icb" || extension == "vst";
}


// The magic numbers are tried before the name, so a PNG called "photo.tga" is measured as a PNG.
// When the answer is false, width and height keep the values they had.
bool announcedImageSize(const std::uint8_t* bytes, std::size_t size, bool tgaName,
                        std::uint64_t& width, std::uint64_t& height) {
  if (bytes == nullptr) return false;
  if (startsWith(bytes, size, "\x89PNG\r\n\x1a\n")) {
    // The signature takes 8 bytes and the chunk length 4, which puts the name IHDR at byte 12 and
    // the sides at 16 and 20.
    if (size < 24 || std::memcmp(bytes + 12, "IHDR", 4) != 0) return false;
    width = big32(bytes + 16);
    height = big32(bytes + 20);
    return true;
  }
  if (startsWith(bytes, size, "\xFF\xD8")) return jpegSize(bytes, size, width, height);
  if (startsWith(bytes, size, "GIF87a") || startsWith(bytes, size, "GIF89a")) {
    if (size < 10) return false;
    width = little16(bytes + 6);
    height = little16(bytes + 8);
    return true;
  }
  if (startsWith(bytes, size, "BM")) return bmpSize(bytes, size, width, height);
  // 18 bytes is the whole fixed TGA header. With no magic to test, the extension is all there is
  // to go by.
  if (tgaName && size >= 18) {
    width = little16(bytes + 12);
    height = little16(bytes + 14);
    return true;
  }
  return false;
}

bool announcedImageSize(const char* path, std::uint64_t& width, std::uint64_t& height) {
  if (path == nullptr) return false;
  // Only a regular file is read: opening a FIFO must not wait for a writer.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info;
  std::vector<std::uint8_t> bytes(IMAGE_HEADER_BYTES);
  std::size_t filled = 0;
  // Anything but a regular file leaves `filled` at 0, and the reader of bytes then answers false
  // for the empty input.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // One read may return less than was asked for, so it goes on until the buffer is full. An
    // error ends the loop just as the end of the file does, and what was read so far is still
    // examined.
    for (ssize_t got; filled < bytes.size() &&
                      (got = ::read(fd, bytes.data() + filled, bytes.size() - filled)) > 0;) {
      filled += std::size_t(got);
    }
  }
  ::close(fd);
  bytes.resize(filled);
  return announcedImageSize(bytes.data(), bytes.size(), hasTgaExtension(path), width, height);
}

}  // namespace vorn
