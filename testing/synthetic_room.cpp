// Ray casting of a textured box seen from inside by a known camera, and the camera's true
// vanishing points and calibration, as fixtures for the calibration, texture and pipeline tests.
#include "testing/synthetic_room.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorn::testing {

namespace {

using Vec = std::array<double, 3>;

// Corner indices of the five wall polygons, in wall order.
constexpr int WALL_CORNERS[5][4] = {
    {0, 1, 2, 3}, {4, 0, 3, 7}, {1, 5, 6, 2}, {1, 0, 4, 5}, {3, 2, 6, 7}};

// The viewer is the origin, with x right, y up and the view along -z. Corners 0 to 3 go round the
// back wall from the bottom left: bottom right, top right, top left. Corners 4 to 7 repeat them in
// the viewer's own plane, z = 0, where the room is open.
Vec corner(const SyntheticRoom& room, int index) {
  const double x = (index == 1 || index == 2 || index == 5 || index == 6) ? room.rightWallDistance
                                                                          : -room.leftWallDistance;
  const double y = (index % 4 == 2 || index % 4 == 3) ? room.ceilingDistance : -room.floorDistance;
  const double z = index < 4 ? -room.backgroundDistance : 0.0;
  return {x, y, z};
}

Vec minus(const Vec& a, const Vec& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The wall's corner 0 and its two edges (corner 0 to 1, corner 0 to 3).
struct WallFrame {
  // The edges keep their full length, so texture coordinates run from 0 to 1 along them whatever
  // the wall's size.
  Vec origin, edge1, edge3;
};

// The order in WALL_CORNERS decides which way a picture lies on its wall. The floor, for example,
// starts at the back right corner, so its s grows to the left and its t toward the viewer.
WallFrame wallFrame(const SyntheticRoom& room, int wall) {
  const Vec origin = corner(room, WALL_CORNERS[wall][0]);
  return {origin, minus(corner(room, WALL_CORNERS[wall][1]), origin),
          minus(corner(room, WALL_CORNERS[wall][3]), origin)};
}

std::uint32_t clampChannel(int value) { return std::uint32_t(std::clamp(value, 0, 255)); }

std::uint32_t pixelOf(const Image& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.rows[y] + 3 * std::size_t(x);
  return std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

// Box-frame direction of camera-frame direction d: the transpose of the rotation applied.
Vec toBoxFrame(const std::array<double, 9>& r, const Vec& d) {
  // The transpose undoes the rotation only because its columns are orthonormal. The length of d is
  // kept, so a ray parameter means the same in both frames.
  return {r[0] * d[0] + r[3] * d[1] + r[6] * d[2], r[1] * d[0] + r[4] * d[1] + r[7] * d[2],
          r[2] * d[0] + r[5] * d[1] + r[8] * d[2]};
}

// The wall a ray from the viewer along box direction d meets first, and where; -1 when it
// leaves through the open front.
int castRay(const SyntheticRoom& room, const Vec& d, Vec& hit, double& t) {
  // A ray that does not go toward the back wall, or whose depth is NaN, is turned away here with
  // hit and t unset, so callers must test the result before using them.
  if (!(d[2] < 0.0)) return -1;
  int wall = 0;
  // The back wall is the first candidate because its plane is crossed by every ray that gets this
  // far; the others replace it only when strictly nearer. With the back wall at 10, the left wall
  // at 2 and d = (-0.5, 0, -1), t drops from 10 to 4 and the hit is (-2, 0, -4).
  t = -room.backgroundDistance / d[2];
  const auto consider = [&](double distance, double component, int candidate) {
    const double along = distance / component;
    if (along < t) t = along, wall = candidate;
  };
  // The sign tests pick the one wall of each pair that the ray approaches, which keeps the
  // quotient positive and avoids a division by zero.
  if (d[0] < 0.0) consider(-room.leftWallDistance, d[0], 1);
  if (d[0] > 0.0) consider(room.rightWallDistance, d[0], 2);
  if (d[1] < 0.0) consider(-room.floorDistance, d[1], 3);
  if (d[1] > 0.0) consider(room.ceilingDistance, d[1], 4);
  hit = {t * d[0], t * d[1], t * d[2]};
  return wall;
}

// Texture coordinates of a point on the wall of that frame.
void wallCoordinates(const WallFrame& frame, const Vec& point, double& s, double& t) {
  const Vec offset = minus(point, frame.origin);
  // Dividing by the squared length both projects and normalises: a point 1 along an edge of length
  // 4 gives 4 / 16 = 0.25.
  s = dot(offset, frame.edge1) / dot(frame.edge1, frame.edge1);
  t = dot(offset, frame.edge3) / dot(frame.edge3, frame.edge3);
}

// The block's axes: across its front face, up, and out of its front face.
struct BlockFrame {
  Vec centre, across, out;
};

// Needs room.block to be set. The centre is the middle of the block's base on the floor, not of
// its body. At yaw 0 the front face looks along +z, toward the viewer's plane; a positive yaw
// turns it toward +x, which it reaches at 90 degrees.
BlockFrame blockFrame(const SyntheticRoom& room) {
  const SyntheticBlock& block = *room.block;
  const double yaw = block.yawDegrees * std::numbers::pi / 180.0;
  return {{block.x, -room.floorDistance, block.z},
          {std::cos(yaw), 0.0, -std::sin(yaw)},
          {std::sin(yaw), 0.0, std::cos(yaw)}};
}

// Where a ray from the viewer along d enters the block: the ray parameter, or infinity when it
// misses. Slabs along the block's three axes; a slab of no thickness (a panel) is hit where the
// ray crosses its plane.
double castBlock(const SyntheticRoom& room, const Vec& d) {
  // Infinity stands for a miss, so renderRoom can compare the result with the wall's distance
  // without a special case.
  if (!room.block) return INFINITY;
  const SyntheticBlock& block = *room.block;
  const BlockFrame frame = blockFrame(room);
  const Vec origin = minus(Vec{0.0, 0.0, 0.0}, frame.centre);
  const Vec up{0.0, 1.0, 0.0};
  const struct {
    Vec axis;
    double low, high;
  } slabs[3] = {{frame.across, -block.width / 2.0, block.width / 2.0},
                {up, 0.0, block.height},
                {frame.out, -block.depth / 2.0, block.depth / 2.0}};
  // The ray is inside the block where it is inside all three slabs at once, so the latest entry
  // and the earliest exit are kept. Starting at 0 leaves out whatever lies behind the viewer.
  double enter = 0.0, leave = INFINITY;
  for (const auto& slab : slabs) {
    const double start = dot(origin, slab.axis), rate = dot(d, slab.axis);
    // A ray parallel to a slab is either within it all along or never; dividing by the zero rate
    // could give NaN.
    if (rate == 0.0) {
      if (start < slab.low || start > slab.high) return INFINITY;
      continue;
    }
    double t0 = (slab.low - start) / rate, t1 = (slab.high - start) / rate;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0), leave = std::min(leave, t1);
  }
  // Equality must count as a hit: a panel of depth 0 has the same entry and exit, say 4 and 4. A
  // viewer inside the block has an entry of 0 and sees no block.
  return enter <= leave && enter > 0.0 ? enter : INFINITY;
}

// One added turn is enough, because the angles come from atan2 and are not below -pi; the result
// is in 0 to 2 pi.
double wrapAngle(double angle) { return angle < 0.0 ? angle + 2.0 * std::numbers::pi : angle; }

}  // namespace

double SyntheticCamera::fieldOfViewDegrees() const {
  // The focal length is in units of half the image height, so this is the vertical angle: a focal
  // length of 1 gives 90 degrees, 2 gives about 53.1.
  return 2.0 * std::atan(1.0 / focalLength) * 180.0 / std::numbers::pi;
}

double focalLengthForFov(double degrees) {
  // Dividing by 360 halves the angle and converts it to radians in one step. This is the inverse
  // of fieldOfViewDegrees for angles between 0 and 180.
  return 1.0 / std::tan(degrees * std::numbers::pi / 360.0);
}

// The roll acts first, about the camera's own view axis, then the tilt, then the pan about the
// vertical. A positive pan looks left, a positive tilt looks up, and a positive roll raises the
// camera's right side.
std::array<double, 9> cameraRotation(double panDegrees, double tiltDegrees, double rollDegrees) {
  const double toRadians = std::numbers::pi / 180.0;
  const double a = panDegrees * toRadians, b = tiltDegrees * toRadians, c = rollDegrees * toRadians;
  // The camera's axes in the box frame: Ry(pan) Rx(tilt) Rz(roll).
  const double ry[9] = {std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a)};
  const double rx[9] = {1, 0, 0, 0, std::cos(b), -std::sin(b), 0, std::sin(b), std::cos(b)};
  const double rz[9] = {std::cos(c), -std::sin(c), 0, std::sin(c), std::cos(c), 0, 0, 0, 1};
  const auto multiply = [](const double* p, const double* q, double* out) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        out[3 * i + j] = p[3 * i] * q[j] + p[3 * i + 1] * q[3 + j] + p[3 * i + 2] * q[6 + j];
  };
  double yx[9], cameraToBox[9];
  multiply(ry, rx, yx);
  multiply(yx, rz, cameraToBox);
  // The box's axes in the camera frame are the rows of that matrix.
  std::array<double, 9> rotation{};
  // Transposing inverts the matrix, since a product of rotations is orthonormal. Column j of the
  // result is then box axis j in camera coordinates, which is how toBoxFrame and
  // trueVanishingPoints read it.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) rotation[3 * i + j] = cameraToBox[3 * j + i];
  return rotation;
}

