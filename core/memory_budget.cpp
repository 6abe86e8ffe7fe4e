// The memory need of a list of images against what the machine can give.
#include "core/memory_budget.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/image_list.h"
#include "core/image_limits.h"

namespace vorn {

namespace {

// Weighs the memory a set of images needs against an amount the caller supplies, using only
// dimensions read from the files and the image list. MemoryNeed gathers the bytes held and the
// largest pixel count, and fits compares its total with the amount and words the refusal. The two
// checks differ in what they gather: one counts every path, the other a single new file plus the
// decoded images of the list. availableMemory is not called by the checks, so a caller passes its
// result, or 0 to disable the comparison.
constexpr double BYTES_PER_GIGABYTE = 1024.0 * 1024.0 * 1024.0;

// Divides by 1024 three times and keeps one decimal: 11408506880 bytes are 10.625 and print as
// "10.6 GB".
std::string gigabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f GB", double(bytes) / BYTES_PER_GIGABYTE);
  return text;
}

}  // namespace

std::uint64_t availableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  for (std::string line; std::getline(meminfo, line);) {
    std::istringstream fields(line);
    std::string name;
    std::uint64_t kilobytes = 0;
    // The extraction fails on a line whose second field is no number, and the loop moves on. The
    // "kB" after the number is left unread; the kernel means 1024 bytes by it.
    if (fields >> name >> kilobytes && name == "MemAvailable:") return kilobytes * 1024;
  }
  struct sysinfo info {};
  // Reached when the file cannot be opened or has no such line.
  if (::sysinfo(&info) != 0) return 0;
  // Both counts are in units of mem_unit bytes. Widening first keeps the sum and product in 64
  // bits where unsigned long has 32.
  return (std::uint64_t(info.freeram) + info.bufferram) * info.mem_unit;
}

namespace {

// The memory of images held together, the largest of them processed.
struct MemoryNeed {
  // held is in bytes but largest is in pixels; total converts it.
  std::uint64_t held = 0, largest = 0;

  void hold(std::uint64_t pixels, std::uint64_t bytes) {
    held += bytes;
    largest = std::max(largest, pixels);
  }
  void holdFile(const std::string& path) {
    std::uint64_t width = 0, height = 0;
    if (announcedImageSize(path.c_str(), width, height)) {
      hold(width * height, width * height * HELD_BYTES_PER_PIXEL);
    }
  }
  // The largest image counts twice, as held and as processed: 48 and 12 million pixels give 60 * 4
  // + 48 * 10 = 720 million bytes.
  std::uint64_t total() const { return held + largest * PROCESSING_BYTES_PER_PIXEL; }
};

// True when the need fits; else false with the message "<what> need(s) about ...".
bool fits(const MemoryNeed& need, std::uint64_t available, const std::string& what,
          std::string& message) {
  // A need equal to the amount still fits, and message is left as it was.
  if (available == 0 || need.total() <= available) return true;
  message = what + " about " + gigabytes(need.total()) +
            " of memory to be held and processed; this machine can give " +
            gigabytes(available) + ".";
  return false;
}

}  // namespace

std::uint64_t imagesMemoryNeed(const std::vector<std::string>& paths) {
  MemoryNeed need;
  for (const std::string& path : paths) need.holdFile(path);
  return need.total();
}

bool imageFitsBesideTheList(const std::string& path, std::uint64_t available,
                            std::string& message) {
  // A file whose size cannot be told adds nothing: loading refuses it anyway.
  std::uint64_t width = 0, height = 0;
  if (!announcedImageSize(path.c_str(), width, height)) return true;
  MemoryNeed need;
  need.hold(width * height, width * height * HELD_BYTES_PER_PIXEL);
  const ImageList& list = imageList();
  for (std::size_t i = 0; i < list.count(); ++i) {
    const Image& image = *list.entry(i);
    // A listed image can be the largest one, in which case its pixels set the processing share
    // instead of the new file's.
    need.hold(std::uint64_t(image.width) * image.height, image.pixelBytes());
  }
  return fits(need, available,
              "The image " + path + ", with the " + std::to_string(list.count()) +
                  " already in the list, needs",
              message);
}

bool imagesFitInMemory(const std::vector<std::string>& paths, std::uint64_t available,
                       std::string& message) {
  MemoryNeed need;
  // A path named twice is counted twice, as each entry is held separately.
  for (const std::string& path : paths) need.holdFile(path);
  return fits(need, available, "The " + std::to_string(paths.size()) + " images need", message);
}

}  // namespace vorn
