// Tests of the vanishing point search: window sums and their tie-break, and synthetic scenes of
// known directions seen by a known camera (typing, positions, clusters, retries, order).
#include "detect/vanishing_point_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <tuple>
#include <vector>

#include "core/status.h"
#include "detect/hemisphere_hough.h"
#include "testing/vanishing_test_scenes.h"

namespace vorn {

bool operator==(const MainLine& a, const MainLine& b) {
  return a.px == b.px && a.py == b.py && a.dx == b.dx && a.dy == b.dy;
}

void PrintTo(const MainLine& line, std::ostream* out) {
  *out << "(" << line.px << ", " << line.py << " | " << line.dx << ", " << line.dy << ")";
}

namespace {

using testing::familyLines;
using testing::lineThrough;
using testing::PI;
using testing::SceneCamera;
using testing::Vector3;
using testing::VanishingTruth;

// ---------------------------------------------------------------------------------------------
// Window sums.

std::uint32_t windowSum(const std::vector<std::uint32_t>& cells, int length, int row, int column,
                        int h) {
  std::uint32_t sum = 0;
  for (int r = row - h; r <= row + h; ++r) {
    for (int c = column - h; c <= column + h; ++c) sum += cells[std::size_t(r * length + c)];
  }
  return sum;
}

TEST(BoxFilterMaximum, SumsEveryWindowAndZeroesTheBorder) {
  const int length = 13, rows = 11;
  for (int w : {3, 5, 7, 11}) {  // 11: wider than the four-at-a-time sums
    const int h = (w - 1) / 2;
    std::mt19937 random(w);
    std::uniform_int_distribution<std::uint32_t> value(0, 1000);
    std::vector<std::uint32_t> cells(length * rows);
    for (auto& cell : cells) cell = value(random);
    std::vector<std::uint32_t> filtered(cells.size(), 12345);
    std::uint32_t maximum = 0;
    std::int32_t column = -1, row = -1;
    ASSERT_TRUE(
        boxFilterMaximum(filtered.data(), cells.data(), length, rows, w, maximum, column, row));
    std::uint32_t best = 0;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < length; ++c) {
        const bool inside = r >= h && r < rows - h && c >= h && c < length - h;
        const std::uint32_t expected = inside ? windowSum(cells, length, r, c, h) : 0;
        ASSERT_EQ(filtered[std::size_t(r * length + c)], expected) << w << ": " << r << ", " << c;
        best = std::max(best, expected);
      }
    }
    EXPECT_EQ(maximum, best);
    EXPECT_EQ(filtered[std::size_t(row * length + column)], best);
  }
}

TEST(BoxFilterMaximum, TiesGoToTheFirstWindowOfTheSerpentinePath) {
  // 3 x 3 windows over 9 columns and 7 rows: window centres in rows 1..5, columns 1..7. The
  // path runs right along row 1, left along row 2, right along row 3, ...
  const int length = 9, rows = 7;
  struct Case {
    std::vector<std::pair<int, int>> peaks;  // (row, column) of equal single cells
    int row, column;                         // window that must win
  };
  const Case cases[] = {
      {{}, 1, 1},                         // nothing at all: the first window
      {{{2, 3}, {2, 6}}, 1, 2},           // both seen from row 1: its leftmost window first
      {{{3, 2}, {3, 6}}, 2, 7},           // first met in row 2, running left
      {{{4, 2}, {4, 6}}, 3, 1},           // row 3 runs right again
      {{{5, 1}, {1, 7}}, 1, 6},           // an earlier row beats a later one
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> cells(length * rows, 0);
    for (const auto& [r, col] : c.peaks) cells[std::size_t(r * length + col)] = 5;
    std::vector<std::uint32_t> filtered(cells.size());
    std::uint32_t maximum = 99;
    std::int32_t column = -1, row = -1;
    ASSERT_TRUE(
        boxFilterMaximum(filtered.data(), cells.data(), length, rows, 3, maximum, column, row));
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(maximum, c.peaks.empty() ? 0u : 5u);
  }
}

