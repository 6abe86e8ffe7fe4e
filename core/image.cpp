// Image buffers and their files. This is the only source file that talks to DevIL.
#include "core/image.h"

#include <IL/il.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <utility>
#include <string>

#include "core/atomic_file.h"
#include "core/image_bmp_header.h"
#include "core/image_file.h"
#include "core/image_limits.h"
#include "core/image_pnm16.h"
#include "core/jpeg_encoder.h"
#include "core/large_pages.h"
#include "core/status.h"

namespace vorn {

namespace {

// Counts Image objects, empty and moved-from ones included, and so decides when DevIL is started
// and shut down. It is a plain int, so images must not be made or destroyed on several threads at
// once.
int liveImages = 0;

// Each constructor has to end up here exactly once, to match the one countImageOut in the
// destructor. The constructor that takes a unique_ptr delegates to another and therefore does not
// call it itself.
void countImageIn() {
  if (liveImages++ == 0) ilInit();
}

void countImageOut() {
  if (--liveImages == 0) ilShutDown();
}

// Depths below 8 are not packed: each pixel still takes a whole index byte. So 0, 2 and 8 bits
// give 1, 24 gives 3 and 32 gives 4.
std::uint8_t bytesFor(std::uint8_t bitsPerPixel) {
  return bitsPerPixel < 8 ? 1 : static_cast<std::uint8_t>(bitsPerPixel / 8);
}

// Takes DevIL's first pending error and drains the rest, so no error outlives the call.
ILenum takeDevilError() {
  const ILenum first = ilGetError();
  while (ilGetError() != IL_NO_ERROR) {
  }
  return first;
}

// One fresh DevIL image name, bound for the lifetime of the object and deleted on every path.
class BoundDevilImage {
 public:
  // DevIL's calls act on whichever image is bound, so this object must exist before the first
  // load, query or conversion.
  BoundDevilImage() {
    ilGenImages(1, &name_);
    ilBindImage(name_);
  }
  // Deleting the name frees DevIL's pixels too, so a pointer from ilGetData must not be used after
  // this object is gone.
  ~BoundDevilImage() { ilDeleteImages(1, &name_); }
  BoundDevilImage(const BoundDevilImage&) = delete;
  BoundDevilImage& operator=(const BoundDevilImage&) = delete;

