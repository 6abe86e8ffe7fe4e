// Typed values read off the front of a fuzz input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorn::fuzz {

// Reads little-endian values from the front of the input; past its end every value is zero,
// so that a short input is still a complete one.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  // A float of the bits of the next four bytes (infinities and NaN included).
  float f32();
  // The next `count` bytes, zero beyond the end.
  std::vector<std::uint8_t> bytes(std::size_t count);
  // What is left.
  const std::uint8_t* rest() const { return data_ + offset_; }
  std::size_t restSize() const { return size_ - offset_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
};

}  // namespace vorn::fuzz
