// Image: the one raster type of the system (24-bit RGB, 32-bit RGBA, or one byte per pixel
// indexing a palette), top row first, read and written through DevIL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/image_exif.h"

namespace vorn {

class Image {
 public:
  // Uninitialised pixels, the row table, and the gray-ramp palette when bitsPerPixel <= 8.
  // A zero width or height sets status 5 and leaves the image without buffers.
  Image(std::uint32_t width, std::uint32_t height, std::uint8_t bitsPerPixel);
  // The pixels are `buffer`: copied when `copy` is true; otherwise the image takes over the
  // buffer, which must come from new[] and hold width x height x bytesPerPixel bytes.
  Image(std::uint32_t width, std::uint32_t height, std::uint8_t bitsPerPixel, std::uint8_t* buffer,
        bool copy);
  Image(std::uint32_t width, std::uint32_t height, std::uint8_t bitsPerPixel,
        std::unique_ptr<std::uint8_t[]> buffer);
  Image(const Image& other);
  Image(Image&& other) noexcept;
  Image& operator=(const Image& other);
  Image& operator=(Image&& other) noexcept;
  ~Image();

  // Replaces the whole content by the file's; on failure (status 10 or 15) keeps it as it was.
  // The file is decoded in a helper process (core/isolated_decode.h), so that a decoder that
  // crashes on a damaged file fails the load and nothing else.
  // The pixels are upright: a photograph's orientation metadata is applied. `camera`, when
  // given, receives what the photograph's metadata says of its focal length. Every failure
  // leaves a status detail naming the file and the reason.
  bool loadImage(const char* path, PhotoCamera* camera = nullptr);
  // The same decoding inside this process: what the helper runs, and a baseline for
  // measurements. Pictures beyond the size limits (core/image_limits.h) are refused (status 15).
  bool loadImageInProcess(const char* path, PhotoCamera* camera = nullptr);
  // Writes the image in the format DevIL picks from the extension; status 6, 11 or 15. The file
  // is replaced only by a complete new one: a failure at any byte leaves the old file as it was
  // and no other file behind. A target that exists and is not a regular file is refused (11).
  bool saveImage(const char* path) const;
  // Turns the image into 24-bit RGB in place.
  void convertToRgb24();
  // Writes values scaled to 0..255 into this 8-bit one-byte image and gives it the gray ramp.
  // Both bounds 0: the range is taken from the data (always containing 0). high < low: status 5.
  bool setFromFloats(const float* values, float high, float low);

  // Bytes of one palette entry (3 or 4) and the number of entries (2^bitsPerPixel).
  std::uint32_t paletteEntrySize() const { return paletteHasAlpha ? 4u : 3u; }
  std::uint32_t paletteEntries() const { return bytesPerPixel == 1 ? 1u << bitsPerPixel : 0u; }
  std::size_t pixelBytes() const { return std::size_t(width) * height * bytesPerPixel; }
  bool empty() const { return pixels == nullptr; }

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitsPerPixel = 0;
  std::uint8_t bytesPerPixel = 0;
  std::unique_ptr<std::uint8_t[]> pixels;
  std::unique_ptr<std::uint8_t*[]> rows;
  bool paletteHasAlpha = false;
  std::unique_ptr<std::uint8_t[]> palette;

 private:
  void allocate(std::uint32_t width, std::uint32_t height, std::uint8_t bitsPerPixel,
                std::unique_ptr<std::uint8_t[]> buffer);
  void rebuildRows();
  void setGrayRamp();
  void copyFrom(const Image& other);
};

// A decoded picture as the decoder holds it: the fields of an Image over borrowed buffers,
// valid only during the call that is handed it.
struct DecodedPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint8_t bitsPerPixel = 0;
  std::uint8_t bytesPerPixel = 0;
  bool paletteHasAlpha = false;
  const std::uint8_t* palette = nullptr;  // paletteSize bytes; none for 24 and 32 bits
  std::size_t paletteSize = 0;
  const std::uint8_t* pixels = nullptr;  // pixelSize bytes, rows top first
  std::size_t pixelSize = 0;
  PhotoCamera camera;  // from the photograph's metadata
};

// A buffer of `size` bytes about to be filled whole with pixels: a large one is hinted to be
// backed by huge pages, which saves most page faults of its first fill.
std::unique_ptr<std::uint8_t[]> newPixelBuffer(std::size_t size);

// An image's own buffers seen as a decoded picture.
DecodedPicture pictureOf(const Image& image);

// Decodes a file in this process and hands the picture to `use` without copying it; returns
// what `use` returns, or false with status 10 or 15 and a detail naming the file when it is
// refused, with the checks and results of loadImageInProcess (which is this with a copy into
// the image). Only a regular file is read (core/image_file.h).
[[nodiscard]] bool decodeImageFile(const char* path,
                                   const std::function<bool(const DecodedPicture&)>& use);

// The same for a file's bytes; `name` (may be null) chooses the decoder by its extension, as
// the file's name would. The pixels handed on are upright (orientation metadata applied), 16-bit
// samples reduced to 8 bits, gray with alpha made RGBA; BMP files of the larger headers are
// rewritten in `bytes` first. A refusal leaves a detail naming the stage, not the file.
[[nodiscard]] bool decodeImageBytes(std::vector<std::uint8_t>& bytes, const char* name,
                                    const std::function<bool(const DecodedPicture&)>& use);

// Number of Image objects alive; DevIL runs while it is above zero.
int liveImageCount();

// Encodes a 24-bit image as a complete JPEG file in memory (core/jpeg_encoder.h); a decoder
// that reads rows top first gets the image's rows back in their order.
// False with status 11 when the encoder refuses, status 15 for a depth other than 24 bits.
[[nodiscard]] bool encodeJpeg(const Image& image, std::vector<std::uint8_t>& jpeg);
// The same through DevIL's JPEG writer at its default settings, one call at a time: the bytes
// encodeJpeg must give, kept as the reference of its tests and benchmarks.
[[nodiscard]] bool encodeJpegWithDevil(const Image& image, std::vector<std::uint8_t>& jpeg);

// Encodes a 24-bit or 32-bit image as a complete PNG file in memory, an RGBA image with its
// alpha; rows top first as for encodeJpeg. Status 11 or 15 as there.
[[nodiscard]] bool encodePng(const Image& image, std::vector<std::uint8_t>& png);

}  // namespace vorn
