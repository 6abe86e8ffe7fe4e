// The process-wide processing settings and the set of intermediate results to show.
// The option dialogs keep values within their ranges; the library itself clamps nothing.
#pragma once

#include <cstdint>

namespace vorn {

// Every processing option with its default at program start.
struct Settings {
  std::uint8_t edgeFilter = 1;       // 0 Deriche laplacian, 1 simple laplacian, 2 Frei-Chen
  std::uint8_t thresholdMode = 1;    // 0 hysteresis, 1 simple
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
  std::int32_t computingSpeed = 1;     // 0 Normal, 1 Fast, 2 Very Fast
  float fieldOfView = 48.0f;           // degrees
  std::int32_t maxTextureSize = 1024;
  // Line segments with their support, clustering by direction, an orthogonal frame and a
  // calibration fitted to the lines; off, the detection is the original chain alone. Not stored
  // in project files.
  bool refinedDetection = true;
};

// The whole set at once (the project file and the command line read and write it so).
Settings currentSettings();
void setSettings(const Settings& settings);

std::uint8_t edgeFilter();
void setEdgeFilter(std::uint8_t value);
std::uint8_t thresholdMode();
void setThresholdMode(std::uint8_t value);
bool checkNeighbours();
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
bool useLineContributions();
void setUseLineContributions(bool value);
std::int32_t filterWindowSize();
void setFilterWindowSize(std::int32_t value);
float maxDistanceFromFiniteVp();
void setMaxDistanceFromFiniteVp(float value);
float infiniteVpAngle();
void setInfiniteVpAngle(float value);
std::int32_t maxAngleFromInfiniteVp();
void setMaxAngleFromInfiniteVp(std::int32_t value);
std::int32_t computingSpeed();
void setComputingSpeed(std::int32_t value);
float fieldOfView();
void setFieldOfView(float value);
std::int32_t maxTextureSize();
void setMaxTextureSize(std::int32_t value);
bool refinedDetection();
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

std::uint32_t intermediateResults();
void setIntermediateResults(std::uint32_t bits);
// True when every bit of `bits` is set.
bool showsIntermediate(std::uint32_t bits);

}  // namespace vorn
