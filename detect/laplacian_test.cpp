// Tests of the Deriche and simple laplacian edge maps: hand-worked lines and steps, the
// zero-crossing rule, and the vectorised image passes against plain per-line references.
#include "detect/laplacian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/status.h"

namespace vorn {
namespace {

// The map as one string per row, '#' for a mark.
std::vector<std::string> picture(const std::vector<std::uint8_t>& map, std::uint32_t width) {
  std::vector<std::string> rows;
  // The width must be non-zero and divide the map size: a zero step would not advance, and a
  // partial last row would be read past the end.
  for (std::size_t i = 0; i < map.size(); i += width) {
    std::string row;
    for (std::size_t x = 0; x < width; ++x) row += map[i + x] ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The pair rule written out plainly, for the references below.
template <typename T>
void referenceMarks(std::uint8_t* marks, const T* v, std::size_t count, std::size_t stride) {
  // Written as i + 1 < count because count is unsigned: count - 1 would wrap for an empty line,
  // which the long-line test passes in.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    // A double holds the product of two 16-bit values exactly, so 200 * 200 stays 40000 and keeps
    // its sign.
    const double a = double(v[i * stride]), b = double(v[(i + 1) * stride]);
    if constexpr (std::is_same_v<T, float>) {
      if (std::fabs(a) < 0.0001f && std::fabs(b) < 0.0001f) continue;
      // The product is rounded to float first, so one that underflows to zero counts as a
      // crossing. The negated comparison also skips a not-a-number product, which a plain > 0 test
      // would let through to the marking.
      if (!(float(a) * float(b) <= 0.0f)) continue;
    } else {
      if (a == 0 && b == 0) continue;
      if (a * b > 0) continue;
    }
    // The strict < sends a tie to i + 1: for (3, -5) the mark goes to i, for (5, -5) to i + 1.
    marks[(std::fabs(a) < std::fabs(b) ? i : i + 1) * stride] = 1;
  }
}

template <typename T>
std::vector<std::uint8_t> referenceMap(const std::vector<T>& response, std::uint32_t width,
                                       std::uint32_t height) {
  std::vector<std::uint8_t> map(response.size(), 0);
  for (std::size_t y = 0; y < height; ++y) {
    referenceMarks(&map[y * width], &response[y * width], width, 1);
  }
  for (std::size_t x = 0; x < width; ++x) {
    // The scratch column starts cleared for each x, so that marks of the previous column do not
    // leak into this one.
    std::vector<std::uint8_t> column(height, 0);
    std::vector<T> values(height);
    for (std::size_t y = 0; y < height; ++y) values[y] = response[y * width + x];
    referenceMarks(column.data(), values.data(), height, 1);
    for (std::size_t y = 0; y < height; ++y) {
      // Only unmarked bytes take the column result, which keeps the row marks and makes the map
      // the union of both directions.
      if (map[y * width + x] == 0) map[y * width + x] = column[y];
    }
  }
  return map;
}

TEST(DericheCoefficients, FollowTheClosedFormAndMakeAZeroSumKernel) {
  // k*alpha = (1 - b^2) / (2b) = sinh(alpha).
  const DericheCoefficients k = dericheCoefficients(1.0f);
  // In numbers: b = 0.3679 and ka = 1.1752, hence a1 = -0.8002, a2 = -0.0645, b1 = 0.7358 and b2 =
  // -0.1353.
  const double b = std::exp(-1.0), ka = std::sinh(1.0);
  EXPECT_FLOAT_EQ(k.a1, float(-(1 + ka) * b));
  EXPECT_FLOAT_EQ(k.a2, float((1 - ka) * b));
  EXPECT_FLOAT_EQ(k.b1, float(2 * b));
  EXPECT_FLOAT_EQ(k.b2, float(-b * b));

  // The impulse response of a long line sums to zero.
  std::vector<float> impulse(201, 0.0f), response(201);
  // The impulse sits 100 samples from both ends, so the tails cut off are of the order of e^-100.
  // The sum vanishes because both recursions share the denominator 1 - b1 - b2 and their
  // numerators cancel: 1 + a1 + a2 + b2 = 1 - 0.8002 - 0.0645 - 0.1353 = 0.
  impulse[100] = 1.0f;
  dericheLine(response.data(), impulse.data(), impulse.size(), k);
  double sum = 0;
  for (float v : response) sum += v;
  EXPECT_NEAR(sum, 0.0, 1e-6);
  EXPECT_LT(response[100], 0.0f);  // negated: a bright point gives a negative centre

  // With alpha = 0, b is 1, so b1 = 2 and b2 = -1 stay finite and only the two coefficients that
  // use k*alpha are checked.
  const DericheCoefficients undefined = dericheCoefficients(0.0f);
  EXPECT_TRUE(std::isnan(undefined.a1) && std::isnan(undefined.a2));
}

TEST(DericheLine, CausalAndAnticausalPartsOfAnImpulse) {
  const DericheCoefficients k = dericheCoefficients(0.5f);
  // Two samples on either side of the impulse are enough to reach the b2 terms, which look two
  // samples back or ahead.
  const float x[5] = {0, 0, 1, 0, 0};
  float y[5];
  dericheLine(y, x, 5, k);
  // Causal: c = 0, 0, 1, a1 + b1, b1 (a1 + b1) + b2.
  const float c3 = 0.0f + k.a1 * 1.0f + k.b1 * 1.0f;
  const float c4 = 0.0f + k.a1 * 0.0f + k.b1 * c3 + k.b2 * 1.0f;
  // Anticausal: r4 = 0, r3 = a2 x4 = 0, r2 = 0, r1 = a2 x2, r0 = b2 x2 + b1 r1: the impulse two
  // samples ahead is weighed by b2.
  const float r1 = k.a2 * 1.0f + k.b2 * 0.0f + k.b1 * 0.0f + k.b2 * 0.0f;
  const float r0 = k.a2 * 0.0f + k.b2 * 1.0f + k.b1 * r1 + k.b2 * 0.0f;
  // Exact equality holds only if the expected sums add their terms in the same order as the
  // filter, since float addition is not associative.
  EXPECT_EQ(y[0], -(0.0f + r0));
  EXPECT_EQ(y[1], -(0.0f + r1));
  EXPECT_EQ(y[2], -1.0f);
  EXPECT_EQ(y[3], -c3);
  EXPECT_EQ(y[4], -c4);
}

TEST(DericheLine, ShortLines) {
  const DericheCoefficients k = dericheCoefficients(1.0f);
  float one = 7.0f, y1 = 0;
  dericheLine(&y1, &one, 1, k);
  EXPECT_EQ(y1, -7.0f);  // a single sample has no neighbour to weigh

  const float two[2] = {3.0f, 5.0f};
  float y2[2];
  // With two samples no b2 term is in reach. For 3 and 5 the causal part is 3, then 5 - 2.4006 +
  // 2.2073 = 4.807; the anticausal part is -0.322, then 0. The outputs are about -2.678 and
  // -4.807.
  dericheLine(y2, two, 2, k);
  EXPECT_EQ(y2[0], -(3.0f + k.a2 * 5.0f));
  EXPECT_EQ(y2[1], -(5.0f + k.a1 * 3.0f + k.b1 * 3.0f));
}

// Row pass, then column pass, each line through dericheLine one at a time.
std::vector<float> referenceDeriche(const std::vector<float>& gray, std::uint32_t width,
                                    std::uint32_t height, float alpha) {
  const DericheCoefficients k = dericheCoefficients(alpha);
  std::vector<float> rows(gray.size()), out(gray.size());
  for (std::size_t y = 0; y < height; ++y) {
    dericheLine(&rows[y * width], &gray[y * width], width, k);
  }
  // Columns are copied out because dericheLine reads consecutive samples and needs an output
  // buffer distinct from its input.
  std::vector<float> column(height), result(height);
  // The columns must come second: the other order is equal in exact arithmetic but rounds
  // differently, and the result is compared bit for bit.
  for (std::size_t x = 0; x < width; ++x) {
    for (std::size_t y = 0; y < height; ++y) column[y] = rows[y * width + x];
    dericheLine(result.data(), column.data(), height, k);
    for (std::size_t y = 0; y < height; ++y) out[y * width + x] = result[y];
  }
  return out;
}

TEST(DericheLaplacian, ImagePassesEqualTheLineFilterBitForBit) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> level(0, 255);
  // The sizes cover lines of one sample in either direction and lengths below, at and above 16,
  // mostly not multiples of it. At 1 x 1 the value is negated by both passes and comes back
  // unchanged.
  const std::pair<std::uint32_t, std::uint32_t> sizes[] = {
      {1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 5}, {17, 9}, {16, 16}, {33, 37}, {40, 19}, {70, 35}};
  for (const auto& [width, height] : sizes) {
    std::vector<float> gray(std::size_t(width) * height);
    for (float& v : gray) v = float(level(random));
    std::vector<float> response(gray.size());
    ASSERT_TRUE(dericheResponse(response.data(), gray.data(), width, height, 0.7f));
    const std::vector<float> expected = referenceDeriche(gray, width, height, 0.7f);
    // Comparing bytes is stricter than comparing floats: it also tells -0 from +0.
    EXPECT_EQ(0, std::memcmp(response.data(), expected.data(), gray.size() * sizeof(float)))
        << width << " x " << height;

    // The fill value 9 is neither 0 nor 1, so a byte left unwritten shows up as a mismatch.
    std::vector<std::uint8_t> map(gray.size(), 9);
    ASSERT_TRUE(dericheLaplacian(map.data(), gray.data(), width, height, 0.7f));
    EXPECT_EQ(map, referenceMap(expected, width, height)) << width << " x " << height;
  }
}

TEST(DericheLaplacian, ConstantImageHasNoCrossing) {
  // The response is not zero everywhere. After the row pass a line starts near -(100 - 50) = -50
  // and decays towards zero without changing sign; in the middle the two parts, about 50 and -50,
  // cancel up to rounding. The 0.0001 dead band keeps that residue from being marked.
  const std::vector<float> gray(40 * 30, 100.0f);
  std::vector<std::uint8_t> map(gray.size(), 1);
  ASSERT_TRUE(dericheLaplacian(map.data(), gray.data(), 40, 30, 1.0f));
  EXPECT_EQ(map, std::vector<std::uint8_t>(gray.size(), 0));
}

TEST(DericheLaplacian, VerticalStepMarksOneColumn) {
  // The height matters. The column pass shrinks the step response towards the middle rows, to
  // roughly 0.001 here, still above the 0.0001 dead band; a much taller image would let those rows
  // sink below it.
  constexpr std::uint32_t W = 40, H = 30;
  std::vector<float> gray(W * H);
  for (std::size_t i = 0; i < gray.size(); ++i) gray[i] = i % W >= 20 ? 255.0f : 0.0f;
  std::vector<std::uint8_t> map(gray.size());
  ASSERT_TRUE(dericheLaplacian(map.data(), gray.data(), W, H, 1.0f));
  // After the row pass columns 19 and 20 hold about +127.5 and -127.5, close to a tie, and a tie
  // marks the right-hand sample, column 20.
  const std::string expected = std::string(20, '.') + "#" + std::string(19, '.');
  for (const std::string& row : picture(map, W)) EXPECT_EQ(row, expected);
}

TEST(DericheLaplacian, AlphaZeroMarksNothingAndBadArgumentsAreRefused) {
  const std::vector<float> gray(8 * 8, 50.0f);
  std::vector<std::uint8_t> map(gray.size(), 1);
  std::vector<float> response(gray.size());
  ASSERT_TRUE(dericheResponse(response.data(), gray.data(), 8, 8, 0.0f));
  EXPECT_TRUE(std::isnan(response[27]));
  // Success here still means every byte is written: the map starts as all ones and must come back
  // cleared, because a not-a-number product does not count as a crossing.
  ASSERT_TRUE(dericheLaplacian(map.data(), gray.data(), 8, 8, 0.0f));
  EXPECT_EQ(map, std::vector<std::uint8_t>(gray.size(), 0));

  // Not-a-number needs its own case because it compares false with everything, so a test for alpha
  // < 0 alone would let it pass.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<std::uint8_t> untouched(gray.size(), 7);
  struct Case {
    std::uint8_t* map;
    const float* gray;
    std::uint32_t width, height;
    float alpha;
  } cases[] = {
      {nullptr, gray.data(), 8, 8, 1.0f},           {untouched.data(), nullptr, 8, 8, 1.0f},
      {untouched.data(), gray.data(), 0, 8, 1.0f},  {untouched.data(), gray.data(), 8, 0, 1.0f},
      {untouched.data(), gray.data(), 8, 8, -0.5f}, {untouched.data(), gray.data(), 8, 8, nan}};
  for (const Case& c : cases) {
    // Taken before the call so that a status left by an earlier step is not mistaken for the one
    // checked below.
    takeStatus();
    EXPECT_FALSE(dericheLaplacian(c.map, c.gray, c.width, c.height, c.alpha));
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  }
  // One check after the loop suffices: the cases share this buffer, and 7 is not a value a map can
  // hold, so a write by any of them would remain visible.
  EXPECT_EQ(untouched, std::vector<std::uint8_t>(gray.size(), 7));
}

TEST(MarkZeroCrossings, SixteenBitPairs) {
  // The pairs around 200 catch a product cut to 16 bits: 40000 would wrap to -25536 and cross,
  // -40200 would wrap to 25336 and not cross. The pairs with -32768 catch a 16-bit magnitude,
  // since 32768 does not fit.
  struct Case {
    std::vector<std::int16_t> values;
    std::string marks;
  } cases[] = {
      {{-3, 5}, "#."},         {{5, -3}, ".#"},         {{5, -5}, ".#"},  // a tie marks i + 1
      {{0, 7}, "#."},          {{7, 0}, ".#"},          {{0, 0}, ".."},
      {{200, 200}, ".."},      {{-200, -200}, ".."},    {{200, -201}, "#."},
      {{-32768, 32767}, ".#"}, {{32767, -32768}, "#."}, {{0, 0, 4, 4, -1, -1, 0, 0}, ".#..#.#."},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> marks(c.values.size(), 0);
    markZeroCrossings(marks.data(), c.values.data(), c.values.size());
    // With the width equal to the line length the picture has a single row, hence index 0.
    EXPECT_EQ(picture(marks, std::uint32_t(marks.size()))[0], c.marks);
  }
}

TEST(MarkZeroCrossings, FloatPairsAndTheDeadBand) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // One sample outside the dead band is enough for a crossing: 0.00005 and -0.0002 cross, and the
  // mark goes to the first, nearer to zero.
  struct Case {
    std::vector<float> values;
    std::string marks;
  } cases[] = {
      {{0.00005f, -0.00005f}, ".."},  // both inside the dead band
      {{0.00005f, -0.0002f}, "#."},  {{-0.5f, 0.25f}, ".#"}, {{0.25f, 0.25f}, ".."},
      {{1.0f, 0.0f}, ".#"},          {{-0.0f, 1.0f}, "#."},  {{2.0f, -2.0f}, ".#"},
      {{nan, -1.0f}, ".."},          {{1.0f, nan}, ".."},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> marks(c.values.size(), 0);
    markZeroCrossings(marks.data(), c.values.data(), c.values.size());
    EXPECT_EQ(picture(marks, std::uint32_t(marks.size()))[0], c.marks);
  }
}

TEST(MarkZeroCrossings, LongLinesAgreeWithThePairRule) {
  // Long enough for the 16-pair steps and their tails; marks already set are kept.
  std::mt19937 random(3);
  std::uniform_int_distribution<int> small(-3, 3);
  // A line has count - 1 pairs, so these lengths give 0, 15, 16, 17, 32 and 99 pairs: none, just
  // under, exactly and just over one step, two full steps, and six steps with a tail of three.
  for (std::size_t count : {0u, 1u, 16u, 17u, 18u, 33u, 100u}) {
    std::vector<std::int16_t> values(count);
    std::vector<float> floats(count);
    for (std::size_t i = 0; i < count; ++i) {
      // Multiples of 100 up to 300 make some products exceed 16 bits, such as 200 * 300 = 60000.
      values[i] = std::int16_t(small(random) * 100);
      // The values are multiples of 0.00004 up to 0.00012, so only the outermost level leaves the
      // dead band and both outcomes occur often.
      floats[i] = float(small(random)) * 0.00004f;
    }
    std::vector<std::uint8_t> marks(count, 0), expected(count, 0);
    if (count > 5) marks[5] = expected[5] = 1;
    markZeroCrossings(marks.data(), values.data(), count);
    referenceMarks(expected.data(), values.data(), count, 1);
    EXPECT_EQ(marks, expected) << count;

    // Both maps are cleared, as marks left from the 16-bit run would be kept and could hide a
    // missing float mark.
    std::fill(marks.begin(), marks.end(), 0);
    std::fill(expected.begin(), expected.end(), 0);
    markZeroCrossings(marks.data(), floats.data(), count);
    referenceMarks(expected.data(), floats.data(), count, 1);
    EXPECT_EQ(marks, expected) << count;
  }
}

TEST(SimpleLaplacian, VerticalStepResponseAndMarks) {
  constexpr std::uint32_t W = 7, H = 5;
  std::vector<std::uint8_t> gray(W * H);
  for (std::size_t i = 0; i < gray.size(); ++i) gray[i] = i % W >= 3 ? 255 : 0;
  // The fill of 99 proves that the zero border is written by the call and not merely left alone.
  std::vector<std::int16_t> response(gray.size(), 99);
  ASSERT_TRUE(simpleLaplacianResponse(response.data(), gray.data(), W, H));
  // Left of the step: 255 - 2 * 510 = -765, floor(-765 / 8) = -96; right: 765 / 8 -> 95.
  const std::vector<std::int16_t> interior = {0, 0, -96, 95, 0, 0, 0};
  for (std::size_t y = 0; y < H; ++y) {
    const std::vector<std::int16_t> row(&response[y * W], &response[y * W] + W);
    EXPECT_EQ(row, (y == 0 || y == H - 1) ? std::vector<std::int16_t>(W, 0) : interior);
  }
  // Rows: 0|-96 marks the 0, -96|95 marks 95 (nearer to zero), 95|0 marks the 0. Columns: the
  // zero border rows are marked above and below the non-zero responses.
  std::vector<std::uint8_t> map(gray.size(), 7);
  ASSERT_TRUE(simpleLaplacian(map.data(), gray.data(), W, H));
  EXPECT_EQ(picture(map, W),
            (std::vector<std::string>{"..##...", ".#.##..", ".#.##..", ".#.##..", "..##..."}));
}

TEST(SimpleLaplacian, ExtremesAndConstantImages) {
  // Centre and cross 255, diagonals 0: (1020 + 1020) / 8 = 255; the opposite gives -255.
  const std::uint8_t bright[9] = {0, 255, 0, 255, 255, 255, 0, 255, 0};
  const std::uint8_t dark[9] = {255, 0, 255, 0, 0, 0, 255, 0, 255};
  std::int16_t response[9];
  ASSERT_TRUE(simpleLaplacianResponse(response, bright, 3, 3));
  EXPECT_EQ(response[4], 255);
  ASSERT_TRUE(simpleLaplacianResponse(response, dark, 3, 3));
  EXPECT_EQ(response[4], -255);

  // Sizes 1 and 2 have no interior, so their response is all border zeros. At size 40 the interior
  // cancels as well, since the weights sum to 4 + 4 - 8 = 0.
  for (std::uint32_t size : {1u, 2u, 40u}) {
    const std::vector<std::uint8_t> gray(std::size_t(size) * size, 77);
    std::vector<std::uint8_t> map(gray.size(), 1);
    ASSERT_TRUE(simpleLaplacian(map.data(), gray.data(), size, size));
    EXPECT_EQ(map, std::vector<std::uint8_t>(gray.size(), 0)) << size;
  }
}

TEST(SimpleLaplacian, VectorisedRowsEqualThePlainKernel) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> level(0, 255);
  // The interior is two pixels narrower than the image, so 17, 18 and 19 give 15, 16 and 17
  // computed values per row, while 1 and 2 give none.
  for (std::uint32_t width : {1u, 2u, 3u, 17u, 18u, 19u, 40u, 53u}) {
    const std::uint32_t height = 6;
    std::vector<std::uint8_t> gray(std::size_t(width) * height);
    for (std::uint8_t& v : gray) v = std::uint8_t(level(random));
    std::vector<std::int16_t> expected(gray.size(), 0), response(gray.size());
    for (std::size_t y = 1; y + 1 < height; ++y) {
      for (std::size_t x = 1; x + 1 < width; ++x) {
        // The offsets run from 0 to 2 with (1, 1) as the centre, which keeps the unsigned index
        // from going below zero as x and y start at 1.
        auto g = [&](std::size_t dx, std::size_t dy) {
          return int(gray[(y + dy - 1) * width + x + dx - 1]);
        };
        const int s = 4 * g(1, 1) + g(0, 1) + g(2, 1) + g(1, 0) + g(1, 2) -
                      2 * (g(0, 0) + g(2, 0) + g(0, 2) + g(2, 2));
        // Floor is needed because integer division truncates towards zero: -765 / 8 would give -95
        // where the arithmetic shift gives -96.
        expected[y * width + x] = std::int16_t(int(std::floor(s / 8.0)));
      }
    }
    ASSERT_TRUE(simpleLaplacianResponse(response.data(), gray.data(), width, height));
    EXPECT_EQ(response, expected) << width;
    std::vector<std::uint8_t> map(gray.size());
    ASSERT_TRUE(simpleLaplacian(map.data(), gray.data(), width, height));
    // The reference map is built from the plain kernel's values, not from the response under test,
    // so the two checks do not share an error.
    EXPECT_EQ(map, referenceMap(expected, width, height)) << width;
  }
}

TEST(SimpleLaplacian, BadArgumentsAreRefused) {
  std::vector<std::uint8_t> gray(16, 0), map(16, 7);
  std::int16_t response[16];
  takeStatus();
  EXPECT_FALSE(simpleLaplacian(nullptr, gray.data(), 4, 4));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(simpleLaplacian(map.data(), nullptr, 4, 4));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(simpleLaplacian(map.data(), gray.data(), 0, 4));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  EXPECT_FALSE(simpleLaplacianResponse(response, gray.data(), 4, 0));
  EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  // Two of the refused calls received this buffer, one with a null image and one with a zero
  // width, and neither may have touched it.
  EXPECT_EQ(map, std::vector<std::uint8_t>(16, 7));
}

}  // namespace
}  // namespace vorn
