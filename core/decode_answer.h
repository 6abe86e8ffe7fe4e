// The answer the image decoder helper sends back through a pipe: a fixed header, then the
// palette and the pixels, or a failure status alone; and the checks its reader makes on it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/image.h"
#include "core/status.h"

namespace vorn {

// Layout (native byte order, the two ends are one machine): "VRDA", status (u32), width (u32),
// height (u32), bitsPerPixel, bytesPerPixel, paletteHasAlpha, a zero byte, palette bytes (u32),
// pixel bytes (u64), the camera's focal35mm and focalPixels (f64 each, 0 when unknown), detail
// bytes (u32), four zero bytes. Then the detail text (a failure's only), the palette bytes and
// the pixel bytes, rows top first.
constexpr std::size_t DECODE_ANSWER_HEADER_SIZE = 56;

// Longest detail text a failure carries; longer ones are cut.
constexpr std::uint32_t MAX_DECODE_DETAIL = 1024;

struct DecodeAnswerHeader {
  StatusCode status = STATUS_OK;  // STATUS_OK: an image follows; else 10 or 15 and no more
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitsPerPixel = 0;
  std::uint8_t bytesPerPixel = 0;
  bool paletteHasAlpha = false;
  std::uint32_t paletteSize = 0;
  std::uint64_t pixelSize = 0;
  PhotoCamera camera;
  std::uint32_t detailSize = 0;  // failures only
};

using DecodeAnswerBytes = std::array<std::uint8_t, DECODE_ANSWER_HEADER_SIZE>;

// The header that announces a picture.
DecodeAnswerHeader answerHeaderFor(const DecodedPicture& picture);
DecodeAnswerBytes encodeAnswerHeader(const DecodeAnswerHeader& header);

// Reads a header and accepts only what a sound helper sends: the magic, a status of 0, 10 or
// 15, for a failure nothing but a detail of at most MAX_DECODE_DETAIL bytes, and for an image a
// size within the picture limits, a depth of 0..8 bits with its palette (3 or 4 bytes an
// entry), or 24 or 32 bits without one, a pixel size that matches, no detail, and a camera
// record that is either unknown (both zero) or two positive finite values.
[[nodiscard]] bool decodeAnswerHeader(const DecodeAnswerBytes& bytes, DecodeAnswerHeader& header);

// Writes the whole answer for a picture, or for a failure status, to a file descriptor; false
// when a write fails. To a pipe the pixels are lent, not copied: their memory must stay
// unchanged until the reader has read them all.
[[nodiscard]] bool writeDecodeAnswer(int fd, const DecodedPicture& picture);
[[nodiscard]] bool writeDecodeFailure(int fd, StatusCode status, const std::string& detail = "");

// Whether a failure's detail text is one a sound helper sends: printable ASCII.
[[nodiscard]] bool detailTextIsSound(const std::string& detail);

}  // namespace vorn
