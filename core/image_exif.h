// What a photograph's metadata (EXIF) says about how to show it and about the camera that took
// it: the orientation of the stored pixels and the focal length.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/image_orientation.h"

namespace vorn {

// The camera's focal length as the photograph's metadata gives it, for the picture as loaded
// (upright, at its own size).
//
// focal35mm:   the 35 mm equivalent focal length in millimetres: the metadata's own
//              FocalLengthIn35mmFilm, or else worked out from the focal length and the focal
//              plane resolution.
// focalPixels: the same focal length in pixels of the loaded picture, the distance from the
//              centre of projection to the image plane that camera calibration uses (divide by
//              half the image height for the units of half a height).
// known:       both values are set (positive and finite); when false both are 0.
//
// The 35 mm equivalent is converted with the diagonal: a 36 x 24 mm frame's diagonal
// (FULL_FRAME_DIAGONAL_MM) stands for the picture's diagonal in pixels. The focal length in
// millimetres with the focal plane resolution (pixels per inch, centimetre or millimetre of the
// sensor, for a picture of PixelXDimension x PixelYDimension when those are given) gives pixels
// directly, scaled to the loaded picture's size.
struct PhotoCamera {
  double focal35mm = 0.0;
  double focalPixels = 0.0;
  bool known = false;
};

// The diagonal of a 36 x 24 mm frame.
constexpr double FULL_FRAME_DIAGONAL_MM = 43.266615305567875;

// A 35 mm equivalent focal length (mm) in pixels of a picture of the given size; 0 for a zero
// size or a focal length that is not positive.
double focalLengthPixels(double focal35mm, std::uint32_t width, std::uint32_t height);

struct PhotoMetadata {
  Orientation orientation = Orientation::UPRIGHT;
  PhotoCamera camera;
};

// Reads the metadata of a JPEG file's bytes (anything else has none: upright, camera unknown)
// for a stored picture of the given size. Damaged or absent metadata gives the defaults.
PhotoMetadata readPhotoMetadata(const std::uint8_t* bytes, std::size_t size,
                                std::uint32_t storedWidth, std::uint32_t storedHeight);

}  // namespace vorn