Image makeTiledPicture(std::uint32_t width, std::uint32_t height, std::uint32_t tilesAcross,
                       std::uint32_t tilesDown, std::uint32_t seed) {
  Image picture(width, height, 24);
  for (std::uint32_t y = 0; y < height; ++y) {
    // The 64-bit product cannot overflow, and the division spreads a remainder over the tiles: 10
    // rows in 3 tiles become 4, 3 and 3.
    const std::uint32_t row = std::uint32_t(std::uint64_t(y) * tilesDown / height);
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint32_t column = std::uint32_t(std::uint64_t(x) * tilesAcross / width);
      // With tints of at most 20 either way, light tiles stay within 185 to 225 and dark ones
      // within 30 to 70, so neighbours differ by at least 115 in each channel.
      const int base = (column + row) % 2 == 0 ? 205 : 50;
      // The same column, row and seed give the same tint on every run. Unsigned products wrap
      // without harm, and seed + 1 lets seed 0 contribute too.
      const std::uint32_t hash =
          (column * 73856093u) ^ (row * 19349663u) ^ ((seed + 1) * 83492791u);
      std::uint8_t* p = picture.rows[y] + 3 * std::size_t(x);
      for (int channel = 0; channel < 3; ++channel) {
        const int tint = int((hash >> (8 * channel)) % 41u) - 20;
        p[channel] = std::uint8_t(clampChannel(base + tint));
      }
    }
  }
  return picture;
}

