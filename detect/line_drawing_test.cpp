// Tests of the line chord over a picture and of segment drawing: runs, integer stepping, the
// unwritten end point, clamping and the buffer's bounds.
#include "detect/line_drawing.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <vector>

namespace vorn {
namespace {

using Pixels = std::set<std::pair<int, int>>;

struct Canvas {
  static constexpr std::size_t GUARD = 16;
  std::uint32_t width, height;
  std::vector<std::uint8_t> bytes;  // guard bytes on both sides of the picture
  Canvas(std::uint32_t w, std::uint32_t h) : width(w), height(h), bytes(w * h * 3 + 2 * GUARD, 0) {}
  std::uint8_t* rgb() { return bytes.data() + GUARD; }
  Pixels drawn() const {
    Pixels pixels;
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        if (bytes[GUARD + (std::size_t(y) * width + x) * 3] != 0) pixels.insert({int(x), int(y)});
      }
    }
    return pixels;
  }
  bool guardsClean() const {
    for (std::size_t i = 0; i < GUARD; ++i) {
      if (bytes[i] != 0 || bytes[bytes.size() - 1 - i] != 0) return false;
    }
    return true;
  }
};

Pixels segment(std::uint32_t width, std::uint32_t height, int x0, int y0, int x1, int y1) {
  Canvas canvas(width, height);
  drawSegment(canvas.rgb(), width, height, x0, y0, x1, y1, 1, 2, 3);
  EXPECT_TRUE(canvas.guardsClean());
  return canvas.drawn();
}

TEST(DrawSegment, IntegerSteppingWithoutTheEndPoint) {
  // (0,0)-(5,2): the error grows by 2 per step and the row steps when twice it reaches 5.
  EXPECT_EQ(segment(8, 8, 0, 0, 5, 2), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}));
  EXPECT_EQ(segment(8, 8, 0, 0, 2, 5), (Pixels{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}));
  EXPECT_EQ(segment(8, 8, 5, 2, 0, 0), (Pixels{{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}}));
  EXPECT_EQ(segment(8, 8, 1, 1, 4, 4), (Pixels{{1, 1}, {2, 2}, {3, 3}}));
}

TEST(DrawSegment, RunsAreInclusiveAndClampTheirLargerEnd) {
  EXPECT_EQ(segment(6, 5, 2, 3, 2, 1), (Pixels{{2, 1}, {2, 2}, {2, 3}}));
  EXPECT_EQ(segment(6, 5, 4, 0, 1, 0), (Pixels{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(segment(6, 5, 3, 3, 3, 3), (Pixels{{3, 3}}));
  EXPECT_EQ(segment(6, 5, 1, 2, 1, 40), (Pixels{{1, 2}, {1, 3}, {1, 4}}));
  // Parts beyond the buffer are never written.
  EXPECT_EQ(segment(6, 5, 5, -3, 5, 1), (Pixels{{5, 0}, {5, 1}}));
  EXPECT_EQ(segment(6, 5, 9, 0, 9, 4), Pixels{});
  EXPECT_EQ(segment(6, 5, -2, -1, 3, 1), (Pixels{{0, 0}, {1, 0}, {2, 1}}));
  EXPECT_EQ(segment(6, 5, INT_MIN, 2, INT_MAX, 2).size(), 6u);
  EXPECT_EQ(segment(6, 5, 3, INT_MIN, 3, INT_MAX).size(), 5u);
}

TEST(DrawSegment, WritesTheChannelsInOrder) {
  Canvas canvas(3, 1);
  drawSegment(canvas.rgb(), 3, 1, 1, 0, 1, 0, 10, 20, 30);
  EXPECT_EQ(canvas.rgb()[3], 10);
  EXPECT_EQ(canvas.rgb()[4], 20);
  EXPECT_EQ(canvas.rgb()[5], 30);
}

struct Chord {
  int x0, y0, x1, y1;
  bool operator==(const Chord&) const = default;
};

Chord chord(const MainLine& line, std::uint32_t width, std::uint32_t height) {
  Chord c{};
  lineChord(line, width, height, c.x0, c.y0, c.x1, c.y1);
  return c;
}

std::ostream& operator<<(std::ostream& out, const Chord& c) {
  return out << "(" << c.x0 << "," << c.y0 << ")-(" << c.x1 << "," << c.y1 << ")";
}

TEST(LineChord, FromBorderToBorder) {
  // y = 3 running right to left: t in [-19, 0] along x, unlimited along y.
  EXPECT_EQ(chord({0.0f, 3.0f, -1.0f, 0.0f}, 20, 12), (Chord{19, 3, 0, 3}));
  EXPECT_EQ(chord({15.0f, 0.0f, 0.0f, 1.0f}, 20, 12), (Chord{15, 0, 15, 11}));
  // x + y = 8 through a 10 x 10 picture, from (8, 0) to (0, 8); the foot is (4, 4).
  const float h = std::sqrt(0.5f);
  const Chord diagonal = chord({4.0f, 4.0f, -h, h}, 10, 10);
  EXPECT_LE(std::abs(diagonal.x0 - 8) + std::abs(diagonal.y0 - 0), 1) << diagonal;
  EXPECT_LE(std::abs(diagonal.x1 - 0) + std::abs(diagonal.y1 - 8), 1) << diagonal;
  // A vertical line left of the picture is kept at its first column.
  EXPECT_EQ(chord({-5.0f, 0.0f, 0.0f, 1.0f}, 20, 12), (Chord{0, 0, 0, 11}));
}

TEST(LineChord, ALineThatMissesThePictureEndsClampedInItsCorner) {
  // x + y = -10 passes the top-left corner: the gap between the two intervals runs from
  // (-10, 0) to (0, -10), which the clamping folds into pixel (0, 0).
  const float h = std::sqrt(0.5f);
  EXPECT_EQ(chord({-5.0f, -5.0f, h, -h}, 10, 10), (Chord{0, 0, 0, 0}));
  // Not-a-number lines end at the origin instead of anywhere.
  const float nan = std::nanf("");
  EXPECT_EQ(chord({nan, nan, nan, nan}, 10, 10), (Chord{0, 0, 0, 0}));
}

}  // namespace
}  // namespace vorn