TEST(BoxFilterMaximum, RejectsInvalidArguments) {
  std::vector<std::uint32_t> cells(25, 1), filtered(25);
  std::uint32_t maximum = 0;
  std::int32_t column = 0, row = 0;
  struct Case {
    std::uint32_t* filtered;
    const std::uint32_t* cells;
    std::int32_t length, rows, w;
  };
  const Case cases[] = {{nullptr, cells.data(), 5, 5, 3}, {filtered.data(), nullptr, 5, 5, 3},
                        {filtered.data(), cells.data(), 5, 5, 4},
                        {filtered.data(), cells.data(), 5, 5, 1},
                        {filtered.data(), cells.data(), 2, 5, 3},
                        {filtered.data(), cells.data(), 5, 2, 3}};
  for (const Case& c : cases) {
    takeStatus();
    EXPECT_FALSE(
        boxFilterMaximum(c.filtered, c.cells, c.length, c.rows, c.w, maximum, column, row));
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  }
}

TEST(DirectionDot, IsTheCosineBetweenTwoDirections) {
  EXPECT_NEAR(directionDot(0.3f, 0.7f, 0.3f, 0.7f), 1.0f, 1e-6f);
  EXPECT_NEAR(directionDot(0.0f, 1.5707964f, 1.5707964f, 1.5707964f), 0.0f, 1e-6f);
  EXPECT_NEAR(directionDot(1.0f, 0.0f, 2.5f, 0.0f), 1.0f, 1e-6f);  // both on the optical axis
  // Antipodal horizon directions are the same vanishing point: |dot| = 1.
  EXPECT_NEAR(directionDot(0.4f, 1.5707964f, 0.4f + 3.1415927f, 1.5707964f), -1.0f, 1e-6f);
}

// ---------------------------------------------------------------------------------------------
// Synthetic scenes.

struct Settings {
  std::int32_t e = 600, a = 800, w = 5;
  std::uint32_t width = 640, height = 480;
  float maxDistance = 0.04f, infiniteAngle = 1.525f;
  std::int32_t maxAngle = 6;
};

struct Result {
  bool found = false;
  StatusCode status = STATUS_OK;
  VanishingPoint points[3]{};
  std::uint8_t infinite[3] = {1, 1, 1};
  VpLineClusters clusters;
};

Result search(const std::vector<MainLine>& lines, const Settings& s = {},
              const std::vector<std::uint32_t>* weights = nullptr) {
  Result result;
  std::unique_ptr<std::uint32_t[]> accumulator;
  std::uint32_t maximum = 0;
  const std::uint32_t* contributions = weights != nullptr ? weights->data() : nullptr;
  EXPECT_TRUE(hemisphereHough(accumulator, maximum, lines.data(), contributions,
                              std::uint32_t(lines.size()), s.e, s.a, s.w, s.width, s.height));
  takeStatus();
  result.found = findVanishingPoints(result.points, result.infinite, result.clusters,
                                     accumulator.get(), lines.data(), contributions,
                                     std::uint32_t(lines.size()), s.e, s.a, s.w, s.width,
                                     s.height, s.maxDistance, s.infiniteAngle, s.maxAngle);
  result.status = takeStatus();
  return result;
}

// The found point lies within one accumulator cell of the cell holding the truth, in azimuth
// (rows 2 pi / A apart) and in elevation (floor(E cos theta)). Every line of a family at
// infinity crosses the horizon steeply, so the windows along the horizon around the crossing
// tie and the first on the search path wins: there the azimuth may lie up to h cells before
// the truth, and the point may come out at phi or phi + pi, the same direction.
void expectAt(const VanishingPoint& point, const VanishingTruth& truth, const Settings& s) {
  const double row = point.phi * s.a / (2 * PI), column = std::cos(point.theta) * s.e;
  // The record holds its cell's angles exactly, each rounded once from double: phi of an
  // azimuth index k and theta of an elevation index j; the infinite direction is the float
  // cos and -sin of that double phi.
  const long k = std::lround(point.phi * s.a / 6.28318530718);
  const long j = std::lround(std::cos(double(point.theta)) * s.e);
  EXPECT_EQ(point.phi, float(6.28318530718 * double(k) / s.a));
  EXPECT_EQ(point.theta, float(std::acos(double(j) / s.e)));
  if (truth.infinite) {
    EXPECT_EQ(point.x, float(std::cos(6.28318530718 * double(k) / s.a)));
    EXPECT_EQ(point.y, -float(std::sin(6.28318530718 * double(k) / s.a)));
  }
  const double period = truth.infinite ? s.a / 2.0 : s.a;
  const double rows = std::remainder(row - truth.phi * s.a / (2 * PI), period);
  if (truth.infinite) {
    EXPECT_LE(std::fabs(rows), (s.w - 1) / 2.0 + 0.5) << "phi " << point.phi << " for "
                                                       << truth.phi;
    EXPECT_NEAR(point.x, std::cos(point.phi), 1e-6);
    EXPECT_NEAR(point.y, -std::sin(point.phi), 1e-6);
  } else {
    EXPECT_LE(std::fabs(rows), 1.5) << "phi " << point.phi << " for " << truth.phi;
    const double cell = std::floor(std::cos(truth.theta) * s.e);
    EXPECT_LE(std::fabs(std::round(column) - cell), 1.0)
        << "theta " << point.theta << " for " << truth.theta;
  }
}