Image makeStripedPicture(std::uint32_t width, std::uint32_t height, std::uint32_t stripes,
                         bool vertical, std::uint32_t colourA, std::uint32_t colourB) {
  Image picture(width, height, 24);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Vertical stripes alternate along x, the others along y. The 64-bit type keeps the product
      // below from overflowing; 100 pixels in 4 stripes change colour at 25, 50 and 75, starting
      // with colourA.
      const std::uint64_t along = vertical ? x : y, size = vertical ? width : height;
      const std::uint32_t colour = (along * stripes / size) % 2 == 0 ? colourA : colourB;
      std::uint8_t* p = picture.rows[y] + 3 * std::size_t(x);
      p[0] = std::uint8_t(colour >> 16), p[1] = std::uint8_t(colour >> 8),
      p[2] = std::uint8_t(colour);
    }
  }
  return picture;
}

void paintTiles(SyntheticRoom& room, double tileSize, std::uint32_t pixelsPerTile) {
  // Old pictures are dropped first, since wallColour finds a picture by its position and the five
  // must be pushed in wall order.
  room.walls.clear();
  for (int wall = 0; wall < 5; ++wall) {
    const WallFrame frame = wallFrame(room, wall);
    // A wall gets a whole number of tiles, at least one, so tileSize is only approximate: an edge
    // of 5 with tiles of 2 rounds 2.5 up to 3 tiles of about 1.67.
    const auto tiles = [&](const Vec& edge) {
      return std::max<std::uint32_t>(
          1, std::uint32_t(std::lround(std::sqrt(dot(edge, edge)) / tileSize)));
    };
    const std::uint32_t across = tiles(frame.edge1), down = tiles(frame.edge3);
    room.walls.push_back(makeTiledPicture(across * pixelsPerTile, down * pixelsPerTile, across,
                                          down, std::uint32_t(wall)));
  }
}

