// The pipeline fuzz target's input: a picture of up to 64 x 64 pixels of any depth the tool
// holds, settings within the option dialogs' ranges, intermediate-result bits and box distances.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/image.h"
#include "core/settings.h"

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
  // Settings given by their index in the range table (below), the others at their defaults.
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

// Decodes the bytes; false when they hold no picture. Every setting is mapped into its range
// (lowLevel below highLevel, else both at their defaults) and accepted by the command-line
// tool's own check of the ranges; a value it refused would end the process.
bool decodePipelineInput(const std::uint8_t* data, std::size_t size, PipelineInput& input);

// The bytes that decode to the seed (settings as near their values as the mapping allows).
std::vector<std::uint8_t> encodePipelineInput(const PipelineSeed& seed);

// Index of a setting in the range table, by its name; -1 when there is none.
int pipelineSettingIndex(const char* name);

}  // namespace vorn::fuzz
