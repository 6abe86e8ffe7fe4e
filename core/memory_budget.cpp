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

constexpr double BYTES_PER_GIGABYTE = 1024.0 * 1024.0 * 1024.0;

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
    if (fields >> name >> kilobytes && name == "MemAvailable:") return kilobytes * 1024;
  }
  struct sysinfo info {};
  if (::sysinfo(&info) != 0) return 0;
  return (std::uint64_t(info.freeram) + info.bufferram) * info.mem_unit;
}

std::uint64_t imagesMemoryNeed(const std::vector<std::string>& paths) {
  std::uint64_t held = 0, largest = 0;
  for (const std::string& path : paths) {
    std::uint64_t width = 0, height = 0;
    if (!announcedImageSize(path.c_str(), width, height)) continue;
    const std::uint64_t pixels = width * height;
    held += pixels * HELD_BYTES_PER_PIXEL;
    largest = std::max(largest, pixels);
  }
  return held + largest * PROCESSING_BYTES_PER_PIXEL;
}

bool imageFitsBesideTheList(const std::string& path, std::uint64_t available,
                            std::string& message) {
  std::uint64_t width = 0, height = 0;
  if (available == 0 || !announcedImageSize(path.c_str(), width, height)) return true;
  std::uint64_t held = width * height * HELD_BYTES_PER_PIXEL, largest = width * height;
  const ImageList& list = imageList();
  for (std::size_t i = 0; i < list.count(); ++i) {
    const Image& image = *list.entry(i);
    held += image.pixelBytes();
    largest = std::max(largest, std::uint64_t(image.width) * image.height);
  }
  const std::uint64_t need = held + largest * PROCESSING_BYTES_PER_PIXEL;
  if (need <= available) return true;
  message = "The image " + path + ", with the " + std::to_string(list.count()) +
            " already in the list, needs about " + gigabytes(need) +
            " of memory to be held and processed; this machine can give " +
            gigabytes(available) + ".";
  return false;
}

bool imagesFitInMemory(const std::vector<std::string>& paths, std::uint64_t available,
                       std::string& message) {
  const std::uint64_t need = imagesMemoryNeed(paths);
  if (available == 0 || need <= available) return true;
  message = "The " + std::to_string(paths.size()) + " images need about " + gigabytes(need) +
            " of memory to be held and processed; this machine can give " +
            gigabytes(available) + ".";
  return false;
}

}  // namespace vorn