 private:
  ILuint name_ = 0;
};

// A file that DevIL's encoders write into memory, through the write hooks below.
struct MemoryFile {
  std::vector<std::uint8_t> bytes;
  // May lie beyond the end of `bytes` after a seek; the next write then fills the gap.
  std::size_t position = 0;
  bool opened = false;  // an encoder opened it (some write by name and never do)
};

// The memory file of the save in progress (one at a time: DevIL's hooks take no context).
MemoryFile* capturedFile = nullptr;

// Largest memory file: DevIL's positions are signed 32-bit.
constexpr std::size_t MEMORY_FILE_LIMIT = 0x7FFFFFFF;

// Starts from an empty file on each open and ignores the name. The handle that DevIL passes to the
// other hooks is the MemoryFile itself.
ILHANDLE ILAPIENTRY openMemoryFile(ILconst_string) {
  *capturedFile = MemoryFile{};
  capturedFile->opened = true;
  return capturedFile;
}

// Nothing is released here: saveImage reads the bytes after the encoder has closed its file.
void ILAPIENTRY closeMemoryFile(ILHANDLE) {}

// Follows fwrite: the result is the number of items, not bytes, and 0 tells the encoder that the
// write failed.
ILint ILAPIENTRY writeMemoryFile(const void* data, ILuint size, ILuint count, ILHANDLE handle) {
  MemoryFile& file = *static_cast<MemoryFile*>(handle);
  const std::size_t length = std::size_t(size) * count;
  if (length == 0) return ILint(count);
  // Compared by subtraction so that no sum can overflow; the first test keeps the difference from
  // wrapping. At position 0x7FFFFFF0 a write of 16 bytes is refused, because it would end at
  // 0x80000000, one past the limit.
  if (length > MEMORY_FILE_LIMIT || file.position > MEMORY_FILE_LIMIT - length) return 0;
  // A gap left by a seek beyond the end reads as zeros, as in a file.
  if (file.position + length > file.bytes.size()) file.bytes.resize(file.position + length);
  std::memcpy(file.bytes.data() + file.position, data, length);
  file.position += length;
  return ILint(count);
}

// Follows fputc: the byte itself on success, IL_EOF on failure.
ILint ILAPIENTRY putMemoryFile(ILubyte byte, ILHANDLE handle) {
  return writeMemoryFile(&byte, 1, 1, handle) == 1 ? byte : IL_EOF;
}

ILint ILAPIENTRY seekMemoryFile(ILHANDLE handle, ILint offset, ILint origin) {
  MemoryFile& file = *static_cast<MemoryFile*>(handle);
  // 64-bit, so that adding a 32-bit offset cannot overflow before the range check below.
  long long base;
  switch (origin) {
    case IL_SEEK_SET: base = 0; break;
    case IL_SEEK_CUR: base = static_cast<long long>(file.position); break;
    case IL_SEEK_END: base = static_cast<long long>(file.bytes.size()); break;
    default: return -1;
  }
  const long long target = base + offset;
  // A target beyond the end is allowed up to the limit and does not lengthen the file until
  // something is written there.
  if (target < 0 || target > static_cast<long long>(MEMORY_FILE_LIMIT)) return -1;
  file.position = std::size_t(target);
  return 0;
}

ILint ILAPIENTRY tellMemoryFile(ILHANDLE handle) {
  // The cast cannot lose anything, since the write and seek hooks keep the position within
  // MEMORY_FILE_LIMIT.
  return ILint(static_cast<MemoryFile*>(handle)->position);
}

// DevIL's file writes go to `file` for the lifetime of the object.
class CapturedWrites {
 public:
  // The target is set before the hooks are, because openMemoryFile writes through `capturedFile`
  // without a check. Two of these objects must not overlap: the first to go would take the hooks
  // and the target from the other.
  explicit CapturedWrites(MemoryFile& file) {
    capturedFile = &file;
    ilSetWrite(openMemoryFile, closeMemoryFile, putMemoryFile, seekMemoryFile, tellMemoryFile,
               writeMemoryFile);
  }
  // The hooks go first, so none of them is installed while the target is null.
  ~CapturedWrites() {
    ilResetWrite();
    capturedFile = nullptr;
  }
  CapturedWrites(const CapturedWrites&) = delete;
  CapturedWrites& operator=(const CapturedWrites&) = delete;
};

// The whole content of a file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // The stream buffer iterators take the bytes as they are, where formatted reading would skip
  // white space.
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Fills `palette` (entries of entrySize bytes, cleared) from DevIL's palette of type `type`.
void copyPalette(std::uint8_t* palette, std::uint32_t entrySize, ILint type, ILint colours,
                 const std::uint8_t* source) {
  // No palette means plain gray: entry i becomes (i, i, i). This branch fills 256 entries whatever
  // `colours` says, so `palette` must have room for them.
  if (type == IL_PAL_NONE) {
    for (int i = 0; i < 256; ++i) std::memset(palette + i * entrySize, i, 3);
    return;
  }
  // Without source data the entries stay as the caller cleared them.
  if (source == nullptr) return;
  for (ILint i = 0; i < colours; ++i) {
    std::uint8_t* out = palette + i * entrySize;
    // The source steps by DevIL's entry size and the target by entrySize. RGB32 and BGR32 have a
    // fourth byte that carries no alpha, so it is dropped; the BGR kinds have red and blue swapped
    // on the way.
    switch (type) {
      case IL_PAL_RGB24: std::memcpy(out, source + i * 3, 3); break;
      case IL_PAL_RGB32: std::memcpy(out, source + i * 4, 3); break;
      case IL_PAL_RGBA32: std::memcpy(out, source + i * 4, 4); break;
      case IL_PAL_BGR24:
        out[0] = source[i * 3 + 2], out[1] = source[i * 3 + 1], out[2] = source[i * 3];
        break;
      case IL_PAL_BGR32:
        out[0] = source[i * 4 + 2], out[1] = source[i * 4 + 1], out[2] = source[i * 4];
        break;
      case IL_PAL_BGRA32:
        out[0] = source[i * 4 + 2], out[1] = source[i * 4 + 1], out[2] = source[i * 4];
        out[3] = source[i * 4 + 3];
        break;
      default: break;
    }
  }
}

}  // namespace

int liveImageCount() { return liveImages; }

// A zero side leaves an empty image with no buffers and sets the status, so callers must check for
// that. The count is taken before this early return because the destructor runs for an empty image
// as well.
Image::Image(std::uint32_t width, std::uint32_t height, std::uint8_t bitsPerPixel) {
  countImageIn();
  if (width == 0 || height == 0) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return;
  }
  allocate(width, height, bitsPerPixel,
           std::unique_ptr<std::uint8_t[]>(
               new std::uint8_t[std::size_t(width) * height * bytesFor(bitsPerPixel)]));
}

// With `copy` false the image takes ownership of `buffer`, which must come from new[]; it is freed
// even when the size is refused. With `copy` true the caller keeps it. Either way it must hold
// width x height x bytes per pixel.
Image::Image(std::uint32_t width, std::uint32_t height, std::uint8_t bitsPerPixel,
             std::uint8_t* buffer, bool copy) {
  countImageIn();
  if (width == 0 || height == 0) {
    setStatus(STATUS_INVALID_ARGUMENT);
    if (!copy) delete[] buffer;
    return;
  }
  std::unique_ptr<std::uint8_t[]> pixelBuffer;
  if (copy) {
    const std::size_t size = std::size_t(width) * height * bytesFor(bitsPerPixel);
    pixelBuffer.reset(new std::uint8_t[size]);
    std::memcpy(pixelBuffer.get(), buffer, size);
  } else {
    pixelBuffer.reset(buffer);
  }
  allocate(width, height, bitsPerPixel, std::move(pixelBuffer));
}