std::size_t lineCount(const VpLineClusters& clusters) {
  return clusters[0].size() + clusters[1].size() + clusters[2].size() + clusters[3].size();
}

// Lines of all families, in order, and the truth of each family's point.
struct Scene {
  SceneCamera camera;
  std::vector<VanishingTruth> truths;
  std::vector<std::vector<MainLine>> families;
  std::vector<MainLine> lines() const {
    std::vector<MainLine> all;
    for (const auto& family : families) all.insert(all.end(), family.begin(), family.end());
    return all;
  }
};

// Distance of a pixel position to a line.
double distance(const MainLine& line, double x, double y) {
  return std::fabs(line.dy * (line.px - x) - line.dx * (line.py - y));
}

// A scene of the given directions with the given numbers of lines. Lines that would also pass
// within `clearance` tolerances of another family's finite point are left out (and replaced),
// so that each line has one point to go to.
Scene makeScene(const std::vector<Vector3>& directions, const std::vector<int>& counts,
                double jitter = 0.3, double clearance = 2.5, const Settings& s = {}) {
  Scene scene;
  scene.camera = testing::sceneCamera(s.width, s.height);
  for (const Vector3& d : directions) scene.truths.push_back(testing::vanishingOf(scene.camera, d));
  const double pixels = clearance * s.maxDistance * std::min(s.width, s.height);
  for (std::size_t i = 0; i < directions.size(); ++i) {
    std::vector<MainLine> kept;
    for (int candidates = counts[i]; int(kept.size()) < counts[i]; ++candidates) {
      kept.clear();
      for (const MainLine& line :
           familyLines(scene.camera, directions[i], candidates, jitter, unsigned(17 + i))) {
        bool clear = true;
        for (std::size_t other = 0; other < directions.size(); ++other) {
          const VanishingTruth& t = scene.truths[other];
          if (other != i && !t.infinite && distance(line, t.x, t.y) < pixels) clear = false;
        }
        if (clear && int(kept.size()) < counts[i]) kept.push_back(line);
      }
    }
    scene.families.push_back(kept);
  }
  return scene;
}

// Point p of the result is the point of family p, of type infinite[p], with exactly that
// family's lines; no line is left over.
void expectTypes(const Result& result, const std::array<int, 3>& infinite) {
  ASSERT_TRUE(result.found) << result.status;
  for (std::size_t p = 0; p < 3; ++p) EXPECT_EQ(result.infinite[p], infinite[p]) << p;
}

void expectFamilies(const Result& result, const Scene& scene, const Settings& s,
                    const std::array<int, 3>& infinite) {
  expectTypes(result, infinite);
  for (std::size_t p = 0; p < 3; ++p) {
    SCOPED_TRACE(p);
    expectAt(result.points[p], scene.truths[p], s);
    EXPECT_EQ(result.clusters[p], scene.families[p]);
  }
  EXPECT_TRUE(result.clusters[3].empty());
}

TEST(FindVanishingPoints, TwoFinitePointsAndOneAtInfinity) {
  // Camera turned 35 degrees about the vertical: the two horizontal directions vanish left of
  // and inside the picture, the vertical one at infinity. Fewer lines for each later family.
  const auto d = testing::sceneDirections(35 * PI / 180, 0, 0);
  const Scene scene = makeScene({d[0], d[2], d[1]}, {34, 28, 22});
  const Settings s;
  expectFamilies(search(scene.lines(), s), scene, s, {0, 0, 1});
}

