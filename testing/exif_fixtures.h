// JPEG photographs with metadata written by the tests: a JPEG encoded by the image library with
// an EXIF block built by libexif inserted after its start marker.
#pragma once

#include <cstdint>
#include <string>

#include "core/image.h"

namespace vorn::testing {

// The metadata to write; a zero field is left out.
struct ExifFields {
  int orientation = 0;
  int focal35mm = 0;                   // FocalLengthIn35mmFilm, mm
  double focalLengthMm = 0.0;          // FocalLength
  double focalPlaneXResolution = 0.0;  // pixels per unit of the sensor
  double focalPlaneYResolution = 0.0;
  int focalPlaneUnit = 0;  // 2 inch, 3 centimetre
  std::uint32_t pixelXDimension = 0;
  std::uint32_t pixelYDimension = 0;
};

// The APP1 segment (marker, length, "Exif" block) holding the fields.
std::string exifSegment(const ExifFields& fields);

// The JPEG file bytes with `segment` inserted right after the start-of-image marker.
std::string withSegment(const std::string& jpeg, const std::string& segment);

// A 24-bit image encoded as JPEG (empty on failure) with the fields' EXIF block.
std::string jpegWithExif(const Image& image, const ExifFields& fields);

}  // namespace vorn::testing