// release() hands the buffer to the adopting constructor, which then owns it on the refused path
// too.
Image::Image(std::uint32_t width, std::uint32_t height, std::uint8_t bitsPerPixel,
             std::unique_ptr<std::uint8_t[]> buffer)
    : Image(width, height, bitsPerPixel, buffer.release(), false) {}

Image::Image(const Image& other) {
  countImageIn();
  copyFrom(other);
}

// The row pointers stay valid because the pixel buffer changes owner without changing address. The
// source becomes an empty image but remains counted until its own destructor runs, so the new
// object needs a count of its own.
Image::Image(Image&& other) noexcept
    : width(other.width),
      height(other.height),
      bitsPerPixel(other.bitsPerPixel),
      bytesPerPixel(other.bytesPerPixel),
      pixels(std::move(other.pixels)),
      rows(std::move(other.rows)),
      paletteHasAlpha(other.paletteHasAlpha),
      palette(std::move(other.palette)) {
  countImageIn();
  other.width = other.height = 0;
  other.bitsPerPixel = other.bytesPerPixel = 0;
  other.paletteHasAlpha = false;
}

// The self-check is needed: copyFrom replaces `pixels` before it reads the source, so copying an
// image onto itself would lose its content.
Image& Image::operator=(const Image& other) {
  if (this != &other) copyFrom(other);
  return *this;
}

// Both objects are already counted, so assignment leaves the live count alone.
Image& Image::operator=(Image&& other) noexcept {
  if (this != &other) {
    width = other.width;
    height = other.height;
    bitsPerPixel = other.bitsPerPixel;
    bytesPerPixel = other.bytesPerPixel;
    pixels = std::move(other.pixels);
    rows = std::move(other.rows);
    paletteHasAlpha = other.paletteHasAlpha;
    palette = std::move(other.palette);
    other.width = other.height = 0;
    other.bitsPerPixel = other.bytesPerPixel = 0;
    other.paletteHasAlpha = false;
  }
  return *this;
}

Image::~Image() {
  pixels.reset();
  rows.reset();
  palette.reset();
  countImageOut();
}

// The order matters: rebuildRows needs the sides, bytesPerPixel and the buffer, and setGrayRamp
// needs bitsPerPixel. Images of up to 8 bits always leave here with a gray palette, deeper ones
// with none.
void Image::allocate(std::uint32_t newWidth, std::uint32_t newHeight, std::uint8_t newBits,
                     std::unique_ptr<std::uint8_t[]> buffer) {
  width = newWidth;
  height = newHeight;
  bitsPerPixel = newBits;
  bytesPerPixel = bytesFor(newBits);
  pixels = std::move(buffer);
  rebuildRows();
  paletteHasAlpha = false;
  palette.reset();
  if (bitsPerPixel <= 8) setGrayRamp();
}

// `rows` points into `pixels`, so this must follow a change of the buffer, the sides or the pixel
// size. Rows are packed without padding: a 5-pixel row of 24 bits has a stride of 15 bytes.
void Image::rebuildRows() {
  rows.reset(new std::uint8_t*[height]);
  const std::size_t stride = std::size_t(bytesPerPixel) * width;
  for (std::uint32_t y = 0; y < height; ++y) rows[y] = pixels.get() + y * stride;
}

// Takes its length from bitsPerPixel, which must be set first. Two bits give the four levels 0,
// 85, 170 and 255; three bits give 0, 36, 72 and so on, rounded down.
void Image::setGrayRamp() {
  const std::uint32_t entries = 1u << bitsPerPixel;
  palette.reset(new std::uint8_t[entries * 3]);
  paletteHasAlpha = false;
  // Entry i = i x 255 / (entries - 1); a one-entry palette (0 bits) is black.
  for (std::uint32_t i = 0; i < entries; ++i) {
    const std::uint8_t level = entries > 1 ? static_cast<std::uint8_t>(i * 255 / (entries - 1)) : 0;
    std::memset(palette.get() + i * 3, level, 3);
  }
}

void Image::copyFrom(const Image& other) {
  width = other.width;
  height = other.height;
  bitsPerPixel = other.bitsPerPixel;
  bytesPerPixel = other.bytesPerPixel;
  paletteHasAlpha = other.paletteHasAlpha;
  // An empty source empties this image as well, instead of leaving old buffers beside new sizes.
  if (other.pixels == nullptr) {
    pixels.reset();
    rows.reset();
    palette.reset();
    return;
  }
  pixels.reset(new std::uint8_t[other.pixelBytes()]);
  std::memcpy(pixels.get(), other.pixels.get(), other.pixelBytes());
  rebuildRows();
  palette.reset();
  // The entry count and entry size come from this image's own depth and alpha flag, which is why
  // those were copied above.
  if (bytesPerPixel == 1 && other.palette != nullptr) {
    const std::size_t size = std::size_t(paletteEntries()) * paletteEntrySize();
    palette.reset(new std::uint8_t[size]);
    std::memcpy(palette.get(), other.palette.get(), size);
  }
}