TEST(FindVanishingPoints, LinesWithoutADirectionBelongToNoPoint) {
  const auto d = testing::sceneDirections(35 * PI / 180, 0, 0);
  const Scene scene = makeScene({d[0], d[2], d[1]}, {34, 28, 22});
  std::vector<MainLine> lines = scene.lines();
  const MainLine odd[2] = {{100, 100, 0, 0}, {std::nanf(""), 5, std::nanf(""), 1}};
  lines.insert(lines.begin() + 3, odd[0]);
  lines.push_back(odd[1]);
  const Result result = search(lines);
  ASSERT_TRUE(result.found) << result.status;
  for (std::size_t p = 0; p < 3; ++p) EXPECT_EQ(result.clusters[p], scene.families[p]) << p;
  ASSERT_EQ(result.clusters[3].size(), 2u);
  EXPECT_EQ(result.clusters[3][0], odd[0]);
  EXPECT_TRUE(std::isnan(result.clusters[3][1].px));
}

TEST(FindVanishingPoints, ThreeFinitePoints) {
  // Turned and tilted down: the vertical direction vanishes below the picture.
  const auto d = testing::sceneDirections(35 * PI / 180, 30 * PI / 180, 0);
  const Scene scene = makeScene({d[0], d[1], d[2]}, {34, 28, 22});
  const Settings s;
  expectFamilies(search(scene.lines(), s), scene, s, {0, 0, 0});
}

TEST(FindVanishingPoints, ObliqueFamilyAtInfinityTakesAllItsLines) {
  // Rolled by -60 degrees: the vertical direction stays at infinity but its 25 lines run at
  // 30 degrees on the picture. Each of them has |dx cos phi + dy sin phi| = 1 with the point;
  // in the mixed frame |dx cos phi - dy sin phi| = cos 60 degrees, and none would be taken.
  const auto d = testing::sceneDirections(35 * PI / 180, 0, -60 * PI / 180);
  const Scene scene = makeScene({d[0], d[2], d[1]}, {34, 28, 25}, 0.0);
  ASSERT_EQ(scene.families[2].size(), 25u);
  for (const MainLine& line : scene.families[2]) {
    const double angle = std::atan2(line.dy, line.dx) * 180 / PI;
    ASSERT_NEAR(std::remainder(angle, 180.0), 30.0, 1e-3);
  }
  const Settings s;
  const Result result = search(scene.lines(), s);
  ASSERT_TRUE(result.found) << result.status;
  EXPECT_EQ(result.infinite[2], 1);
  expectAt(result.points[2], scene.truths[2], s);
  EXPECT_EQ(result.clusters[2], scene.families[2]);
  EXPECT_EQ(lineCount(result.clusters), scene.lines().size());
}

