// Fuzz target: an image file of any content loaded as the image list loads one (decoded in the
// helper process), then used as the viewers use it: copied, converted and saved again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/display_copy.h"
#include "core/decode_answer.h"
#include "core/image.h"
#include "core/image_bmp_header.h"
#include "core/image_exif.h"
#include "core/image_limits.h"
#include "core/image_pnm16.h"
#include "core/status.h"
#include "fuzz/fuzz_support.h"

namespace vorn::fuzz {
namespace {

// An image the library handed out must keep its invariants; anything else is a fault here.
void checkLoaded(const Image& image) {
  const bool sound =
      image.width > 0 && image.height > 0 && imageSizeWithinLimits(image.width, image.height) &&
      (image.bytesPerPixel == 1 ? image.palette != nullptr && image.bitsPerPixel <= 8
                                : (image.bytesPerPixel == 3 && image.bitsPerPixel == 24) ||
                                      (image.bytesPerPixel == 4 && image.bitsPerPixel == 32)) &&
      image.rows != nullptr && image.rows[0] == image.pixels.get() &&
      image.rows[image.height - 1] ==
          image.pixels.get() + std::size_t(image.height - 1) * image.width * image.bytesPerPixel;
  if (!sound) std::abort();
}

}  // namespace
}  // namespace vorn::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  vorn::fuzz::resetLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorn;
  if (size == 0) return 0;
  fuzz::resetLibrary();
  const char* extension = fuzz::IMAGE_EXTENSIONS[data[0] % fuzz::IMAGE_EXTENSION_COUNT];
  const std::uint8_t* file = data + 1;
  const std::size_t fileSize = size - 1;

  // The header checks made before any decoding, here where they are instrumented.
  std::uint64_t width = 0, height = 0;
  announcedImageSize(file, fileSize, std::strcmp(extension, "tga") == 0, width, height);
  // The check of a helper's answer, on bytes that could be a damaged one.
  DecodeAnswerBytes answer{};
  std::memcpy(answer.data(), file, std::min(answer.size(), fileSize));
  DecodeAnswerHeader header;
  decodeAnswerHeader(answer, header);
  // The readers that run in the helper before and after the decoder: the BMP header rewrite,
  // the 16-bit PGM/PPM reader and the photograph metadata.
  std::vector<std::uint8_t> bytes(file, file + fileSize);
  rewriteBmpWithBasicHeader(bytes);
  Pnm16Picture pnm;
  if (readPnm16(file, fileSize, pnm) == Pnm16Result::DAMAGED) takeStatus();
  readPhotoMetadata(file, fileSize, 640, 480);

  const std::filesystem::path folder(fuzz::scratchFolder());
  const std::string path = (folder / (std::string("input.") + extension)).string();
  if (!fuzz::writeBytes(path, file, fileSize)) return 0;
  Image image(1, 1, 24);
  if (!image.loadImage(path.c_str())) {
    const StatusCode status = takeStatus();
    if (status != STATUS_READ_ERROR && status != STATUS_BAD_FORMAT) std::abort();
    return 0;
  }
  fuzz::checkLoaded(image);
  // What a viewer does with a listed image: its own copy, shown, and saved under a name of the
  // user's.
  const Image copy(image);
  if (makeDisplayCopy(copy).isNull()) std::abort();
  if (!copy.saveImage((folder / "saved.png").c_str())) takeStatus();
  image.convertToRgb24();
  return 0;
}
