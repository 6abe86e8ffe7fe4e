// BMP files with the larger information headers that most tools write today (108 bytes, with
// colour masks and a colour space, or 124 bytes, with a colour profile reference as well), made
// readable by a decoder that knows only the 40-byte header.
#pragma once

#include <cstdint>
#include <vector>

namespace vorn {

// When `bytes` are a BMP file with a 108- or 124-byte information header, rewrites them in
// place as the same picture with the 40-byte header: the fields the two share are kept, colour
// masks that say what the plain layout says anyway (8-bit channels in 32 bits, 5 bits each in
// 16) are dropped with the plain layout named instead, other masks stay as the three masks
// that follow a 40-byte header, and the colour space and profile fields are left out. The
// pixel offset moves with the removed bytes. True when the file was rewritten; false (bytes
// unchanged) for any other file and for one whose fields do not fit its size.
bool rewriteBmpWithBasicHeader(std::vector<std::uint8_t>& bytes);

}  // namespace vorn