// The bytes are uninitialised, and the caller must fill them all. The page preference is stated
// before the caller first writes to the memory.
std::unique_ptr<std::uint8_t[]> newPixelBuffer(std::size_t size) {
  std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[size]);
  preferLargePages(buffer.get(), size);
  return buffer;
}

// Lends the image's buffers without copying: the image must outlive the picture and keep its
// pixels and palette meanwhile. The camera stays at its default, as an Image holds none.
DecodedPicture pictureOf(const Image& image) {
  DecodedPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.bitsPerPixel = image.bitsPerPixel;
  picture.bytesPerPixel = image.bytesPerPixel;
  picture.paletteHasAlpha = image.paletteHasAlpha;
  if (image.bytesPerPixel == 1 && image.palette != nullptr) {
    picture.palette = image.palette.get();
    picture.paletteSize = std::size_t(image.paletteEntries()) * image.paletteEntrySize();
  }
  picture.pixels = image.pixels.get();
  picture.pixelSize = image.pixelBytes();
  return picture;
}

namespace {

// What DevIL's error says, for the detail of a refused file.
const char* devilErrorText(ILenum error) {
  switch (error) {
    case IL_COULD_NOT_OPEN_FILE: return "the file could not be opened";
    case IL_FILE_READ_ERROR: return "the file could not be read";
    case IL_INVALID_EXTENSION: return "the file's format is not recognised";
    case IL_INVALID_FILE_HEADER: return "the file's header is not one the decoder reads";
    case IL_ILLEGAL_FILE_VALUE: return "the file holds a value the decoder does not accept";
    case IL_FORMAT_NOT_SUPPORTED: return "the decoder does not read this kind of file";
    case IL_OUT_OF_MEMORY: return "the decoder ran out of memory";
    case IL_LIB_JPEG_ERROR: return "the JPEG decoder found the file damaged";
    case IL_LIB_PNG_ERROR: return "the PNG decoder found the file damaged";
    case IL_LIB_TIFF_ERROR: return "the TIFF decoder found the file damaged";
    case IL_LIB_GIF_ERROR: return "the GIF decoder found the file damaged";
    default: return "the decoder refused the file";
  }
}

// Hands the picture on upright: stored rows of another orientation are turned first.
bool useUpright(DecodedPicture picture, Orientation orientation,
                const std::function<bool(const DecodedPicture&)>& use) {
  if (orientation == Orientation::UPRIGHT) return use(picture);
  // The turn works on the stored sides, so width and height are swapped only afterwards: 640 x 480
  // is handed on as 480 x 640. pixelSize needs no change because the product is the same.
  // `upright` owns the turned pixels and lives just until `use` returns.
  const std::unique_ptr<std::uint8_t[]> upright = uprightPixels(
      picture.pixels, picture.width, picture.height, picture.bytesPerPixel, orientation);
  if (swapsSides(orientation)) std::swap(picture.width, picture.height);
  picture.pixels = upright.get();
  return use(picture);
}

// A 16-bit PGM or PPM, read without DevIL, as a picture of 8-bit gray or 24-bit RGB.
bool useSixteenBitPnm(const Pnm16Picture& pnm,
                      const std::function<bool(const DecodedPicture&)>& use) {
  DecodedPicture picture;
  picture.width = pnm.width;
  picture.height = pnm.height;
  // The samples are already one byte each here, so the channel count is also the number of bytes a
  // pixel.
  picture.bytesPerPixel = std::uint8_t(pnm.channels);
  picture.bitsPerPixel = std::uint8_t(pnm.channels == 3 ? 24 : 8);
  picture.pixels = pnm.samples.get();
  picture.pixelSize = std::size_t(pnm.width) * pnm.height * pnm.channels;
  // Lives on the stack, so the picture's palette is valid only while `use` runs.
  std::uint8_t ramp[256 * 3];
  if (pnm.channels == 1) {
    copyPalette(ramp, 3, IL_PAL_NONE, 256, nullptr);
    picture.palette = ramp;
    picture.paletteSize = sizeof ramp;
  }
  return use(picture);
}

}  // namespace

