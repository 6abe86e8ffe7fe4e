// Synthetic photographs of the inside of a box whose five walls carry known pictures, taken by
// a known camera: the photograph, its true calibration, wall pictures and vanishing points.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/image.h"
#include "core/tip_scene.h"
#include "detect/vanishing_point.h"

namespace vorn::testing {

// Conventions, shared with the calibration and the scene record:
// - Box frame: the viewer at the origin, x right, y up, z toward the viewer. The box spans
//   x -left..right, y -floor..ceiling, z -background..0; its front face (z = 0, the viewer's
//   plane) is open, so rays leaving through it see black.
// - Camera frame: the camera at the origin looks along -z, the image plane is z = -f, and f is
//   in units of half the image height (vertical field of view 2 atan(1/f)). A box point v is
//   rotation * v in the camera frame; the rotation's columns are the box axes seen from the
//   camera.
// - Pixels: pixel (i, j) (column i, row j, row 0 at the top) covers the square [i, i+1) x
//   [j, j+1) of continuous pixel coordinates (px, py); those map to the normalised image
//   coordinates x = (2 px - W) / H, y = -(2 py - H) / H, so that px = W/2 is the image centre.
//   Pixel centres are at half-integers: code that puts them at integers sees everything shifted
//   by half a pixel.
// - Walls: index 0..4 = background, left wall, right wall, floor, ceiling, each with the corners
//   of its polygon (0 1 2 3 / 4 0 3 7 / 1 5 6 2 / 1 0 4 5 / 3 2 6 7 of the corner table of the
//   box). A wall point has texture coordinates (s, t): s along the edge from polygon corner 0 to
//   corner 1, t along the edge from corner 0 to corner 3, both 0..1. Its picture's column
//   floor(s * width) and row floor(t * height) (row 0 along the edge from corner 0 to corner 1)
//   give its colour: the same layout as an extracted texture.
//
// Typical use:
//   SyntheticRoom room;                 // the default distances 100 and 20
//   paintTiles(room);
//   SyntheticCamera camera;             // 640 x 480
//   camera.focalLength = focalLengthForFov(60.0);
//   camera.rotation = cameraRotation(20.0, 10.0, 0.0);   // three finite vanishing points
//   const Image photo = renderRoom(room, camera);
//   const TrueVanishingPoints truth = trueVanishingPoints(camera);
//   ... then compare a calibration with rotationErrorDegrees, or put the truth into a scene
//   with putTrueCalibration and compare its textures with wallPoint, projectToPixel and
//   wallColour.

struct SyntheticCamera {
  std::uint32_t width = 640;
  std::uint32_t height = 480;
  double focalLength = 2.0;
  std::array<double, 9> rotation = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // row-major

