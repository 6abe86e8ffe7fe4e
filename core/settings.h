// The process-wide processing settings and the set of intermediate results to show.
// The option dialogs keep values within the ranges of core/settings_table.h; the library itself
// clamps nothing.
#pragma once

#include <cstdint>

namespace vorn {

// The edge filter, by the index of its entry in the options dialog's list.
enum class EdgeFilter : std::uint8_t {
  DERICHE_LAPLACIAN = 0,  // zero crossings of the Deriche laplacian
  SIMPLE_LAPLACIAN = 1,   // zero crossings of the simple laplacian
  FREI_CHEN = 2,          // maxima of the Frei-Chen gradients
};

enum class ThresholdMode : std::uint8_t { HYSTERESIS = 0, SIMPLE = 1 };

// How many times the picture is halved before detection.
enum class ComputingSpeed : std::int32_t { NORMAL = 0, FAST = 1, VERY_FAST = 2 };

constexpr int halvings(ComputingSpeed speed) { return static_cast<int>(speed); }

// Every processing option with its default at program start: these initialisers are the one
// place the defaults are written (the table of core/settings_table.h reads them from here).
struct Settings {
  EdgeFilter edgeFilter = EdgeFilter::SIMPLE_LAPLACIAN;
  ThresholdMode thresholdMode = ThresholdMode::SIMPLE;
  bool checkNeighbours = false;      // laplacian + hysteresis: check all neighbours
  float dericheAlpha = 1.0f;
  float lowLevel = 5.0f;
  float highLevel = 20.0f;
  std::int32_t angleResolution = 0;  // theta cells; 0 = width of the processed image
  float polarHoughThreshold = 0.2f;
  std::int32_t azimuthCells = 800;
  std::int32_t elevationCells = 600;
  bool useLineContributions = false;
  std::int32_t filterWindowSize = 5;
  float maxDistanceFromFiniteVp = 0.04f;
  float infiniteVpAngle = 1.525f;      // radians
  std::int32_t maxAngleFromInfiniteVp = 6;  // degrees
  ComputingSpeed computingSpeed = ComputingSpeed::FAST;
  float fieldOfView = 48.0f;           // degrees
  std::int32_t maxTextureSize = 1024;
  // Line segments with their support, clustering by direction, an orthogonal frame and a
  // calibration fitted to the lines; off, the detection is the original chain alone. Not stored
  // in project files.
  bool refinedDetection = true;

  bool operator==(const Settings&) const = default;
};

// The whole set at once (the project file and the command line read and write it so).
Settings currentSettings();
void setSettings(const Settings& settings);

EdgeFilter edgeFilter();
void setEdgeFilter(EdgeFilter value);
ThresholdMode thresholdMode();
void setThresholdMode(ThresholdMode value);
[[nodiscard]] bool checkNeighbours();
void setCheckNeighbours(bool value);
float dericheAlpha();
void setDericheAlpha(float value);
float lowLevel();
void setLowLevel(float value);
float highLevel();
void setHighLevel(float value);
std::int32_t angleResolution();
void setAngleResolution(std::int32_t value);
float polarHoughThreshold();
void setPolarHoughThreshold(float value);
std::int32_t azimuthCells();
void setAzimuthCells(std::int32_t value);
std::int32_t elevationCells();
void setElevationCells(std::int32_t value);
[[nodiscard]] bool useLineContributions();
void setUseLineContributions(bool value);
std::int32_t filterWindowSize();
void setFilterWindowSize(std::int32_t value);
float maxDistanceFromFiniteVp();
void setMaxDistanceFromFiniteVp(float value);
float infiniteVpAngle();
void setInfiniteVpAngle(float value);
std::int32_t maxAngleFromInfiniteVp();
void setMaxAngleFromInfiniteVp(std::int32_t value);
ComputingSpeed computingSpeed();
void setComputingSpeed(ComputingSpeed value);
float fieldOfView();
void setFieldOfView(float value);
std::int32_t maxTextureSize();
void setMaxTextureSize(std::int32_t value);
[[nodiscard]] bool refinedDetection();
void setRefinedDetection(bool value);

// Bits of intermediateResults: each asks the pipeline to show one kind of picture.
constexpr std::uint32_t SHOW_ORIGINAL = 0x1;
constexpr std::uint32_t SHOW_GRAYSCALE = 0x2;
constexpr std::uint32_t SHOW_LAPLACIAN_EDGES = 0x4;
constexpr std::uint32_t SHOW_GRADIENTS = 0x8;
constexpr std::uint32_t SHOW_THRESHOLDED_EDGES = 0x10;
constexpr std::uint32_t SHOW_POLAR_HOUGH = 0x20;
constexpr std::uint32_t SHOW_HIGH_PASS = 0x40;
constexpr std::uint32_t SHOW_MAIN_LINES = 0x80;
constexpr std::uint32_t SHOW_HEMISPHERE = 0x100;
constexpr std::uint32_t SHOW_VANISHING_POINTS = 0x200;
constexpr std::uint32_t SHOW_TEXTURES = 0x400;
// Every intermediate picture.
constexpr std::uint32_t SHOW_ALL = 2 * SHOW_TEXTURES - 1;  // 0x7FF

std::uint32_t intermediateResults();
void setIntermediateResults(std::uint32_t bits);
// True when every bit of `bits` is set.
[[nodiscard]] bool showsIntermediate(std::uint32_t bits);

}  // namespace vorn
