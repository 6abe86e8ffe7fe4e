// Whether a list of images can be held and processed in the memory this machine can give:
// checked from the sizes their files announce, before a single image is loaded, so that a list
// too large is refused with the total it needs rather than ending the program half-way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

// An image of the list is held as decoded, at most 4 bytes a pixel (RGBA).
constexpr std::uint64_t HELD_BYTES_PER_PIXEL = 4;
// The image being processed needs at most about 7 bytes a pixel more at "Normal" at the peak
// (the original chain's polar accumulator and the points; the refined chain's segment detector
// takes less; measured on 12 and 48 megapixel photographs), with room to spare.
constexpr std::uint64_t PROCESSING_BYTES_PER_PIXEL = 10;

// The memory the machine can give now: the kernel's estimate of available memory, or the free
// memory and buffers when there is none; 0 when it cannot be told.
std::uint64_t availableMemory();

// The bytes the images of these files need together: each held, and the largest processed.
// Files whose size cannot be told from their header count as nothing (their loading refuses
// them anyway).
std::uint64_t imagesMemoryNeed(const std::vector<std::string>& paths);

// False, with a message naming the total and what the machine gives, when the images need more
// than `available` (0: unknown, always true).
[[nodiscard]] bool imagesFitInMemory(const std::vector<std::string>& paths,
                                     std::uint64_t available, std::string& message);

// The same for one more image beside those the image list holds already (at their decoded
// size): false, with a message naming the total, when together they need more than `available`
// (0: unknown, always true).
[[nodiscard]] bool imageFitsBesideTheList(const std::string& path, std::uint64_t available,
                                          std::string& message);

}  // namespace vorn
