// The colours of the three vanishing points, one table for every picture and view that shows
// which point a line belongs to: the bright colour of each point's mark and control segments,
// the dark one of its lines in the intermediate pictures, and the gray of lines of no point.
#pragma once

#include <cstdint>

namespace vorn {

struct AxisColour {
  std::uint8_t r, g, b;
};

constexpr int AXIS_COLOUR_COUNT = 3;
constexpr AxisColour AXIS_MARK_COLOURS[AXIS_COLOUR_COUNT] = {{255, 0, 0}, {0, 255, 0}, {0, 128, 255}};
// Index 3: the lines assigned to no point.
constexpr AxisColour AXIS_LINE_COLOURS[AXIS_COLOUR_COUNT + 1] = {
    {96, 0, 0}, {0, 96, 0}, {0, 0, 96}, {192, 192, 192}};

}  // namespace vorn