// The stages run in a fixed order: announced size, 16-bit PNM, BMP header, DevIL, metadata,
// orientation. `bytes` may be changed on the way. The pixels and palette given to `use` are
// borrowed and die when this call ends, so `use` must copy what it wants to keep; its result
// becomes the result of the call.
bool decodeImageBytes(std::vector<std::uint8_t>& bytes, const char* name,
                      const std::function<bool(const DecodedPicture&)>& use) {
  // A header that announces more than the tool can take is refused before the decoder
  // allocates anything for it.
  std::uint64_t announcedWidth = 0, announcedHeight = 0;
  if (announcedImageSize(bytes.data(), bytes.size(), hasTgaExtension(name), announcedWidth,
                         announcedHeight) &&
      !imageSizeWithinLimits(announcedWidth, announcedHeight)) {
    return failWith(STATUS_BAD_FORMAT,
                    "checking the size: " + imageSizeLimitText(announcedWidth, announcedHeight));
  }
  Pnm16Picture pnm;
  // Only NOT_PNM16 goes on to DevIL; the other two results end the call here.
  switch (readPnm16(bytes.data(), bytes.size(), pnm)) {
    case Pnm16Result::DECODED: return useSixteenBitPnm(pnm, use);
    case Pnm16Result::DAMAGED: return false;
    case Pnm16Result::NOT_PNM16: break;
  }
  rewriteBmpWithBasicHeader(bytes);
  // Tested after the header rewrite, so it judges the bytes that DevIL really gets. DevIL takes
  // the length as an ILuint, and a larger one would be cut by the casts below.
  if (bytes.empty() || bytes.size() > std::numeric_limits<ILuint>::max()) {
    return failWith(STATUS_BAD_FORMAT, "decoding: the file is empty or too large");
  }

  // Must live until the function returns, since `use` reads pixels that this DevIL image owns.
  BoundDevilImage devilImage;
  // Set before the load, so that DevIL delivers the top row first whatever order the file stores.
  ilEnable(IL_ORIGIN_SET);
  ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
  // The decoder is chosen by the name's extension, else by the content.
  ILenum fileType = name != nullptr ? ilTypeFromExt(name) : IL_TYPE_UNKNOWN;
  if (fileType == IL_TYPE_UNKNOWN) fileType = ilDetermineTypeL(bytes.data(), ILuint(bytes.size()));
  if (fileType == IL_TYPE_UNKNOWN) {
    return failWith(STATUS_BAD_FORMAT, "decoding: the file's format is not recognised");
  }
  if (!ilLoadL(fileType, bytes.data(), ILuint(bytes.size()))) {
    const ILenum error = takeDevilError();
    // Only trouble with reading counts as a read error; anything else DevIL reports is blamed on
    // the file's content.
    return failWith(error == IL_COULD_NOT_OPEN_FILE || error == IL_FILE_READ_ERROR
                        ? STATUS_READ_ERROR
                        : STATUS_BAD_FORMAT,
                    std::string("decoding: ") + devilErrorText(error));
  }
  // 16-bit samples keep their high byte; gray with alpha becomes RGBA, which keeps both.
  const ILint sampleType = ilGetInteger(IL_IMAGE_TYPE);
  ILint format = ilGetInteger(IL_IMAGE_FORMAT);
  // Gray with alpha has two channels, which fit neither the palette branch nor the RGB branch
  // below.
  const bool grayAlpha = format == IL_LUMINANCE_ALPHA;
  if (grayAlpha) format = IL_RGBA;
  // One conversion handles both matters: 16-bit gray with alpha goes straight to 8-bit RGBA, and
  // 16-bit RGB to 24 bits.
  if (sampleType == IL_UNSIGNED_SHORT || (sampleType == IL_UNSIGNED_BYTE && grayAlpha)) {
    if (!ilConvertImage(ILenum(format), IL_UNSIGNED_BYTE)) {
      takeDevilError();
      return failWith(STATUS_BAD_FORMAT, "decoding: the samples could not be made 8-bit");
    }
  } else if (sampleType != IL_UNSIGNED_BYTE) {
    return failWith(STATUS_BAD_FORMAT,
                    "decoding: samples that are neither 8- nor 16-bit integers");
  }
  // Asked only after the conversion, which changes the depth: a 48-bit picture reports 24 bits by
  // now.
  const ILint newWidth = ilGetInteger(IL_IMAGE_WIDTH);
  const ILint newHeight = ilGetInteger(IL_IMAGE_HEIGHT);
  const ILint bits = ilGetInteger(IL_IMAGE_BITS_PER_PIXEL);
  const ILint bytesEach = bits < 8 ? 1 : bits / 8;
  if (newWidth <= 0 || newHeight <= 0) {
    return failWith(STATUS_BAD_FORMAT, "decoding: a picture of no pixels");
  }
  // Checked again on the decoded size, because the first check applies only when a size could be
  // read from the header.
  if (!imageSizeWithinLimits(newWidth, newHeight)) {
    return failWith(STATUS_BAD_FORMAT,
                    "checking the size: " + imageSizeLimitText(newWidth, newHeight));
  }
  if (bytesEach != 1 && bytesEach != 3 && bytesEach != 4) {
    return failWith(STATUS_BAD_FORMAT,
                    "decoding: " + std::to_string(bits) + " bits a pixel are not supported");
  }

  DecodedPicture picture;
  picture.width = static_cast<std::uint32_t>(newWidth);
  picture.height = static_cast<std::uint32_t>(newHeight);
  picture.bytesPerPixel = static_cast<std::uint8_t>(bytesEach);
  picture.pixelSize = std::size_t(newWidth) * std::size_t(newHeight) * std::size_t(bytesEach);
  // Declared outside the branch that fills it, because the picture points to it until `use` has
  // returned.
  std::unique_ptr<std::uint8_t[]> palette;

  if (bytesEach == 3 || bytesEach == 4) {
    // Settles the channel order, as DevIL may hold the pixels as BGR or BGRA. It has to precede
    // ilGetData, since a conversion can replace the pixel data.
    if (!ilConvertImage(bytesEach == 3 ? IL_RGB : IL_RGBA, IL_UNSIGNED_BYTE)) {
      takeDevilError();
      return failWith(STATUS_BAD_FORMAT, "decoding: the pixels could not be made RGB");
    }
    picture.bitsPerPixel = bytesEach == 3 ? 24 : 32;
  } else {
    const ILint type = ilGetInteger(IL_PALETTE_TYPE);
    const ILint colours = type == IL_PAL_NONE ? 256 : ilGetInteger(IL_PALETTE_NUM_COLS);
    // The palette is rounded up to a power of two, as the picture describes it by a bit count: 200
    // colours give 256 entries and 8 bits, 16 give 4 bits, and a single colour gives one entry and
    // 0 bits. 257 colours would need 9 bits and are refused.
    std::uint32_t entries = 1;
    std::uint8_t paletteBits = 0;
    while (entries < std::uint32_t(std::max(colours, 1))) entries <<= 1, ++paletteBits;
    if (paletteBits > 8) {
      return failWith(STATUS_BAD_FORMAT, "decoding: a palette of more than 256 colours");
    }
    picture.bitsPerPixel = paletteBits;
    picture.paletteHasAlpha = type == IL_PAL_RGBA32 || type == IL_PAL_BGRA32;
    const std::uint32_t entrySize = picture.paletteHasAlpha ? 4 : 3;
    picture.paletteSize = std::size_t(entries) * entrySize;
    // Cleared, so that the entries added by the rounding are black, and transparent where the
    // palette has alpha.
    palette.reset(new std::uint8_t[picture.paletteSize]());
    copyPalette(palette.get(), entrySize, type, colours, ilGetPalette());
    picture.palette = palette.get();
  }

  picture.pixels = ilGetData();
  if (picture.pixels == nullptr) {
    takeDevilError();
    return failWith(STATUS_BAD_FORMAT, "decoding: the decoder gave no pixels");
  }
  // Given the sides as stored, before useUpright may swap them.
  const PhotoMetadata metadata =
      readPhotoMetadata(bytes.data(), bytes.size(), picture.width, picture.height);
  picture.camera = metadata.camera;
  return useUpright(picture, metadata.orientation, use);
}