// The room needs a picture for each wall that is hit; wallColour throws when one is lacking. Each
// pixel is the mean of n x n rays, with n at least 1.
Image renderRoom(const SyntheticRoom& room, const SyntheticCamera& camera, int samplesPerSide) {
  const int n = std::max(1, samplesPerSide);
  const double w = camera.width, h = camera.height, f = camera.focalLength;
  Image photo(camera.width, camera.height, 24);
  WallFrame frames[5];
  for (int wall = 0; wall < 5; ++wall) frames[wall] = wallFrame(room, wall);
  for (std::uint32_t row = 0; row < camera.height; ++row) {
    for (std::uint32_t column = 0; column < camera.width; ++column) {
      std::uint32_t sum[3] = {0, 0, 0};
      for (int b = 0; b < n; ++b) {
        for (int a = 0; a < n; ++a) {
          // Samples sit at the centres of the pixel's cells, at offsets 0.25 and 0.75 for n = 2.
          // Pixel edges are at whole numbers here, so a pixel's centre is at a half.
          const double px = column + (a + 0.5) / n, py = row + (b + 0.5) / n;
          // Both coordinates are divided by the height, so the picture spans -1 to 1 vertically
          // and, at 640 x 480, about -1.33 to 1.33 across. The y sign turns because rows count
          // downward.
          const Vec ray{(2.0 * px - w) / h, -(2.0 * py - h) / h, -f};
          Vec hit;
          double along;
          const Vec d = toBoxFrame(camera.rotation, ray);
          const int wall = castRay(room, d, hit, along);
          if (wall < 0) continue;  // out through the open front: black
          std::uint32_t colour;
          // Both distances are parameters of the same unnormalised direction d, so they compare
          // directly.
          if (castBlock(room, d) < along) {
            colour = room.block->colour;
          } else {
            double s, t;
            wallCoordinates(frames[wall], hit, s, t);
            colour = wallColour(room, wall, s, t);
          }
          sum[0] += colour >> 16, sum[1] += (colour >> 8) & 0xFF, sum[2] += colour & 0xFF;
        }
      }
      std::uint8_t* p = photo.rows[row] + 3 * std::size_t(column);
      // All samples count, also those that left through the front, so a partly open pixel is
      // darkened. Adding half the count rounds to nearest: a sum of 602 over 4 samples gives 151.
      const std::uint32_t count = std::uint32_t(n * n);
      for (int channel = 0; channel < 3; ++channel)
        p[channel] = std::uint8_t((sum[channel] + count / 2) / count);
    }
  }
  return photo;
}

std::array<double, 3> wallPoint(const SyntheticRoom& room, int wall, double s, double t) {
  const WallFrame frame = wallFrame(room, wall);
  Vec point;
  for (int axis = 0; axis < 3; ++axis)
    point[axis] = frame.origin[axis] + s * frame.edge1[axis] + t * frame.edge3[axis];
  return point;
}

// Takes the nearest pixel without blending. The clamp catches s = 1, which would index one past
// the end, and slightly negative values from rounding, before the conversion to unsigned.
std::uint32_t wallColour(const SyntheticRoom& room, int wall, double s, double t) {
  const Image& picture = room.walls.at(std::size_t(wall));
  const auto index = [](double coordinate, std::uint32_t size) {
    const double scaled = std::floor(coordinate * size);
    return std::uint32_t(std::clamp(scaled, 0.0, double(size - 1)));
  };
  return pixelOf(picture, index(s, picture.width), index(t, picture.height));
}

