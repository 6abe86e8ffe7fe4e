// Hand-made BMP and PNG files for the image loading tests.
#include "testing/file_fixtures.h"

#include <array>

namespace vorn::testing {

namespace {

// Builds BMP and PNG files in memory as byte strings, so a test controls each header field and
// sample. The BMP path writes little-endian fields, the palette and then padded rows from the
// bottom up. The PNG path prefixes each row with a filter byte, wraps the rows in a zlib stream of
// stored blocks and frames every part as a chunk with its big-endian length and checksum. Sizes
// are derived from the arguments, which must agree with one another.
void put16(std::string& out, std::uint32_t v) {
  out += char(v & 0xFF);
  out += char((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void put32be(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
}

// Table-driven CRC-32 as PNG uses it: the table is built on the first call, the register starts
// with all bits set, and the result is inverted at the end.
std::uint32_t crc32(const std::string& data) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char byte : data) c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// The length field counts the body alone, while the checksum covers the four type letters as well.
void chunk(std::string& png, const char* type, const std::string& body) {
  put32be(png, std::uint32_t(body.size()));
  const std::string typed = std::string(type, 4) + body;
  png += typed;
  put32be(png, crc32(typed));
}

// zlib stream of stored (uncompressed) deflate blocks.
std::string storedZlib(const std::string& raw) {
  std::string out = "\x78\x01";
  std::size_t offset = 0;
  // The body runs at least once, so empty input still gets the final block a deflate stream needs.
  // 70000 bytes become a block of 65535 and a last one of 4465, the length field being 16 bits
  // wide.
  do {
    const std::size_t length = std::min<std::size_t>(raw.size() - offset, 65535);
    const bool last = offset + length == raw.size();
    out += char(last ? 1 : 0);
    put16(out, std::uint32_t(length));
    // A stored block repeats its length with the bits inverted, which a decoder checks.
    put16(out, std::uint32_t(~length & 0xFFFF));
    out.append(raw, offset, length);
    offset += length;
  } while (offset < raw.size());
  std::uint32_t a = 1, b = 0;
  // Adler-32 of the uncompressed bytes, which closes a zlib stream in big-endian order.
  for (unsigned char byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
  put32be(out, (b << 16) | a);
  return out;
}

}  // namespace

std::string makePaletteBmp(std::uint32_t width, std::uint32_t height, int bitsPerPixel,
                           const std::vector<BmpColour>& palette,
                           const std::vector<std::uint8_t>& indices) {
  // Rows are padded to a multiple of four bytes: 5 pixels of 4 bits are 20 bits, giving (20 + 31)
  // / 32 = 1 word, or 4 bytes.
  const std::uint32_t rowBytes = ((width * std::uint32_t(bitsPerPixel) + 31) / 32) * 4;
  const std::uint32_t paletteBytes = std::uint32_t(palette.size()) * 4;
  const std::uint32_t dataOffset = 14 + 40 + paletteBytes;
  std::string bmp = "BM";
  put32(bmp, dataOffset + rowBytes * height);
  put32(bmp, 0);
  put32(bmp, dataOffset);
  put32(bmp, 40);
  put32(bmp, width);
  put32(bmp, height);  // positive: rows bottom up
  put16(bmp, 1);
  put16(bmp, std::uint32_t(bitsPerPixel));
  put32(bmp, 0);  // no compression
  put32(bmp, rowBytes * height);
  put32(bmp, 2835);
  put32(bmp, 2835);
  put32(bmp, std::uint32_t(palette.size()));
  put32(bmp, 0);
  for (const BmpColour& c : palette) {
    bmp += char(c.b), bmp += char(c.g), bmp += char(c.r), bmp += '\0';
  }
  for (std::uint32_t row = height; row-- > 0;) {
    std::string line(rowBytes, '\0');
    for (std::uint32_t x = 0; x < width; ++x) {
      // Indices are not compared with the palette size, so a test can store one that has no
      // palette entry.
      const std::uint8_t index = indices[row * width + x];
      if (bitsPerPixel == 8) {
        line[x] = char(index);
      } else {
        // The even pixel takes the high half of the byte: indices 3 and 10 give 0x3A. Only the low
        // four bits of an index are kept.
        line[x / 2] = char(line[x / 2] | ((x % 2 == 0) ? (index << 4) : (index & 0x0F)));
      }
    }
    bmp += line;
  }
  return bmp;
}

std::string makePng(std::uint32_t width, std::uint32_t height, int colourType, int bitDepth,
                    const std::vector<std::uint8_t>& samples,
                    const std::vector<BmpColour>& palette) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32be(header, width);
  put32be(header, height);
  header += char(bitDepth), header += char(colourType);
  header += '\0', header += '\0', header += '\0';
  chunk(png, "IHDR", header);
  if (!palette.empty()) {
    std::string plte;
    for (const BmpColour& c : palette) plte += char(c.r), plte += char(c.g), plte += char(c.b);
    chunk(png, "PLTE", plte);
  }
  // The row size follows from the samples, so height must not be zero and must divide their count:
  // 18 bytes over 3 rows give 6 a row.
  const std::size_t rowBytes = samples.size() / height;
  std::string raw;
  for (std::uint32_t y = 0; y < height; ++y) {
    raw += '\0';  // filter: none
    raw.append(reinterpret_cast<const char*>(samples.data()) + y * rowBytes, rowBytes);
  }
  chunk(png, "IDAT", storedZlib(raw));
  chunk(png, "IEND", "");
  return png;
}

}  // namespace vorn::testing