TEST(FindVanishingPoints, PointCloserThanTheDuplicateAngleIsRetriedKeepingItsLines) {
  // A far to the right (theta 80 degrees) and a second family G 4.5 azimuth rows from it: 1.8
  // degrees on the sphere, closer than the duplicate angle, yet 3 x 3 windows apart and some
  // 45 pixels away, so that their lines do not mix. G comes out as a duplicate of A in slot 1,
  // keeps its lines there, and slot 1 is searched again. B and C complete an orthogonal triple
  // with A; C vanishes so far away (theta 88 degrees) that it is typed infinite.
  const double theta = 80 * PI / 180, phi = 10 * PI / 180, step = 4.5 * 2 * PI / 800;
  const auto direction = [theta](double azimuth) {
    return Vector3{std::sin(theta) * std::cos(azimuth), std::sin(theta) * std::sin(azimuth),
                   std::cos(theta)};
  };
  const Vector3 a = direction(phi), g = direction(phi + step);
  const Vector3 b{-a[2], 0, a[0]};  // a x (0, 1, 0)
  const Vector3 c{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  Settings s;
  s.w = 3;
  const Scene scene = makeScene({a, g, b, c}, {40, 34, 26, 20}, 0.3, 1.4, s);
  ASSERT_GT(directionDot(float(scene.truths[0].phi), float(scene.truths[0].theta),
                         float(scene.truths[1].phi), float(scene.truths[1].theta)),
            VP_DUPLICATE_DOT);
  const Result result = search(scene.lines(), s);
  expectTypes(result, {0, 0, 1});
  expectAt(result.points[0], scene.truths[0], s);
  expectAt(result.points[1], scene.truths[2], s);
  EXPECT_EQ(result.clusters[0], scene.families[0]);
  std::vector<MainLine> slotOne = scene.families[1];
  slotOne.insert(slotOne.end(), scene.families[2].begin(), scene.families[2].end());
  EXPECT_EQ(result.clusters[1], slotOne);
  EXPECT_EQ(result.clusters[2], scene.families[3]);
  EXPECT_EQ(lineCount(result.clusters), scene.lines().size());
}

TEST(FindVanishingPoints, FinitePointsComeFirstInTheirOrderOfDiscovery) {
  // Found in the order F (34 lines), I (30 vertical lines), F (16 lines). Two lines of the
  // last family also run within 6 degrees of the vertical: the point at infinity, found
  // before, takes them. Out: F, F, I, the lists moving with their points.
  const auto d = testing::sceneDirections(35 * PI / 180, 0, 0);
  const Scene scene = makeScene({d[0], d[1], d[2]}, {34, 30, 16});
  const Settings s;
  std::vector<MainLine> nearVertical, others;
  for (const MainLine& line : scene.families[2]) {
    (std::fabs(line.dy) >= std::cos(6 * PI / 180) ? nearVertical : others).push_back(line);
  }
  ASSERT_FALSE(nearVertical.empty());
  const Result result = search(scene.lines(), s);
  expectTypes(result, {0, 0, 1});
  expectAt(result.points[0], scene.truths[0], s);
  expectAt(result.points[1], scene.truths[2], s);
  expectAt(result.points[2], scene.truths[1], s);
  EXPECT_EQ(result.clusters[0], scene.families[0]);
  EXPECT_EQ(result.clusters[1], others);
  std::vector<MainLine> atInfinity = scene.families[1];
  atInfinity.insert(atInfinity.end(), nearVertical.begin(), nearVertical.end());
  EXPECT_EQ(result.clusters[2], atInfinity);
}

TEST(FindVanishingPoints, ThreePointsAtInfinityKeepTheirOrder) {
  const Scene scene = makeScene({{1, 0, 0}, {std::cos(PI / 3), std::sin(PI / 3), 0},
                                 {std::cos(2 * PI / 3), std::sin(2 * PI / 3), 0}},
                                {30, 25, 20});
  const Settings s;
  expectFamilies(search(scene.lines(), s), scene, s, {1, 1, 1});
}

TEST(FindVanishingPoints, NoPointIsInfiniteAboveARightAngle) {
  // The vertical family's point is then finite, so far away that no line passes near it.
  const auto d = testing::sceneDirections(35 * PI / 180, 0, 0);
  const Scene scene = makeScene({d[0], d[2], d[1]}, {34, 28, 22});
  Settings s;
  s.infiniteAngle = 2.0f;
  const Result result = search(scene.lines(), s);
  expectTypes(result, {0, 0, 0});
  EXPECT_EQ(result.clusters[0], scene.families[0]);
  EXPECT_EQ(result.clusters[1], scene.families[1]);
  EXPECT_TRUE(result.clusters[2].empty());
  EXPECT_EQ(result.clusters[3], scene.families[2]);
}

TEST(FindVanishingPoints, EmptiedAccumulatorEndsInTenDuplicates) {
  // One family only: point 0 takes every line. The empty accumulator then gives the first
  // window, phi = 0 and theta = pi/2 (infinite, direction (1, 0)), again and again.
  const auto d = testing::sceneDirections(35 * PI / 180, 0, 0);
  const Scene scene = makeScene({d[2]}, {30});
  Result result;
  result.clusters[0] = {MainLine{1, 2, 3, 4}};
  const VpLineClusters before = result.clusters;
  std::unique_ptr<std::uint32_t[]> accumulator;
  std::uint32_t maximum = 0;
  const std::vector<MainLine> lines = scene.lines();
  ASSERT_TRUE(hemisphereHough(accumulator, maximum, lines.data(), nullptr, 30, 600, 800, 5, 640,
                              480));
  takeStatus();
  EXPECT_FALSE(findVanishingPoints(result.points, result.infinite, result.clusters,
                                   accumulator.get(), lines.data(), nullptr, 30, 600, 800, 5, 640,
                                   480, 0.04f, 1.525f, 6));
  EXPECT_EQ(takeStatus(), STATUS_NO_THREE_VPS);
  EXPECT_EQ(result.infinite[0], 0);
  expectAt(result.points[0], scene.truths[0], Settings{});
  for (int p = 1; p < 3; ++p) {
    EXPECT_EQ(result.infinite[p], 1);
    EXPECT_EQ(result.points[p].phi, 0.0f);
    EXPECT_EQ(result.points[p].theta, std::acos(0.0f));
    EXPECT_EQ(result.points[p].x, 1.0f);
    EXPECT_EQ(result.points[p].y, 0.0f);
  }
  for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(result.clusters[k], before[k]);
}

// Ghost points: A, B, C, and around A and around B up to eight further points, each closer to
// it than the duplicate angle (1.5 degrees in theta, 3.5 in phi, or both). Each point is five
// lines crossing there, with a weight per point: A 100, its ghosts 80, B 70, its ghosts 50,
// C 30, so that slot 1 meets every ghost of A before B, and slot 2 every ghost of B before C.
// A finer accumulator on a large picture keeps the ghosts apart in cells and in pixels.
struct GhostScene {
  Settings settings;
  std::vector<MainLine> lines;
  std::vector<std::uint32_t> weights;
  std::vector<std::vector<MainLine>> points;  // A, A's ghosts, B, B's ghosts, C
};

GhostScene ghostScene(int ghostsOfA, int ghostsOfB) {
  GhostScene scene;
  Settings& s = scene.settings;
  s.e = 2400, s.a = 3200, s.w = 3, s.width = 6400, s.height = 4800, s.maxDistance = 0.00125f;
  const SceneCamera camera = testing::sceneCamera(s.width, s.height);
  const double degree = PI / 180;
  struct Point {
    double x, y;
    std::uint32_t weight;
  };
  std::vector<Point> points;
  const auto add = [&](double theta, double phi, std::uint32_t weight) {
    const double r = camera.f * std::tan(theta);
    points.push_back({camera.cx + r * std::cos(phi), camera.cy + r * std::sin(phi), weight});
  };
  const auto ghosts = [&](double theta, double phi, std::uint32_t weight, int count) {
    const double offsets[8][2] = {{0, 3.5}, {0, -3.5}, {1.5, 0},     {-1.5, 0},
                                  {1.5, 3.5}, {-1.5, -3.5}, {1.5, -3.5}, {-1.5, 3.5}};
    for (int i = 0; i < count; ++i) {
      add(theta + offsets[i][0] * degree, phi + offsets[i][1] * degree, weight);
    }
  };
  add(0.4, 20 * degree, 100);
  ghosts(0.4, 20 * degree, 80, ghostsOfA);
  add(0.55, 150 * degree, 70);
  ghosts(0.55, 150 * degree, 50, ghostsOfB);
  add(0.7, 270 * degree, 30);
  // Five lines through each point, 15 degrees or more apart, each clear of every other point
  // by three tolerances; the directions turn from point to point so that no two points send
  // parallel lines.
  const double clearance = 3 * s.maxDistance * s.height;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::vector<MainLine> own;
    for (int k = 0; k < 48 && own.size() < 5; ++k) {
      const double angle = k * 3.75 * degree + 2.39996 * double(i);
      const Point& p = points[i];
      const MainLine line = lineThrough(p.x, p.y, p.x + std::cos(angle), p.y + std::sin(angle));
      bool clear = true;
      for (std::size_t q = 0; q < points.size(); ++q) {
        if (q != i && distance(line, points[q].x, points[q].y) < clearance) clear = false;
      }
      if (!clear) continue;
      own.push_back(line);
      k += 3;
    }
    scene.points.push_back(own);
    scene.lines.insert(scene.lines.end(), own.begin(), own.end());
    scene.weights.insert(scene.weights.end(), own.size(), points[i].weight);
  }
  return scene;
}

