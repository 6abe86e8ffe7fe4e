// Getting an image file's bytes for decoding: only a regular file is read (a FIFO, a device or a
// folder could keep a decoder waiting for ever), and only up to a size that a picture within the
// limits can take, with reads that end at the file's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn {

// The largest image file read: a 64 Mpx picture of four 16-bit channels, uncompressed, with
// room for its headers and metadata.
constexpr std::size_t MAX_IMAGE_FILE_BYTES = (std::size_t(1) << 29) + (std::size_t(16) << 20);

// Opens the file for reading without blocking and checks that it is a regular file of at most
// MAX_IMAGE_FILE_BYTES. Returns the descriptor, or -1 with status 10 (cannot be opened, not a
// regular file) or 15 (too large) and a detail naming the file and the reason.
int openImageFile(const char* path);

// Reads the whole of a descriptor from its current position into `bytes`: at most
// MAX_IMAGE_FILE_BYTES, and a file that turns out larger is refused. False with status 10 on a
// read error, 15 when it is too large, each with a detail (without the file's name).
[[nodiscard]] bool readImageBytes(int fd, std::vector<std::uint8_t>& bytes);

// Puts the file's name in front of the pending detail ("photo.jpg: reason"), so that every
// message of a failed load says which file it was about.
void nameFileInStatusDetail(const char* path);

}  // namespace vorn
