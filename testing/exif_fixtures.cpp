// EXIF blocks for test photographs.
#include "testing/exif_fixtures.h"

#include <libexif/exif-data.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace vorn::testing {

namespace {

// A new entry of one value in the given folder of the block.
ExifEntry* addEntry(ExifData* data, ExifIfd ifd, ExifTag tag, ExifFormat format) {
  // The entry takes its own reference on the allocator, and the folder takes one on the entry, so
  // both references held here can be dropped at the end while the returned pointer stays valid for
  // as long as the block lives.
  ExifMem* memory = exif_mem_new_default();
  ExifEntry* entry = exif_entry_new_mem(memory);
  entry->tag = tag;
  entry->format = format;
  entry->components = 1;
  entry->size = exif_format_get_size(format);
  // The bytes come from the allocator the entry was created with, since the entry releases its
  // data through that same one. They are left for the caller to fill.
  entry->data = static_cast<unsigned char*>(exif_mem_alloc(memory, entry->size));
  exif_content_add_entry(data->ifd[ifd], entry);
  exif_mem_unref(memory);
  exif_entry_unref(entry);  // the folder holds it now
  return entry;
}

void addShort(ExifData* data, ExifIfd ifd, ExifTag tag, int value) {
  ExifEntry* entry = addEntry(data, ifd, tag, EXIF_FORMAT_SHORT);
  // The bytes are laid out in the block's current byte order, so that order has to be set before
  // the first entry is added.
  exif_set_short(entry->data, exif_data_get_byte_order(data), ExifShort(value));
}

void addLong(ExifData* data, ExifIfd ifd, ExifTag tag, std::uint32_t value) {
  ExifEntry* entry = addEntry(data, ifd, tag, EXIF_FORMAT_LONG);
  exif_set_long(entry->data, exif_data_get_byte_order(data), value);
}

void addRational(ExifData* data, ExifIfd ifd, ExifTag tag, double value) {
  ExifEntry* entry = addEntry(data, ifd, tag, EXIF_FORMAT_RATIONAL);
  // Three decimals survive: 4.25 is stored as 4250/1000, and finer digits are rounded away.
  const ExifRational rational{ExifLong(std::lround(value * 1000)), 1000};
  exif_set_rational(entry->data, exif_data_get_byte_order(data), rational);
}

}  // namespace

std::string exifSegment(const ExifFields& f) {
  ExifData* data = exif_data_new();
  // This option lets libexif add, correct or remove entries to suit the specification; without it
  // the block keeps to the requested fields.
  exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_set_byte_order(data, EXIF_BYTE_ORDER_INTEL);
  if (f.orientation) addShort(data, EXIF_IFD_0, EXIF_TAG_ORIENTATION, f.orientation);
  if (f.focal35mm) addShort(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM, f.focal35mm);
  if (f.focalLengthMm > 0) {
    addRational(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH, f.focalLengthMm);
  }
  if (f.focalPlaneXResolution > 0) {
    addRational(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_PLANE_X_RESOLUTION, f.focalPlaneXResolution);
  }
  if (f.focalPlaneYResolution > 0) {
    addRational(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_PLANE_Y_RESOLUTION, f.focalPlaneYResolution);
  }
  if (f.focalPlaneUnit) {
    addShort(data, EXIF_IFD_EXIF, EXIF_TAG_FOCAL_PLANE_RESOLUTION_UNIT, f.focalPlaneUnit);
  }
  if (f.pixelXDimension) addLong(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, f.pixelXDimension);
  if (f.pixelYDimension) addLong(data, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, f.pixelYDimension);
  unsigned char* block = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data, &block, &size);
  exif_data_unref(data);
  std::string segment = "\xFF\xE1";
  // The JPEG segment length is big-endian even though the block is little-endian, and it counts
  // its own two bytes but not the marker. A block of 300 bytes gives 302, stored as 01 2E. Two
  // bytes limit the block to 65533 bytes.
  segment += char((size + 2) >> 8);
  segment += char((size + 2) & 0xFF);
  segment.append(reinterpret_cast<const char*>(block), size);
  std::free(block);
  return segment;
}

// The first two bytes are the start-of-image marker; the rest of the file follows the new segment
// unchanged. Input shorter than two bytes makes substr throw.
std::string withSegment(const std::string& jpeg, const std::string& segment) {
  return jpeg.substr(0, 2) + segment + jpeg.substr(2);
}

std::string jpegWithExif(const Image& image, const ExifFields& fields) {
  std::vector<std::uint8_t> jpeg;
  if (!encodeJpeg(image, jpeg)) return {};
  return withSegment(std::string(jpeg.begin(), jpeg.end()), exifSegment(fields));
}

}  // namespace vorn::testing