bool decodeImageFile(const char* path, const std::function<bool(const DecodedPicture&)>& use) {
  const int fd = openImageFile(path);
  if (fd < 0) return false;
  std::vector<std::uint8_t> bytes;
  // The whole file is in memory after this, so the descriptor can be closed before decoding
  // starts.
  const bool read = readImageBytes(fd, bytes);
  ::close(fd);
  // Also reached when `use` itself returns false, so the file is named in the detail for that
  // failure too.
  if (!read || !decodeImageBytes(bytes, path, use)) {
    nameFileInStatusDetail(path);
    return false;
  }
  return true;
}

// Decodes in this process and copies the borrowed picture into buffers of its own. Both copies are
// made before any member changes, so a file that cannot be decoded leaves the image and `camera`
// as they were. `camera` may be null.
bool Image::loadImageInProcess(const char* path, PhotoCamera* camera) {
  return decodeImageFile(path, [this, camera](const DecodedPicture& picture) {
    std::unique_ptr<std::uint8_t[]> newPixels = newPixelBuffer(picture.pixelSize);
    std::memcpy(newPixels.get(), picture.pixels, picture.pixelSize);
    std::unique_ptr<std::uint8_t[]> newPalette;
    if (picture.palette != nullptr) {
      newPalette.reset(new std::uint8_t[picture.paletteSize]);
      std::memcpy(newPalette.get(), picture.palette, picture.paletteSize);
    }
    // Only now is the old content given up.
    width = picture.width;
    height = picture.height;
    bitsPerPixel = picture.bitsPerPixel;
    bytesPerPixel = picture.bytesPerPixel;
    pixels = std::move(newPixels);
    // Comes after the sides, the pixel size and the buffer, all of which it reads.
    rebuildRows();
    paletteHasAlpha = picture.paletteHasAlpha;
    palette = std::move(newPalette);
    if (camera != nullptr) *camera = picture.camera;
    return true;
  });
}