bool projectToPixel(const SyntheticCamera& camera, const std::array<double, 3>& boxPoint,
                    double& px, double& py) {
  const auto& r = camera.rotation;
  Vec p;
  for (int i = 0; i < 3; ++i)
    p[i] = r[3 * i] * boxPoint[0] + r[3 * i + 1] * boxPoint[1] + r[3 * i + 2] * boxPoint[2];
  // The camera looks along -z, so a point at or behind its plane has no image; px and py are then
  // left untouched.
  if (!(p[2] < 0.0)) return false;
  const double x = -camera.focalLength * p[0] / p[2], y = -camera.focalLength * p[1] / p[2];
  // This inverts the mapping of renderRoom, so a point on the view axis of a 640 x 480 camera
  // lands at (320, 240).
  px = (x * camera.height + camera.width) / 2.0;
  py = (camera.height - y * camera.height) / 2.0;
  return true;
}

// Needs a block in the room. Corners 0 to 3 are the base, starting on the front face, and 4 to 7
// are the same corners raised by the height.
std::array<std::array<double, 3>, 8> blockCorners(const SyntheticRoom& room) {
  const SyntheticBlock& block = *room.block;
  const BlockFrame frame = blockFrame(room);
  std::array<std::array<double, 3>, 8> corners{};
  const double alongs[4] = {-0.5, 0.5, 0.5, -0.5}, outs[4] = {0.5, 0.5, -0.5, -0.5};
  for (int level = 0; level < 2; ++level) {
    for (int k = 0; k < 4; ++k) {
      Vec& c = corners[std::size_t(4 * level + k)];
      for (int axis = 0; axis < 3; ++axis) {
        c[std::size_t(axis)] = frame.centre[std::size_t(axis)] +
                               alongs[k] * block.width * frame.across[std::size_t(axis)] +
                               outs[k] * block.depth * frame.out[std::size_t(axis)];
      }
      c[1] += level * block.height;
    }
  }
  return corners;
}

std::vector<std::array<double, 2>> blockOutline(const SyntheticRoom& room,
                                                const SyntheticCamera& camera) {
  if (!room.block) return {};
  std::vector<std::array<double, 2>> points;
  for (const Vec& c : blockCorners(room)) {
    double px, py;
    // One corner behind the camera makes the whole outline empty, since a hull of the remaining
    // corners would be wrong.
    if (!projectToPixel(camera, c, px, py)) return {};
    points.push_back({px, py});
  }
  // Monotone chain; y grows downward, so a left turn in (x, y) is clockwise on the screen and
  // the chain is reversed at the end.
  std::sort(points.begin(), points.end());
  const auto cross = [](const std::array<double, 2>& o, const std::array<double, 2>& a,
                        const std::array<double, 2>& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  };
  std::vector<std::array<double, 2>> hull(2 * points.size());
  std::size_t n = 0;
  // Popping on a zero cross product also removes collinear and repeated points, such as the
  // coinciding corners of a panel without depth.
  for (std::size_t i = 0; i < points.size(); ++i) {
    while (n >= 2 && cross(hull[n - 2], hull[n - 1], points[i]) <= 0.0) --n;
    hull[n++] = points[i];
  }
  // The second chain runs back from the last point but one. The bound lower keeps it from popping
  // points of the first chain.
  for (std::size_t i = points.size() - 1, lower = n + 1; i-- > 0;) {
    while (n >= lower && cross(hull[n - 2], hull[n - 1], points[i]) <= 0.0) --n;
    hull[n++] = points[i];
  }
  // The second chain ends on the starting point again, so that repeat is cut off.
  hull.resize(n - 1);
  std::reverse(hull.begin(), hull.end());
  return hull;
}

