// The settings of the processing context: one record, read and written by value.
#include "core/settings.h"

namespace vorn {

namespace {
// Keeps the processing options in one file-local record, and the choice of pictures to show in a
// separate word. Each pair of accessors copies one field out or in, while currentSettings and
// setSettings copy the whole record. Nothing here locks, so the values must not be written while
// another thread reads them. Values are stored as given; range checks belong to the callers.
Settings settings;
// Outside Settings, so setSettings does not touch it and comparing two Settings ignores it. It
// starts with no picture requested.
std::uint32_t intermediateBits = 0;
}  // namespace

// The caller gets a copy: changing it has no effect until it is passed to setSettings.
Settings currentSettings() { return settings; }
// Overwrites every field, including those set singly before. A record built from Settings{}
// therefore also resets refinedDetection to its default.
void setSettings(const Settings& value) { settings = value; }

EdgeFilter edgeFilter() { return settings.edgeFilter; }
void setEdgeFilter(EdgeFilter value) { settings.edgeFilter = value; }
ThresholdMode thresholdMode() { return settings.thresholdMode; }
void setThresholdMode(ThresholdMode value) { settings.thresholdMode = value; }
bool checkNeighbours() { return settings.checkNeighbours; }
void setCheckNeighbours(bool value) { settings.checkNeighbours = value; }
float dericheAlpha() { return settings.dericheAlpha; }
void setDericheAlpha(float value) { settings.dericheAlpha = value; }
float lowLevel() { return settings.lowLevel; }
void setLowLevel(float value) { settings.lowLevel = value; }
float highLevel() { return settings.highLevel; }
// The two levels are not compared here, so they can be set in either order.
void setHighLevel(float value) { settings.highLevel = value; }
// Returns a stored 0 as it is; the reader has to replace it with the image width.
std::int32_t angleResolution() { return settings.angleResolution; }
void setAngleResolution(std::int32_t value) { settings.angleResolution = value; }
float polarHoughThreshold() { return settings.polarHoughThreshold; }
void setPolarHoughThreshold(float value) { settings.polarHoughThreshold = value; }
std::int32_t azimuthCells() { return settings.azimuthCells; }
void setAzimuthCells(std::int32_t value) { settings.azimuthCells = value; }
std::int32_t elevationCells() { return settings.elevationCells; }
void setElevationCells(std::int32_t value) { settings.elevationCells = value; }
bool useLineContributions() { return settings.useLineContributions; }
void setUseLineContributions(bool value) { settings.useLineContributions = value; }
std::int32_t filterWindowSize() { return settings.filterWindowSize; }
void setFilterWindowSize(std::int32_t value) { settings.filterWindowSize = value; }
float maxDistanceFromFiniteVp() { return settings.maxDistanceFromFiniteVp; }
void setMaxDistanceFromFiniteVp(float value) { settings.maxDistanceFromFiniteVp = value; }
float infiniteVpAngle() { return settings.infiniteVpAngle; }
// Takes radians, whereas setMaxAngleFromInfiniteVp takes degrees; neither converts.
void setInfiniteVpAngle(float value) { settings.infiniteVpAngle = value; }
std::int32_t maxAngleFromInfiniteVp() { return settings.maxAngleFromInfiniteVp; }
void setMaxAngleFromInfiniteVp(std::int32_t value) { settings.maxAngleFromInfiniteVp = value; }
ComputingSpeed computingSpeed() { return settings.computingSpeed; }
void setComputingSpeed(ComputingSpeed value) { settings.computingSpeed = value; }
float fieldOfView() { return settings.fieldOfView; }
void setFieldOfView(float value) { settings.fieldOfView = value; }
std::int32_t maxTextureSize() { return settings.maxTextureSize; }
void setMaxTextureSize(std::int32_t value) { settings.maxTextureSize = value; }
bool refinedDetection() { return settings.refinedDetection; }
void setRefinedDetection(bool value) { settings.refinedDetection = value; }

std::uint32_t intermediateResults() { return intermediateBits; }
// Replaces the whole set; to add a picture, pass intermediateResults() | bit.
void setIntermediateResults(std::uint32_t bits) { intermediateBits = bits; }
// With 0x5 stored, asking for 0x4 gives true, but 0x6 gives 0x4 after the mask and so false.
// Asking for 0 is true.
bool showsIntermediate(std::uint32_t bits) { return (intermediateBits & bits) == bits; }

}  // namespace vorn