bool Image::saveImage(const char* path) const {
  ILenum format;
  switch (bytesPerPixel) {
    case 1: format = IL_COLOUR_INDEX; break;
    case 3: format = IL_RGB; break;
    case 4: format = IL_RGBA; break;
    default: setStatus(STATUS_BAD_FORMAT); return false;
  }
  if (pixels == nullptr || path == nullptr) {
    setStatus(STATUS_INVALID_OPERATION);
    return false;
  }
  // The old file is replaced only by a complete new one. DevIL chooses the format by the
  // extension of the name it is given, which the temporary files keep.
  AtomicFileWriter file;
  // Never committed: it serves only for its temporary name and as a place for encoders that open
  // the file themselves.
  AtomicFileWriter scratch;
  if (!file.open(path) || !scratch.open(path)) {
    setStatus(STATUS_WRITE_ERROR);
    return false;
  }
  BoundDevilImage devilImage;
  ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
  ilEnable(IL_ORIGIN_SET);
  if (!ilTexImage(width, height, 1, bytesPerPixel, format, IL_UNSIGNED_BYTE, pixels.get())) {
    takeDevilError();
    setStatus(STATUS_INVALID_OPERATION);
    return false;
  }
  // ilTexImage marks the new image as lower-left whatever the origin setting says; row 0 of
  // this image is the top row, so say so, or the file would come out upside down.
  ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);

  if (bytesPerPixel == 1) {
    const std::uint32_t entrySize = paletteEntrySize();
    std::uint32_t entries = paletteEntries();
    // A stray index beyond the palette must not make the encoder read past it: such pixels
    // get black entries, as they show everywhere else.
    const std::uint8_t largest = *std::max_element(pixels.get(), pixels.get() + pixelBytes());
    // In a 2-bit image with a pixel of value 10, 10 >= 4 makes the table 256 entries long; the
    // first four come from the palette and the rest stay zero.
    if (largest >= entries) entries = 256;
    std::vector<std::uint8_t> padded(std::size_t(entries) * entrySize, 0);
    std::memcpy(padded.data(), palette.get(), std::size_t(paletteEntries()) * entrySize);
    ilRegisterPal(padded.data(), static_cast<ILuint>(padded.size()),
                  paletteHasAlpha ? IL_PAL_RGBA32 : IL_PAL_RGB24);
    ilEnable(IL_CONV_PAL);
  }

  // The encoder writes into memory; the few writers that open the file by name themselves
  // write the scratch file, which is then read back. Either way the bytes reach the disk
  // through one writer, whose failure at any byte leaves the old file as it was.
  ilEnable(IL_FILE_OVERWRITE);
  MemoryFile encoded;
  bool saved;
  {
    // The block ends the capture right after the encoder, so the normal file hooks are back before
    // the scratch file is read.
    const CapturedWrites capture(encoded);
    saved = ilSaveImage(scratch.temporaryPath().c_str());
  }
  if (!saved) takeDevilError();
  // `opened` tells the two kinds of encoder apart: when the open hook never ran, the data is in
  // the scratch file and `encoded` is still empty.
  if (saved && !encoded.opened) {
    saved = scratch.closeForExternalWriter() &&
            readWholeFile(scratch.temporaryPath(), encoded.bytes);
  }
  // The tests run from left to right, so commit, which replaces the old file, is reached only with
  // everything encoded and written.
  if (!saved || !file.write(encoded.bytes.data(), encoded.bytes.size()) || !file.commit()) {
    setStatus(STATUS_WRITE_ERROR);
    return false;
  }
  return true;
}

// Alpha is dropped, not blended, both from RGBA pixels and from palette entries. An image without
// pixels or already at 24 bits is left as it is.
void Image::convertToRgb24() {
  if (bitsPerPixel == 24 || pixels == nullptr) return;
  const std::size_t count = std::size_t(width) * height;
  std::unique_ptr<std::uint8_t[]> rgb(new std::uint8_t[count * 3]);
  const std::uint8_t* in = pixels.get();
  std::uint8_t* out = rgb.get();
  if (bytesPerPixel == 4) {
    for (std::size_t i = 0; i < count; ++i, in += 4, out += 3) {
      out[0] = in[0], out[1] = in[1], out[2] = in[2];
    }
  } else if (bytesPerPixel == 1) {
    // Index bytes beyond the palette show as black rather than reading past it.
    const std::uint32_t entrySize = paletteEntrySize();
    const std::uint32_t entries = paletteEntries();
    // Has a cleared entry for each value a byte can take, so the pixel loop needs no range test.
    std::uint8_t lookup[256][3] = {};
    for (std::uint32_t i = 0; i < entries && i < 256; ++i) {
      std::memcpy(lookup[i], palette.get() + i * entrySize, 3);
    }
    for (std::size_t i = 0; i < count; ++i, out += 3) std::memcpy(out, lookup[in[i]], 3);
  } else {
    return;
  }
  // The new pixel size must be in place before rebuildRows computes the stride; the old row
  // pointers refer to the buffer just freed.
  pixels = std::move(rgb);
  bitsPerPixel = 24;
  bytesPerPixel = 3;
  rebuildRows();
  paletteHasAlpha = false;
  palette.reset();
}