TrueVanishingPoints trueVanishingPoints(const SyntheticCamera& camera, double infiniteAngle) {
  const double w = camera.width, h = camera.height, f = camera.focalLength;
  // Angles are measured from this centre, (319.75, 239.75) at 640 x 480, while px and py stay in
  // picture coordinates. A point nominal pixels away from it has a theta of 45 degrees.
  const double cx = w / 2.0 - 0.25, cy = h / 2.0 - 0.25, nominal = std::min(cx, cy);
  struct Candidate {
    VanishingPoint point;
    bool infinite;
    int axis;
  };
  std::vector<Candidate> finite, infinite;
  for (int axis = 0; axis < 3; ++axis) {
    const double dx = camera.rotation[axis], dy = camera.rotation[3 + axis],
                 dz = camera.rotation[6 + axis];
    // These defaults stand when the axis is parallel to the image plane: a theta of 90 degrees and
    // no finite image.
    double theta = std::numbers::pi / 2.0, px = 0.0, py = 0.0;
    if (dz != 0.0) {
      // Same mapping as projectToPixel, but for a direction. The sign of the axis cancels in the
      // quotients, so an axis pointing behind the camera is handled too.
      px = (-f * dx / dz * h + w) / 2.0;
      py = (h + f * dy / dz * h) / 2.0;
      theta = std::atan(std::hypot(px - cx, py - cy) / nominal);
    }
    if (dz != 0.0 && theta < infiniteAngle) {
      const double phi = wrapAngle(std::atan2(py - cy, px - cx));
      finite.push_back({{float(phi), float(theta), float(px), float(py)}, false, axis});
    } else {
      // An infinite point stores its unit image direction, y up, in place of a pixel position; phi
      // negates uy to match the downward y of finite points. The length is zero only for an axis
      // along the view, whose image near the centre is finite for any sensible infiniteAngle.
      const double length = std::hypot(dx, dy);
      const double ux = dx / length, uy = dy / length;
      const double phi = wrapAngle(std::atan2(-uy, ux));
      infinite.push_back({{float(phi), float(theta), float(ux), float(uy)}, true, axis});
    }
  }
  TrueVanishingPoints result{};
  result.finiteCount = int(finite.size());
  // Finite points come first, each group in axis order, so the axis entries are needed to tell
  // which box axis a point belongs to.
  finite.insert(finite.end(), infinite.begin(), infinite.end());
  for (int i = 0; i < 3; ++i) {
    result.points[i] = finite[i].point;
    result.infinite[i] = finite[i].infinite ? 1 : 0;
    result.axis[i] = finite[i].axis;
  }
  return result;
}

// A quarter turn about the vertical only renames the box's horizontal axes, so the nearest of the
// four turns counts: a pure pan error of 90 degrees gives 0, and one of 50 gives 40.
double rotationErrorDegrees(const float* rotation, const SyntheticCamera& camera) {
  const auto& t = camera.rotation;
  // m = true^T * calibrated: the identity when the two agree.
  double m[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      m[3 * i + j] = t[i] * rotation[j] + t[3 + i] * rotation[3 + j] + t[6 + i] * rotation[6 + j];
  double smallest = 180.0;
  // Whole-number cosines and sines keep the turns exact, free of the rounding that computed values
  // at 90 degrees would bring.
  const int cosines[4] = {1, 0, -1, 0}, sines[4] = {0, 1, 0, -1};
  for (int k = 0; k < 4; ++k) {
    // The quarter turn about y, compared through |Y - m|: a rotation by angle a is at the
    // Frobenius distance 2 sqrt(2) sin(a/2) from the identity, which stays exact for tiny angles.
    const double c = cosines[k], s = sines[k];
    const double turn[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
    double squared = 0.0;
    for (int i = 0; i < 9; ++i) squared += (turn[i] - m[i]) * (turn[i] - m[i]);
    // The cap at 1 keeps asin defined when rounding, or a matrix that is not quite a rotation,
    // pushes the ratio above it.
    const double half = std::asin(std::min(1.0, std::sqrt(squared) / (2.0 * std::sqrt(2.0))));
    smallest = std::min(smallest, 2.0 * half * 180.0 / std::numbers::pi);
  }
  return smallest;
}

// Sets only the camera, the room's distances and the picture size, narrowed to the record's types.
// The block is not recorded, and anything derived from these values has to be built afterwards.
void putTrueCalibration(TipSceneRecord& scene, const SyntheticRoom& room,
                        const SyntheticCamera& camera) {
  scene.focalLength = float(camera.focalLength);
  scene.detectedFov = float(camera.fieldOfViewDegrees());
  for (int i = 0; i < 9; ++i) scene.rotation[i] = float(camera.rotation[i]);
  scene.backgroundDistance = float(room.backgroundDistance);
  scene.leftWallDistance = float(room.leftWallDistance);
  scene.rightWallDistance = float(room.rightWallDistance);
  scene.floorDistance = float(room.floorDistance);
  scene.ceilingDistance = float(room.ceilingDistance);
  scene.imageWidth = std::int32_t(camera.width);
  scene.imageHeight = std::int32_t(camera.height);
}

}  // namespace vorn::testing
