// Tests of the pictures of the refined detection: segments in gray by support, and coloured by
// cluster under the vanishing point marks.
#include "detect/segment_drawing.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/status.h"
#include "testing/refined_test_lines.h"

namespace vorn {
namespace {

constexpr std::uint32_t W = 80, H = 60;

const std::uint8_t* pixel(const std::vector<std::uint8_t>& rgb, int x, int y) {
  return rgb.data() + (std::size_t(y) * W + std::size_t(x)) * 3;
}

TEST(SegmentDrawing, SegmentsInGrayOfTheirSupport) {
  const std::vector<std::uint8_t> source(W * H * 3, 7);
  std::vector<std::uint8_t> out(source.size());
  const std::vector<SupportedLine> lines = {testing::segmentLine(10, 20, 40, 20, 100),
                                            testing::segmentLine(30, 5, 30, 50, 50)};
  ASSERT_TRUE(drawSupportedLines(out.data(), source.data(), W, H, lines));
  EXPECT_EQ(pixel(out, 10, 20)[0], 255);   // the strongest is white
  EXPECT_EQ(pixel(out, 25, 20)[1], 255);
  EXPECT_EQ(pixel(out, 9, 20)[0], 7);      // only the segment, not the whole line
  EXPECT_EQ(pixel(out, 45, 20)[0], 7);
  EXPECT_EQ(pixel(out, 30, 40)[2], 127);   // 50 x 255 / 100
  EXPECT_EQ(pixel(out, 30, 55)[2], 7);
  EXPECT_FALSE(drawSupportedLines(out.data(), nullptr, W, H, lines));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
}

TEST(SegmentDrawing, ClustersInTheirColoursUnderTheMarks) {
  const std::vector<std::uint8_t> source(W * H * 3, 0);
  std::vector<std::uint8_t> out(source.size());
  const std::vector<SupportedLine> lines = {testing::segmentLine(5, 10, 30, 10, 60),
                                            testing::segmentLine(5, 30, 30, 30, 60),
                                            testing::segmentLine(5, 50, 30, 50, 60),
                                            testing::segmentLine(50, 5, 50, 25, 60)};
  const std::array<std::vector<std::uint32_t>, 4> clusters = {
      std::vector<std::uint32_t>{0}, std::vector<std::uint32_t>{1},
      std::vector<std::uint32_t>{2}, std::vector<std::uint32_t>{3}};
  // A finite point at (70, 45) and two infinite ones.
  const VanishingPoint points[3] = {{0, 0, 70.5f, 45.5f}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  const std::uint8_t infinite[3] = {0, 1, 1};
  ASSERT_TRUE(drawSegmentClusters(out.data(), source.data(), W, H, lines, clusters, points,
                                  infinite));
  EXPECT_EQ(pixel(out, 20, 10)[0], 96);
  EXPECT_EQ(pixel(out, 20, 30)[1], 96);
  EXPECT_EQ(pixel(out, 20, 50)[2], 96);
  EXPECT_EQ(pixel(out, 50, 15)[0], 192);
  EXPECT_EQ(pixel(out, 70, 40)[0], 255);  // the cross of the finite point
  EXPECT_EQ(pixel(out, 35, 10)[0], 0);    // segments end where their support ends
  const std::array<std::vector<std::uint32_t>, 4> beyond = {std::vector<std::uint32_t>{4}, {},
                                                            {}, {}};
  EXPECT_FALSE(drawSegmentClusters(out.data(), source.data(), W, H, lines, beyond, points,
                                   infinite));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace vorn
