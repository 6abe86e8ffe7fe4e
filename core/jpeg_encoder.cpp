// libjpeg compression into a growing buffer, with an error manager that returns from the
// encoder instead of ending the process.
#include "core/jpeg_encoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h needs FILE declared first
#include <new>
#include <stdexcept>

#include <jerror.h>
#include <jpeglib.h>

namespace vorn {

namespace {

// The first buffer of an encoding: two bits a pixel, about what quality 99 gives for a
// texture's content, and at least MIN_OUTPUT_BYTES; it doubles when full.
constexpr std::size_t MIN_OUTPUT_BYTES = std::size_t(1) << 14;
constexpr std::size_t PIXELS_PER_FIRST_OUTPUT_BYTE = 4;

// A libjpeg error jumps back to the encoding call instead of the default exit().
struct JumpingErrors {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is one to this
  std::jmp_buf jump;
};

[[noreturn]] void jumpOnError(j_common_ptr codec) {
  std::longjmp(reinterpret_cast<JumpingErrors*>(codec->err)->jump, 1);
}

// Warnings and traces are not printed: a failure is reported by the caller.
void keepMessage(j_common_ptr) {}

// The encoder's output, written straight into a vector.
struct VectorDestination {
  jpeg_destination_mgr manager;  // first, as above
  std::vector<std::uint8_t>* bytes;
  std::size_t firstSize;
};

VectorDestination& destinationOf(j_compress_ptr codec) {
  return *reinterpret_cast<VectorDestination*>(codec->dest);
}

// Resizes the output to `size` bytes and hands the encoder the part from `used` on; a failed
// allocation is the encoder's error (raised outside the handler, which a jump must not leave).
void giveRoom(j_compress_ptr codec, std::size_t used, std::size_t size) {
  VectorDestination& destination = destinationOf(codec);
  bool allocated = true;
  try {
    destination.bytes->resize(size);
  } catch (const std::bad_alloc&) {
    allocated = false;
  } catch (const std::length_error&) {
    allocated = false;
  }
  if (!allocated) ERREXIT1(codec, JERR_OUT_OF_MEMORY, 0);
  destination.manager.next_output_byte = destination.bytes->data() + used;
  destination.manager.free_in_buffer = size - used;
}

void startOutput(j_compress_ptr codec) { giveRoom(codec, 0, destinationOf(codec).firstSize); }

// Called when the whole buffer is full (libjpeg's rule: free_in_buffer is then not looked at).
boolean growOutput(j_compress_ptr codec) {
  const std::size_t used = destinationOf(codec).bytes->size();
  giveRoom(codec, used, used * 2);
  return TRUE;
}

void endOutput(j_compress_ptr codec) {
  VectorDestination& destination = destinationOf(codec);
  destination.bytes->resize(destination.bytes->size() - destination.manager.free_in_buffer);
}

// One encoding: the compressor, released on every path (a compressor never created is
// all zeros, which jpeg_destroy_compress leaves alone).
struct Compression {
  Compression() = default;
  Compression(const Compression&) = delete;
  Compression& operator=(const Compression&) = delete;
  ~Compression() { jpeg_destroy_compress(&codec); }

  jpeg_compress_struct codec{};
  JumpingErrors errors{};
  VectorDestination destination{};
};

// The libjpeg calls. Nothing here has a destructor that a jump back to the setjmp would skip.
bool compress(Compression& run, const std::uint8_t* pixels, std::uint32_t width,
              std::uint32_t height) {
  jpeg_compress_struct& codec = run.codec;
  codec.err = jpeg_std_error(&run.errors.manager);
  run.errors.manager.error_exit = jumpOnError;
  run.errors.manager.output_message = keepMessage;
  if (setjmp(run.errors.jump) != 0) return false;
  jpeg_create_compress(&codec);
  run.destination.manager.init_destination = startOutput;
  run.destination.manager.empty_output_buffer = growOutput;
  run.destination.manager.term_destination = endOutput;
  codec.dest = &run.destination.manager;

  codec.image_width = width;
  codec.image_height = height;
  codec.input_components = 3;
  codec.in_color_space = JCS_RGB;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, JPEG_QUALITY, TRUE);
  jpeg_start_compress(&codec, TRUE);
  const std::size_t stride = std::size_t(width) * 3;
  while (codec.next_scanline < codec.image_height) {
    // libjpeg reads the rows it is given and never writes them.
    JSAMPROW row = const_cast<JSAMPLE*>(pixels + std::size_t(codec.next_scanline) * stride);
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  return true;
}

}  // namespace

bool encodeRgbJpeg(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                   std::vector<std::uint8_t>& jpeg) {
  jpeg.clear();
  if (pixels == nullptr || width == 0 || height == 0) return false;
  Compression run;
  run.destination.bytes = &jpeg;
  run.destination.firstSize =
      std::max(MIN_OUTPUT_BYTES, std::size_t(width) * height / PIXELS_PER_FIRST_OUTPUT_BYTE);
  if (!compress(run, pixels, width, height)) {
    jpeg.clear();
    return false;
  }
  // The bytes are held as long as the file they go to is written: no room beyond them.
  jpeg.shrink_to_fit();
  return true;
}

}  // namespace vorn
