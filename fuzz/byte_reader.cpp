// Typed values read off the front of a fuzz input, zero past its end.
#include "fuzz/byte_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vorn::fuzz {

std::uint8_t ByteReader::u8() { return offset_ < size_ ? data_[offset_++] : 0; }

std::uint16_t ByteReader::u16() {
  const std::uint16_t low = u8();
  return std::uint16_t(low | std::uint16_t(u8()) << 8);
}

std::uint32_t ByteReader::u32() {
  const std::uint32_t low = u16();
  return low | std::uint32_t(u16()) << 16;
}

float ByteReader::f32() { return std::bit_cast<float>(u32()); }

std::vector<std::uint8_t> ByteReader::bytes(std::size_t count) {
  std::vector<std::uint8_t> out(count, 0);
  const std::size_t available = std::min(count, size_ - offset_);
  if (available > 0) std::memcpy(out.data(), data_ + offset_, available);
  offset_ += available;
  return out;
}

}  // namespace vorn::fuzz