std::vector<MainLine> sorted(std::vector<MainLine> lines) {
  std::sort(lines.begin(), lines.end(), [](const MainLine& a, const MainLine& b) {
    return std::tie(a.px, a.py, a.dx, a.dy) < std::tie(b.px, b.py, b.dx, b.dy);
  });
  return lines;
}

// The lines of points [first, end) of a ghost scene.
std::vector<MainLine> linesOf(const GhostScene& scene, std::size_t first, std::size_t end) {
  std::vector<MainLine> lines;
  for (std::size_t i = first; i < end; ++i) {
    lines.insert(lines.end(), scene.points[i].begin(), scene.points[i].end());
  }
  return sorted(lines);
}

TEST(FindVanishingPoints, TheSlotsShareTenRetries) {
  struct Case {
    int ghostsOfA, ghostsOfB;
  };
  // Nine duplicates in all pass, however they fall on the two slots; the tenth fails.
  for (const Case c : {Case{5, 4}, Case{4, 5}, Case{8, 1}, Case{5, 5}, Case{8, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.ghostsOfA << " + " << c.ghostsOfB);
    const GhostScene scene = ghostScene(c.ghostsOfA, c.ghostsOfB);
    for (const auto& point : scene.points) ASSERT_EQ(point.size(), 5u);
    const Result result = search(scene.lines, scene.settings, &scene.weights);
    if (c.ghostsOfA + c.ghostsOfB >= VP_SEARCH_RETRIES) {
      EXPECT_FALSE(result.found);
      EXPECT_EQ(result.status, STATUS_NO_THREE_VPS);
      continue;
    }
    ASSERT_TRUE(result.found) << result.status;
    const std::size_t b = 1 + std::size_t(c.ghostsOfA);
    EXPECT_EQ(result.clusters[0], scene.points[0]);
    // Each retried slot keeps the lines of its duplicates.
    EXPECT_EQ(sorted(result.clusters[1]), linesOf(scene, 1, b + 1));
    EXPECT_EQ(sorted(result.clusters[2]), linesOf(scene, b + 1, scene.points.size()));
    EXPECT_TRUE(result.clusters[3].empty());
  }
}

TEST(FindVanishingPoints, RejectsInvalidArguments) {
  const auto d = testing::sceneDirections(35 * PI / 180, 0, 0);
  const std::vector<MainLine> lines = makeScene({d[0], d[2], d[1]}, {10, 10, 10}).lines();
  std::unique_ptr<std::uint32_t[]> accumulator;
  std::uint32_t maximum = 0;
  ASSERT_TRUE(hemisphereHough(accumulator, maximum, lines.data(), nullptr, 30, 600, 800, 5, 640,
                              480));
  VanishingPoint points[3];
  std::uint8_t infinite[3];
  VpLineClusters clusters;
  struct Case {
    VanishingPoint* points;
    std::uint8_t* infinite;
    std::uint32_t* accumulator;
    const MainLine* lines;
    std::uint32_t count;
    std::int32_t e, a, w;
    std::uint32_t width, height;
  };
  std::uint32_t* cells = accumulator.get();
  const MainLine* l = lines.data();
  const Case cases[] = {
      {nullptr, infinite, cells, l, 30, 600, 800, 5, 640, 480},
      {points, nullptr, cells, l, 30, 600, 800, 5, 640, 480},
      {points, infinite, nullptr, l, 30, 600, 800, 5, 640, 480},
      {points, infinite, cells, nullptr, 30, 600, 800, 5, 640, 480},
      {points, infinite, cells, l, 0, 600, 800, 5, 640, 480},
      {points, infinite, cells, l, 30, 3, 800, 5, 640, 480},
      {points, infinite, cells, l, 30, 600, 3, 5, 640, 480},
      {points, infinite, cells, l, 30, 600, 800, 6, 640, 480},
      {points, infinite, cells, l, 30, 600, 800, 1, 640, 480},
      {points, infinite, cells, l, 30, 600, 800, 5, 0, 480},
      {points, infinite, cells, l, 30, 600, 800, 5, 640, 0},
  };
  for (const Case& c : cases) {
    takeStatus();
    EXPECT_FALSE(findVanishingPoints(c.points, c.infinite, clusters, c.accumulator, c.lines,
                                     nullptr, c.count, c.e, c.a, c.w, c.width, c.height, 0.04f,
                                     1.525f, 6));
    EXPECT_EQ(takeStatus(), STATUS_INVALID_ARGUMENT);
  }
}

}  // namespace
}  // namespace vorn