  double fieldOfViewDegrees() const;
};

// A block of one flat colour standing on the floor inside the room: its bottom face on the
// floor, centred on (x, z) of the floor; its front face, width by height, faces direction yaw
// (0: toward the viewer, +z; positive turns it toward +x, as a camera panned by the same angle
// looks at it square on). A depth of 0 makes it a flat panel.
struct SyntheticBlock {
  double x = 0.0;
  double z = -60.0;
  double width = 10.0;
  double depth = 0.0;
  double height = 15.0;
  double yawDegrees = 0.0;
  std::uint32_t colour = 0x808080;
};

struct SyntheticRoom {
  double backgroundDistance = 100.0;
  double leftWallDistance = 20.0;
  double rightWallDistance = 20.0;
  double floorDistance = 20.0;
  double ceilingDistance = 20.0;
  // Five 24-bit pictures, in wall order; paintTiles fills them.
  std::vector<Image> walls;
  // An object in front of the walls, drawn by renderRoom when present.
  std::optional<SyntheticBlock> block;
};

// The eight corners of the room's block in the box frame: the four of the floor face, then the
// four above them (each face bottom left, bottom right, rear right, rear left as seen from its
// front). Needs the block.
std::array<std::array<double, 3>, 8> blockCorners(const SyntheticRoom& room);
// The block's outline in the photograph: the convex hull of its projected corners in continuous
// pixel coordinates, counter-clockwise on the screen; empty when a corner is not in front of
// the camera or there is no block.
std::vector<std::array<double, 2>> blockOutline(const SyntheticRoom& room,
                                                const SyntheticCamera& camera);

// The focal length of a vertical field of view in degrees.
double focalLengthForFov(double degrees);

// The rotation of a camera standing in the box and turned by pan (about the box's vertical
// axis, positive to the left), then tilt (about its own horizontal axis, positive upward), then
// roll (about its optical axis, counter-clockwise). All zero: the identity, looking at the
// background. Finite vanishing points: pan and tilt zero give one (the depth axis), pan alone
// two (the vertical axis stays infinite), pan and tilt three; roll alone keeps one.
std::array<double, 9> cameraRotation(double panDegrees, double tiltDegrees, double rollDegrees);

// A checkerboard of tilesAcross x tilesDown tiles on a width x height picture: neighbouring
// tiles alternate between bright and dark (strong straight edges for the line detection), and
// each tile has its own tint drawn from (column, row, seed), so a misplaced or flipped
// texture shows in its colours.
Image makeTiledPicture(std::uint32_t width, std::uint32_t height, std::uint32_t tilesAcross,
                       std::uint32_t tilesDown, std::uint32_t seed);
// Stripes of equal width alternating between two colours (0xRRGGBB), across the picture's
// columns (vertical = true: the stripe edges run from the top row to the bottom row) or its rows.
Image makeStripedPicture(std::uint32_t width, std::uint32_t height, std::uint32_t stripes,
                         bool vertical, std::uint32_t colourA, std::uint32_t colourB);

// Gives the room's five walls tiles of about tileSize x tileSize box units (at least one per
// wall side) of pixelsPerTile pixels, from the room's distances; wall w gets seed w.
void paintTiles(SyntheticRoom& room, double tileSize = 5.0, std::uint32_t pixelsPerTile = 16);

// The photograph: a 24-bit image of the camera's size, each pixel the mean of samplesPerSide x
// samplesPerSide rays spread evenly over its square (1: one ray through its centre), rounded.
// The room's distances must be positive (the viewer inside the box). About 0.6 s for
// 4000 x 3000 pixels at one ray each.
Image renderRoom(const SyntheticRoom& room, const SyntheticCamera& camera, int samplesPerSide = 2);

// The box-frame point of a wall at texture coordinates (s, t).
std::array<double, 3> wallPoint(const SyntheticRoom& room, int wall, double s, double t);
// The colour (0xRRGGBB) of a wall's picture at texture coordinates (s, t), clamped to the
// picture.
std::uint32_t wallColour(const SyntheticRoom& room, int wall, double s, double t);
// Projects a box-frame point into the photograph: its continuous pixel coordinates; false when
// it does not lie in front of the camera.
bool projectToPixel(const SyntheticCamera& camera, const std::array<double, 3>& boxPoint,
                    double& px, double& py);

// The vanishing points of the box's three axes as the search reports them: finite points first,
// each type in axis order x, y, z. A finite record holds the position in continuous pixel
// coordinates, an infinite one the unit image direction (x right, y up) along the axis; phi and
// theta are those the search gives a point at that position, with its nominal camera (principal
// point (W/2 - 0.25, H/2 - 0.25), focal length the smaller of the two in pixels). A point is
// infinite when that theta reaches infiniteAngle (the search's default setting below), or when
// the axis lies in the image plane. calibrateCamera on these records with the camera's size
// gives back the camera's focal length and, up to a quarter turn about the box's vertical axis,
// its rotation.
struct TrueVanishingPoints {
  std::array<VanishingPoint, 3> points;
  std::array<std::uint8_t, 3> infinite;
  std::array<int, 3> axis;  // box axis of each record: 0 x, 1 y, 2 z
  int finiteCount;
};
TrueVanishingPoints trueVanishingPoints(const SyntheticCamera& camera,
                                        double infiniteAngle = 1.525);

// The smallest angle in degrees between a calibrated rotation and the camera's, over the four
// quarter turns of the box about its vertical axis (the calibration cannot tell those apart: the
// walls of a box look the same after a quarter turn).
double rotationErrorDegrees(const float* rotation, const SyntheticCamera& camera);

// Puts the camera's calibration and the room's distances into a scene record: focalLength,
// detectedFov, rotation, the five distances and the image size. Building the box is left to
// the caller.
void putTrueCalibration(TipSceneRecord& scene, const SyntheticRoom& room,
                        const SyntheticCamera& camera);

}  // namespace vorn::testing
