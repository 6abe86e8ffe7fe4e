// The pipeline fuzz target's input: a picture of up to 64 x 64 pixels of any depth the tool
// holds, every setting of the settings table within its range (refinedDetection too, so that
// both detection chains run), intermediate-result bits and box distances.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/image.h"
#include "core/settings.h"
#include "core/settings_table.h"

namespace vorn::fuzz {

constexpr std::uint32_t PIPELINE_MAX_SIDE = 64;

// Picture kinds, as they come out of image files.
enum PictureKind : std::uint8_t { RGB24 = 0, RGBA32 = 1, GRAY8 = 2, PALETTE = 3 };

// The parts of an input, for the seed corpus to build one.
struct PipelineSeed {
  std::uint32_t width = 1, height = 1;  // 1..64
  PictureKind kind = RGB24;
  std::uint8_t paletteBits = 8;  // PALETTE: 1..8
  bool paletteHasAlpha = false;
  std::uint32_t intermediateResults = 0;
  // Settings given by their index in SETTING_TABLE, the others at their defaults.
  std::vector<std::pair<int, double>> settings;
  bool setDistances = false;
  std::array<float, 5> distances{};
  std::vector<std::uint8_t> palette;  // PALETTE: 2^bits entries of 3 or 4 bytes
  std::vector<std::uint8_t> pixels;   // width x height x bytes per pixel
};

struct PipelineInput {
  Image picture{1, 1, 24};
  Settings settings;
  std::uint32_t intermediateResults = 0;
  bool setDistances = false;
  std::array<float, 5> distances{};
};

// The layout: width - 1, height - 1, picture kind, palette bits - 1 and flags (bit 0: palette
// with alpha, bit 1: distances given) as bytes; the intermediate-result bits (16); a mask of the
// settings given (32); one raw value (32) for each setting of SETTING_TABLE, in its order; the
// five distances in sixteenths (16 each); then the palette and the pixels.
constexpr std::size_t PIPELINE_HEADER_SIZE = 5 + 2 + 4 + 4 * SETTING_COUNT + 5 * 2;

// Decodes the bytes; false when they hold no picture. Every setting the mask gives is mapped
// from its raw value into its range (lowLevel below highLevel, else both at their defaults) and
// set through parseSettingAssignment; a value it refused would end the process.
bool decodePipelineInput(const std::uint8_t* data, std::size_t size, PipelineInput& input);

// The bytes that decode to the seed (settings as near their values as the mapping allows).
std::vector<std::uint8_t> encodePipelineInput(const PipelineSeed& seed);

// Index of a setting in SETTING_TABLE, by its name; -1 when there is none.
int pipelineSettingIndex(const char* name);

// The value a raw 32-bit number maps to for a setting: spread over the range, its ends
// included where they are closed; whole kinds cycle through their values.
double pipelineSettingValue(const SettingRule& rule, std::uint32_t raw);

}  // namespace vorn::fuzz
