// The answer the image decoder helper sends back through a pipe: a fixed header, then the
// palette and the pixels, or a failure status alone; and the checks its reader makes on it.
#pragma once

#include <array>
#include <cstdint>

#include "core/image.h"
#include "core/status.h"

namespace vorn {

// Layout (native byte order, the two ends are one machine): "VRDA", status (u32), width (u32),
// height (u32), bitsPerPixel, bytesPerPixel, paletteHasAlpha, a zero byte, palette bytes (u32),
// pixel bytes (u64). Then the palette bytes and the pixel bytes, rows top first.
constexpr std::size_t DECODE_ANSWER_HEADER_SIZE = 32;

struct DecodeAnswerHeader {
  StatusCode status = STATUS_OK;  // STATUS_OK: an image follows; else 10 or 15 and no more
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitsPerPixel = 0;
  std::uint8_t bytesPerPixel = 0;
  bool paletteHasAlpha = false;
  std::uint32_t paletteSize = 0;
  std::uint64_t pixelSize = 0;
};

using DecodeAnswerBytes = std::array<std::uint8_t, DECODE_ANSWER_HEADER_SIZE>;

// The header that announces a picture.
DecodeAnswerHeader answerHeaderFor(const DecodedPicture& picture);
DecodeAnswerBytes encodeAnswerHeader(const DecodeAnswerHeader& header);

// Reads a header and accepts only what a sound helper sends: the magic, a status of 0, 10 or
// 15, and for an image a size within the picture limits, a depth of 0..8 bits with its palette
// (3 or 4 bytes an entry), or 24 or 32 bits without one, and a pixel size that matches.
bool decodeAnswerHeader(const DecodeAnswerBytes& bytes, DecodeAnswerHeader& header);

// Writes the whole answer for a picture, or for a failure status, to a file descriptor; false
// when a write fails. To a pipe the pixels are lent, not copied: their memory must stay
// unchanged until the reader has read them all.
bool writeDecodeAnswer(int fd, const DecodedPicture& picture);
bool writeDecodeFailure(int fd, StatusCode status);

}  // namespace vorn
