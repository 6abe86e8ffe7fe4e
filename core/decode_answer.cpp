// The decoder helper's answer: its header layout, the reader's checks and the writer.
// The reader trusts nothing it has not checked, so that a broken helper cannot make it allocate.
#include "core/decode_answer.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "core/descriptor_io.h"
#include "core/image_limits.h"

namespace vorn {

namespace {

constexpr char ANSWER_MAGIC[4] = {'V', 'R', 'D', 'A'};

// Copies through memcpy, so the offset needs no alignment. Values keep the machine's own byte
// order, so writer and reader must share it; offset + sizeof value must lie within the array.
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

// Hands the pages of the bytes to a pipe rather than copying them into it, so the reader's copy
// is the only one; the bytes must stay unchanged until read. Anything but a pipe is written.
bool lendAll(int fd, const std::uint8_t* data, std::size_t size) {
  // One call may take only part of the bytes, so the loop goes on from where it stopped.
  while (size > 0) {
    iovec piece{const_cast<std::uint8_t*>(data), size};
    const ssize_t lent = ::vmsplice(fd, &piece, 1, 0);
    if (lent < 0) {
      if (errno == EINTR) continue;
      // These two errors are what a descriptor that is not a pipe gives. The plain write starts at
      // the bytes still unsent, as data and size have moved along.
      return (errno == EBADF || errno == EINVAL) && writeAll(fd, data, size);
    }
    data += lent;
    size -= std::size_t(lent);
  }
  return true;
}

// The camera record of an image: unknown, or two values a lens can have.
bool cameraIsSound(const PhotoCamera& camera) {
  // Zeros are required here because the header has no flag for "known"; decodeAnswerHeader derives
  // it from the values.
  if (!camera.known) return camera.focal35mm == 0.0 && camera.focalPixels == 0.0;
  constexpr double LARGEST = 1.0e9;
  // With focal lengths 35 and 0 the camera counts as known and is refused here, since both must be
  // above zero. A NaN fails isfinite.
  return std::isfinite(camera.focal35mm) && std::isfinite(camera.focalPixels) &&
         camera.focal35mm > 0.0 && camera.focalPixels > 0.0 && camera.focal35mm < LARGEST &&
         camera.focalPixels < LARGEST;
}

bool imageShapeIsSound(const DecodeAnswerHeader& h) {
  if (h.detailSize != 0 || !cameraIsSound(h.camera)) return false;
  if (h.width == 0 || h.height == 0 || !imageSizeWithinLimits(h.width, h.height)) return false;
  switch (h.bytesPerPixel) {
    case 1:
      // Checked before the shift below, which is thereby at most 256 entries. With 8 bits and
      // alpha the palette must have 256 * 4 = 1024 bytes.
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
  // The width is widened first, so the product is formed in 64 bits: 640 x 480 at 3 bytes must
  // announce exactly 921600.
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
  header.camera = picture.camera;
  // Clears focal values left in an unknown camera; any that were not zero would make the reader
  // take it for known.
  if (!header.camera.known) header.camera = PhotoCamera{};
  return header;
}

DecodeAnswerBytes encodeAnswerHeader(const DecodeAnswerHeader& header) {
  // Starts at all zeros, so the unused bytes 19 and 52 to 55 are zero, as decodeAnswerHeader
  // demands. Its offsets must match the ones here.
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
  put<double>(bytes, 32, header.camera.focal35mm);
  put<double>(bytes, 40, header.camera.focalPixels);
  put<std::uint32_t>(bytes, 48, header.detailSize);
  return bytes;
}

bool decodeAnswerHeader(const DecodeAnswerBytes& bytes, DecodeAnswerHeader& header) {
  if (std::memcmp(bytes.data(), ANSWER_MAGIC, 4) != 0 || bytes[18] > 1 || bytes[19] != 0 ||
      get<std::uint32_t>(bytes, 52) != 0) {
    return false;
  }
  // Filled apart and copied out only at the end, so a refused answer leaves the caller's header as
  // it was.
  DecodeAnswerHeader h;
  h.status = StatusCode(get<std::uint32_t>(bytes, 4));
  h.width = get<std::uint32_t>(bytes, 8);
  h.height = get<std::uint32_t>(bytes, 12);
  h.bitsPerPixel = bytes[16];
  h.bytesPerPixel = bytes[17];
  h.paletteHasAlpha = bytes[18] == 1;
  h.paletteSize = get<std::uint32_t>(bytes, 20);
  h.pixelSize = get<std::uint64_t>(bytes, 24);
  h.camera.focal35mm = get<double>(bytes, 32);
  h.camera.focalPixels = get<double>(bytes, 40);
  h.camera.known = h.camera.focal35mm != 0.0 || h.camera.focalPixels != 0.0;
  h.detailSize = get<std::uint32_t>(bytes, 48);
  if (h.status == STATUS_READ_ERROR || h.status == STATUS_BAD_FORMAT) {
    // A failure carries nothing but its detail.
    DecodeAnswerHeader failure;
    failure.status = h.status;
    failure.detailSize = h.detailSize;
    // Encodes a header with only the status and detail size and compares it with all the bytes
    // received: a failure that also carries, say, a width differs and is refused.
    if (h.detailSize > MAX_DECODE_DETAIL || encodeAnswerHeader(failure) != bytes) return false;
  } else if (h.status != STATUS_OK || !imageShapeIsSound(h)) {
    // Any status other than success and the two failures above ends here.
    return false;
  }
  header = h;
  return true;
}

bool writeDecodeAnswer(int fd, const DecodedPicture& picture) {
  // Tested before the first byte goes out, so a refused picture leaves nothing in the descriptor.
  if (picture.pixels == nullptr || (picture.palette == nullptr && picture.paletteSize > 0)) {
    return false;
  }
  const DecodeAnswerBytes bytes = encodeAnswerHeader(answerHeaderFor(picture));
  // The header goes first because it holds the lengths of what follows. The pixels may only be
  // lent, so true does not mean they have been read: the caller must keep them in place and
  // unchanged until then.
  return writeAll(fd, bytes.data(), bytes.size()) &&
         writeAll(fd, picture.palette, picture.paletteSize) &&
         lendAll(fd, picture.pixels, picture.pixelSize);
}

bool writeDecodeFailure(int fd, StatusCode status, const std::string& detail) {
  // Cut to the limit that decodeAnswerHeader enforces; a longer detail would get the whole answer
  // refused.
  std::string text = detail.substr(0, MAX_DECODE_DETAIL);
  for (char& c : text) {
    if (c < ' ' || c > '~') c = '?';
  }
  DecodeAnswerHeader header;
  // The reader accepts only STATUS_READ_ERROR and STATUS_BAD_FORMAT as failures.
  header.status = status;
  header.detailSize = std::uint32_t(text.size());
  const DecodeAnswerBytes bytes = encodeAnswerHeader(header);
  return writeAll(fd, bytes.data(), bytes.size()) &&
         writeAll(fd, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The reader's side of the rule writeDecodeFailure keeps, for the text that follows the header. An
// empty detail passes.
bool detailTextIsSound(const std::string& detail) {
  if (detail.size() > MAX_DECODE_DETAIL) return false;
  for (const char c : detail) {
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace vorn
