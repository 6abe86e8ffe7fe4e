// Filling the part of a wall texture that a foreground object hid: the hidden texels take the
// values a smooth surface through their surroundings would have, so that the filled area meets
// the rest of the texture without a seam.
#pragma once

#include <cstdint>
#include <vector>

#include "core/image.h"

namespace vorn {

// The mask widened by `radius` texels in every direction, diagonals included (a texel is set
// when one within radius rows and radius columns of it is). Masks are width x height bytes, row
// after row, non-zero for a hidden texel. Empty when the mask has another size.
std::vector<std::uint8_t> growMask(const std::vector<std::uint8_t>& mask, std::uint32_t width,
                                   std::uint32_t height, std::uint32_t radius);

// Replaces every texel of the 24- or 32-bit texture where the mask is non-zero, every channel:
// first layer by layer from the outside in, each texel the mean of its already known
// neighbours, then relaxed until each is the mean of its four neighbours (a membrane stretched
// over the hole's border, which meets the border without a step). Where the hole reaches the
// texture's edge the membrane meets that edge flat, so a shading running into the edge is
// bent there. Texels outside the mask are left as they are; an empty mask changes nothing.
// Status 5 with a detail, texture unchanged: an empty texture or one of another depth, a mask
// of another size, or a mask that hides every texel (nothing to fill from).
[[nodiscard]] bool fillHole(Image& texture, const std::vector<std::uint8_t>& mask);

}  // namespace vorn
