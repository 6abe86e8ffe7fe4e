// The decoder helper's answer: its header layout, the reader's checks and the writer.
// The reader trusts nothing it has not checked, so that a broken helper cannot make it allocate.
#include "core/decode_answer.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/image_limits.h"

namespace vorn {

namespace {

constexpr char ANSWER_MAGIC[4] = {'V', 'R', 'D', 'A'};

template <typename T>
void put(DecodeAnswerBytes& bytes, std::size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

template <typename T>
T get(const DecodeAnswerBytes& bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= std::size_t(written);
  }
  return true;
}

// Hands the pages of the bytes to a pipe rather than copying them into it, so the reader's copy
// is the only one; the bytes must stay unchanged until read. Anything but a pipe is written.
bool lendAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    iovec piece{const_cast<std::uint8_t*>(data), size};
    const ssize_t lent = ::vmsplice(fd, &piece, 1, 0);
    if (lent < 0) {
      if (errno == EINTR) continue;
      return (errno == EBADF || errno == EINVAL) && writeAll(fd, data, size);
    }
    data += lent;
    size -= std::size_t(lent);
  }
  return true;
}

bool imageShapeIsSound(const DecodeAnswerHeader& h) {
  if (h.width == 0 || h.height == 0 || !imageSizeWithinLimits(h.width, h.height)) return false;
  switch (h.bytesPerPixel) {
    case 1:
      if (h.bitsPerPixel > 8) return false;
      if (h.paletteSize != (std::uint32_t(1) << h.bitsPerPixel) * (h.paletteHasAlpha ? 4u : 3u)) {
        return false;
      }
      break;
    case 3:
    case 4:
      if (h.bitsPerPixel != 8 * h.bytesPerPixel || h.paletteHasAlpha || h.paletteSize != 0) {
        return false;
      }
      break;
    default: return false;
  }
  return h.pixelSize == std::uint64_t(h.width) * h.height * h.bytesPerPixel;
}

}  // namespace

DecodeAnswerHeader answerHeaderFor(const DecodedPicture& picture) {
  DecodeAnswerHeader header;
  header.width = picture.width;
  header.height = picture.height;
  header.bitsPerPixel = picture.bitsPerPixel;
  header.bytesPerPixel = picture.bytesPerPixel;
  header.paletteHasAlpha = picture.paletteHasAlpha;
  header.paletteSize = std::uint32_t(picture.paletteSize);
  header.pixelSize = picture.pixelSize;
  return header;
}

DecodeAnswerBytes encodeAnswerHeader(const DecodeAnswerHeader& header) {
  DecodeAnswerBytes bytes{};
  std::memcpy(bytes.data(), ANSWER_MAGIC, 4);
  put<std::uint32_t>(bytes, 4, std::uint32_t(header.status));
  put<std::uint32_t>(bytes, 8, header.width);
  put<std::uint32_t>(bytes, 12, header.height);
  bytes[16] = header.bitsPerPixel;
  bytes[17] = header.bytesPerPixel;
  bytes[18] = header.paletteHasAlpha ? 1 : 0;
  put<std::uint32_t>(bytes, 20, header.paletteSize);
  put<std::uint64_t>(bytes, 24, header.pixelSize);
  return bytes;
}

bool decodeAnswerHeader(const DecodeAnswerBytes& bytes, DecodeAnswerHeader& header) {
  if (std::memcmp(bytes.data(), ANSWER_MAGIC, 4) != 0 || bytes[18] > 1 || bytes[19] != 0) {
    return false;
  }
  DecodeAnswerHeader h;
  h.status = StatusCode(get<std::uint32_t>(bytes, 4));
  h.width = get<std::uint32_t>(bytes, 8);
  h.height = get<std::uint32_t>(bytes, 12);
  h.bitsPerPixel = bytes[16];
  h.bytesPerPixel = bytes[17];
  h.paletteHasAlpha = bytes[18] == 1;
  h.paletteSize = get<std::uint32_t>(bytes, 20);
  h.pixelSize = get<std::uint64_t>(bytes, 24);
  if (h.status == STATUS_READ_ERROR || h.status == STATUS_BAD_FORMAT) {
    // A failure carries nothing else.
    if (encodeAnswerHeader(DecodeAnswerHeader{h.status}) != bytes) return false;
  } else if (h.status != STATUS_OK || !imageShapeIsSound(h)) {
    return false;
  }
  header = h;
  return true;
}

bool writeDecodeAnswer(int fd, const DecodedPicture& picture) {
  if (picture.pixels == nullptr || (picture.palette == nullptr && picture.paletteSize > 0)) {
    return false;
  }
  const DecodeAnswerBytes bytes = encodeAnswerHeader(answerHeaderFor(picture));
  return writeAll(fd, bytes.data(), bytes.size()) &&
         writeAll(fd, picture.palette, picture.paletteSize) &&
         lendAll(fd, picture.pixels, picture.pixelSize);
}

bool writeDecodeFailure(int fd, StatusCode status) {
  DecodeAnswerHeader header;
  header.status = status;
  const DecodeAnswerBytes bytes = encodeAnswerHeader(header);
  return writeAll(fd, bytes.data(), bytes.size());
}

}  // namespace vorn
