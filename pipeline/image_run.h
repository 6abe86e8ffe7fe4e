// What the stages of one image's detection share: the settings of the run, the image's number
// for the captions and the progress of the whole run.
#pragma once

#include <cstdint>
#include <string>

#include "core/image_exif.h"
#include "core/settings.h"

namespace vorn {

// Progress of a run: one step after each stage, reported as done / total x 100.
class RunProgress {
 public:
  explicit RunProgress(std::uint32_t total) : total_(total) {}
  void step();

 private:
  std::uint32_t total_;
  std::uint32_t done_ = 0;
};

// The number of halvings of the working image that the computing speed asks for (0 to 2).
std::int32_t halvings(const Settings& settings);
// The working image's size over the photograph's: 2^-halvings.
double workingScale(const Settings& settings);
// Progress steps of one image's detection: one per halving and ten more.
std::uint32_t detectionSteps(const Settings& settings);

struct ImageRun {
  const Settings& settings;  // taken once at the start of the run
  int number;                // 1-based, the "%d" of "Image %d"
  RunProgress& progress;
  // What the photograph's metadata says of its camera; null when nothing is known.
  const PhotoCamera* camera = nullptr;

  // The caption of a picture of this image: `format` holds the image number's "%d" and may
  // end with "%s" for `suffix`.
  std::string caption(const char* format, const char* suffix = "") const;
  // " - Zoom 50%", " - Zoom 25%" or nothing, by the computing speed.
  const char* zoom() const;
};

}  // namespace vorn