// Writes into the buffer the image already has, one byte a pixel, so the image must have its size
// and pixels beforehand, and `values` must hold width x height floats.
bool Image::setFromFloats(const float* values, float high, float low) {
  if (high < low || values == nullptr) {
    setStatus(STATUS_INVALID_ARGUMENT);
    return false;
  }
  const std::size_t count = std::size_t(width) * height;
  // Two zero limits ask for the range to be found. The search starts from 0, so the range always
  // contains 0: values from 5 to 10 are scaled from 0 to 10.
  if (high == 0.0f && low == 0.0f) {
    for (std::size_t i = 0; i < count; ++i) {
      if (values[i] < low) {
        low = values[i];
      } else if (values[i] > high) {
        high = values[i];
      }
    }
  }
  std::uint8_t* out = pixels.get();
  // A flat range would divide by zero below; it becomes all black.
  if (high == low) {
    std::memset(out, 0, count);
  } else {
    const float scale = 1.0f / (high - low);
    for (std::size_t i = 0; i < count; ++i) {
      // With limits 0 and 10, a value of 5 gives 127.5 and is stored as 127.
      double level = std::floor(double(values[i] - low) * scale * 255.0);
      // Written as a negation so that NaN fails it too. The bound lies below 2^63, which keeps the
      // cast to a 64-bit integer defined. Values outside given limits are not clamped: with limits
      // 0 and 1, a value of 2 gives 510, stored as 254.
      if (!(std::fabs(level) < 9.0e18)) level = 0.0;  // NaN or beyond any integer
      // Truncated to 8 bits, as the byte store of an integer does.
      out[i] = static_cast<std::uint8_t>(static_cast<std::int64_t>(level) & 0xFF);
    }
  }
  bitsPerPixel = 8;
  bytesPerPixel = 1;
  // Needs the depth of 8 set above; it replaces any earlier palette with 256 gray levels.
  setGrayRamp();
  return true;
}

namespace {

// The image as a complete file of `type` in memory, its rows top first; `format` is the
// image's own layout (RGB or RGBA) as DevIL names it.
bool encodeInMemory(const Image& image, ILenum format, ILenum type,
                    std::vector<std::uint8_t>& bytes) {
  BoundDevilImage devilImage;
  ilOriginFunc(IL_ORIGIN_UPPER_LEFT);
  ilEnable(IL_ORIGIN_SET);
  if (!ilTexImage(image.width, image.height, 1, image.bytesPerPixel, format, IL_UNSIGNED_BYTE,
                  image.pixels.get())) {
    takeDevilError();
    setStatus(STATUS_WRITE_ERROR);
    return false;
  }
  // Needed after ilTexImage for the same reason as in saveImage: without it the encoded rows would
  // come out bottom first.
  ilRegisterOrigin(IL_ORIGIN_UPPER_LEFT);
  // A dry run gives the size the encoder needs; the second run writes into a buffer of it.
  const ILuint needed = ilSaveL(type, nullptr, 0);
  if (needed == 0) {
    takeDevilError();
    setStatus(STATUS_WRITE_ERROR);
    return false;
  }
  bytes.assign(needed, 0);
  const ILuint written = ilSaveL(type, bytes.data(), needed);
  // takeDevilError stands first so that pending errors are drained in any case. More bytes than
  // the buffer holds cannot be a complete file, so that counts as a failure, and the caller gets
  // an empty vector.
  if (takeDevilError() != IL_NO_ERROR || written == 0 || written > needed) {
    bytes.clear();
    setStatus(STATUS_WRITE_ERROR);
    return false;
  }
  // The second run may need fewer bytes than the first announced; the unused tail is cut off.
  bytes.resize(written);
  return true;
}

}  // namespace

// Accepts 24-bit images only, so others must go through convertToRgb24 first. This one uses the
// encoder in jpeg_encoder.h and needs no DevIL image.
bool encodeJpeg(const Image& image, std::vector<std::uint8_t>& jpeg) {
  if (image.bitsPerPixel != 24 || image.pixels == nullptr) {
    setStatus(STATUS_BAD_FORMAT);
    return false;
  }
  if (!encodeRgbJpeg(image.pixels.get(), image.width, image.height, jpeg)) {
    setStatus(STATUS_WRITE_ERROR);
    return false;
  }
  return true;
}

// Takes the same input as encodeJpeg but goes through DevIL and the two runs of encodeInMemory.
bool encodeJpegWithDevil(const Image& image, std::vector<std::uint8_t>& jpeg) {
  if (image.bitsPerPixel != 24 || image.pixels == nullptr) {
    setStatus(STATUS_BAD_FORMAT);
    return false;
  }
  return encodeInMemory(image, IL_RGB, IL_JPG, jpeg);
}

// 32-bit images keep their alpha. Palette images are refused rather than converted.
bool encodePng(const Image& image, std::vector<std::uint8_t>& png) {
  if ((image.bitsPerPixel != 24 && image.bitsPerPixel != 32) || image.pixels == nullptr) {
    setStatus(STATUS_BAD_FORMAT);
    return false;
  }
  return encodeInMemory(image, image.bitsPerPixel == 32 ? IL_RGBA : IL_RGB, IL_PNG, png);
}

}  // namespace vorn
