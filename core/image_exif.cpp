// Photograph metadata through libexif.
#include "core/image_exif.h"

#include <libexif/exif-data.h>

#include <cmath>
#include <memory>

namespace vorn {

namespace {

// Largest focal lengths taken as real: beyond these a value is damage, not a lens.
constexpr double MAX_FOCAL_35MM = 100000.0;
constexpr double MAX_FOCAL_PIXELS = 1.0e8;

// Millimetres of the focal plane resolution units (2 inch, 3 cm, and the 4 mm and 5 um that
// some cameras write); 0 for none or an unknown unit.
double unitMillimetres(int unit) {
  switch (unit) {
    case 2: return 25.4;
    case 3: return 10.0;
    case 4: return 1.0;
    case 5: return 0.001;
    default: return 0.0;
  }
}

struct ExifDataFree {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};

class Metadata {
 public:
  explicit Metadata(ExifData* data) : data_(data), order_(exif_data_get_byte_order(data)) {}

  // The first value of an integer entry, or `missing`.
  long integer(ExifIfd ifd, ExifTag tag, long missing) const {
    const ExifEntry* entry = find(ifd, tag);
    if (entry == nullptr) return missing;
    switch (entry->format) {
      case EXIF_FORMAT_SHORT:
        return entry->size >= 2 ? long(exif_get_short(entry->data, order_)) : missing;
      case EXIF_FORMAT_LONG:
        return entry->size >= 4 ? long(exif_get_long(entry->data, order_)) : missing;
      default: return missing;
    }
  }

  // The first value of a rational entry; 0 when absent or undefined.
  double rational(ExifIfd ifd, ExifTag tag) const {
    const ExifEntry* entry = find(ifd, tag);
    if (entry == nullptr || entry->format != EXIF_FORMAT_RATIONAL || entry->size < 8) return 0;
    const ExifRational value = exif_get_rational(entry->data, order_);
    return value.denominator == 0 ? 0.0 : double(value.numerator) / value.denominator;
  }

 private:
  const ExifEntry* find(ExifIfd ifd, ExifTag tag) const {
    const ExifEntry* entry = exif_content_get_entry(data_->ifd[ifd], tag);
    return entry != nullptr && entry->components >= 1 && entry->data != nullptr ? entry : nullptr;
  }

  ExifData* data_;
  ExifByteOrder order_;
};

bool usable(double value, double largest) {
  return std::isfinite(value) && value > 0.0 && value <= largest;
}

// The focal length in pixels from the focal length in millimetres and the focal plane
// resolution along one side: pixels per unit of the sensor, for a picture `described` pixels
// long on that side (0: the stored picture's), scaled to the stored picture's `stored`.
double focalPixelsAlong(double focalMm, double resolution, double unitMm, long described,
                        std::uint32_t stored) {
  if (!(focalMm > 0) || !(resolution > 0) || !(unitMm > 0)) return 0.0;
  const double scale = described > 0 ? double(stored) / double(described) : 1.0;
  return focalMm * resolution / unitMm * scale;
}

}  // namespace

double focalLengthPixels(double focal35mm, std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || !(focal35mm > 0)) return 0.0;
  return focal35mm * std::hypot(double(width), double(height)) / FULL_FRAME_DIAGONAL_MM;
}

PhotoMetadata readPhotoMetadata(const std::uint8_t* bytes, std::size_t size,
                                std::uint32_t storedWidth, std::uint32_t storedHeight) {
  PhotoMetadata result;
  // Only a JPEG's metadata is read; libexif finds its block among the JPEG markers.
  if (bytes == nullptr || size < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 || storedWidth == 0 ||
      storedHeight == 0 || size > 0xFFFFFFFFu) {
    return result;
  }
  std::unique_ptr<ExifData, ExifDataFree> data(exif_data_new());
  if (data == nullptr) return result;
  // Read what is there; nothing is added or mended.
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(data.get(), bytes, static_cast<unsigned int>(size));
  const Metadata metadata(data.get());

  result.orientation =
      orientationFromValue(int(metadata.integer(EXIF_IFD_0, EXIF_TAG_ORIENTATION, 1)));

  const double focal35 =
      double(metadata.integer(EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH_IN_35MM_FILM, 0));
  PhotoCamera& camera = result.camera;
  if (usable(focal35, MAX_FOCAL_35MM)) {
    camera.focal35mm = focal35;
    camera.focalPixels = focalLengthPixels(focal35, storedWidth, storedHeight);
  } else {
    const double focalMm = metadata.rational(EXIF_IFD_EXIF, EXIF_TAG_FOCAL_LENGTH);
    const double unitMm = unitMillimetres(
        int(metadata.integer(EXIF_IFD_EXIF, EXIF_TAG_FOCAL_PLANE_RESOLUTION_UNIT, 2)));
    const double alongX = focalPixelsAlong(
        focalMm, metadata.rational(EXIF_IFD_EXIF, EXIF_TAG_FOCAL_PLANE_X_RESOLUTION), unitMm,
        metadata.integer(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, 0), storedWidth);
    const double alongY = focalPixelsAlong(
        focalMm, metadata.rational(EXIF_IFD_EXIF, EXIF_TAG_FOCAL_PLANE_Y_RESOLUTION), unitMm,
        metadata.integer(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, 0), storedHeight);
    // Square pixels give the same along both sides; otherwise their mean.
    camera.focalPixels = alongX > 0 && alongY > 0 ? (alongX + alongY) / 2 : alongX + alongY;
    const double diagonal = std::hypot(double(storedWidth), double(storedHeight));
    camera.focal35mm = camera.focalPixels * FULL_FRAME_DIAGONAL_MM / diagonal;
  }
  camera.known = usable(camera.focalPixels, MAX_FOCAL_PIXELS) &&
                 usable(camera.focal35mm, MAX_FOCAL_35MM);
  if (!camera.known) camera = PhotoCamera{};
  return result;
}

}  // namespace vorn
