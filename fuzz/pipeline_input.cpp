// The pipeline target's input layout and the mapping of raw values into the settings' ranges.
#include "fuzz/pipeline_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tools/command_line.h"

namespace vorn::fuzz {

namespace {

// How a raw 32-bit value becomes a setting.
enum class Kind {
  INTEGER,       // low + v mod the number of values
  REAL,          // low..high, both included
  POSITIVE,      // above low, up to high
  ODD,           // odd integers low..high
  POWER_OF_TWO,  // low times a power of two, up to high
};

struct SettingRange {
  const char* name;
  double low, high;
  Kind kind;
};

// The option dialogs' ranges, in the order of the command-line tool's table, which checks each
// value made here.
constexpr SettingRange SETTING_RANGES[] = {
    {"edgeFilter", 0, 2, Kind::INTEGER},
    {"thresholdMode", 0, 1, Kind::INTEGER},
    {"checkNeighbours", 0, 1, Kind::INTEGER},
    {"dericheAlpha", 0, 999999, Kind::REAL},
    {"lowLevel", 0, 360.624, Kind::POSITIVE},
    {"highLevel", 0, 360.624, Kind::POSITIVE},
    {"angleResolution", 0, 9999, Kind::INTEGER},
    {"polarHoughThreshold", 0.01, 0.99, Kind::REAL},
    {"azimuthCells", 4, 9999, Kind::INTEGER},
    {"elevationCells", 4, 9999, Kind::INTEGER},
    {"useLineContributions", 0, 1, Kind::INTEGER},
    {"filterWindowSize", 3, 15, Kind::ODD},
    {"maxDistanceFromFiniteVp", 0.005, 0.995, Kind::REAL},
    {"infiniteVpAngle", 1.45, 1.57, Kind::REAL},
    {"maxAngleFromInfiniteVp", 1, 89, Kind::INTEGER},
    {"computingSpeed", 0, 2, Kind::INTEGER},
    {"fieldOfView", 1, 179, Kind::REAL},
    {"maxTextureSize", 64, 4096, Kind::POWER_OF_TWO},
};
constexpr int SETTING_COUNT = sizeof SETTING_RANGES / sizeof SETTING_RANGES[0];

constexpr double TWO_TO_32 = 4294967296.0;

// Number of values of a discrete kind.
std::uint32_t choices(const SettingRange& r) {
  switch (r.kind) {
    case Kind::INTEGER: return std::uint32_t(r.high - r.low) + 1;
    case Kind::ODD: return std::uint32_t(r.high - r.low) / 2 + 1;
    case Kind::POWER_OF_TWO: return std::uint32_t(std::log2(r.high / r.low)) + 1;
    default: return 0;
  }
}

double settingValue(const SettingRange& r, std::uint32_t raw) {
  switch (r.kind) {
    case Kind::INTEGER: return r.low + raw % choices(r);
    case Kind::ODD: return r.low + 2.0 * (raw % choices(r));
    case Kind::POWER_OF_TWO: return r.low * double(1u << (raw % choices(r)));
    case Kind::REAL:
      return std::clamp(r.low + raw / (TWO_TO_32 - 1) * (r.high - r.low), r.low, r.high);
    case Kind::POSITIVE:
      return std::clamp(r.low + (raw + 1.0) / TWO_TO_32 * (r.high - r.low), r.low, r.high);
  }
  return r.low;
}

std::uint32_t rawValue(const SettingRange& r, double value) {
  const double fraction = (value - r.low) / (r.high - r.low);
  switch (r.kind) {
    case Kind::INTEGER: return std::uint32_t(value - r.low);
    case Kind::ODD: return std::uint32_t((value - r.low) / 2);
    case Kind::POWER_OF_TWO: return std::uint32_t(std::log2(value / r.low));
    case Kind::REAL: return std::uint32_t(std::llround(fraction * (TWO_TO_32 - 1)));
    case Kind::POSITIVE:
      return std::uint32_t(std::max(0LL, std::llround(fraction * TWO_TO_32 - 1)));
  }
  return 0;
}

// Stores the value through the command-line tool's check of the ranges.
void applyChecked(Settings& settings, const SettingRange& r, double value) {
  char text[64];
  if (r.kind == Kind::REAL || r.kind == Kind::POSITIVE) {
    std::snprintf(text, sizeof text, "%.17g", value);
  } else {
    std::snprintf(text, sizeof text, "%d", int(value));
  }
  std::string error;
  if (!tools::applySetting(settings, r.name, text, error)) {
    std::fprintf(stderr, "the fuzz ranges and the tool's disagree: %s\n", error.c_str());
    std::abort();
  }
}

}  // namespace

int pipelineSettingIndex(const char* name) {
  for (int i = 0; i < SETTING_COUNT; ++i) {
    if (std::strcmp(SETTING_RANGES[i].name, name) == 0) return i;
  }
  return -1;
}

bool decodePipelineInput(const std::uint8_t* data, std::size_t size, PipelineInput& input) {
  if (size == 0) return false;
  ByteReader in(data, size);
  const std::uint32_t width = 1 + in.u8() % PIPELINE_MAX_SIDE;
  const std::uint32_t height = 1 + in.u8() % PIPELINE_MAX_SIDE;
  const auto kind = PictureKind(in.u8() % 4);
  const std::uint8_t paletteBits = std::uint8_t(1 + in.u8() % 8);
  const std::uint8_t flags = in.u8();
  input.intermediateResults = in.u16() & 0x7FF;

  const std::uint32_t mask = in.u32();
  Settings settings;
  for (int i = 0; i < SETTING_COUNT; ++i) {
    const std::uint32_t raw = in.u32();
    if (mask >> i & 1)
      applyChecked(settings, SETTING_RANGES[i], settingValue(SETTING_RANGES[i], raw));
  }
  if (!(settings.lowLevel < settings.highLevel)) {
    settings.lowLevel = Settings{}.lowLevel;
    settings.highLevel = Settings{}.highLevel;
  }
  input.settings = settings;
  input.setDistances = (flags & 2) != 0;
  for (float& distance : input.distances) distance = in.u16() / 16.0f;

  const std::uint8_t bits = kind == RGB24    ? 24
                            : kind == RGBA32 ? 32
                            : kind == GRAY8  ? 8
                                             : paletteBits;
  Image picture(width, height, bits);
  if (kind == PALETTE) {
    picture.paletteHasAlpha = (flags & 1) != 0;
    const std::size_t paletteSize =
        std::size_t(picture.paletteEntries()) * picture.paletteEntrySize();
    picture.palette.reset(new std::uint8_t[paletteSize]);
    const std::vector<std::uint8_t> palette = in.bytes(paletteSize);
    std::memcpy(picture.palette.get(), palette.data(), paletteSize);
  }
  const std::vector<std::uint8_t> pixels = in.bytes(picture.pixelBytes());
  std::memcpy(picture.pixels.get(), pixels.data(), pixels.size());
  input.picture = std::move(picture);
  return true;
}

std::vector<std::uint8_t> encodePipelineInput(const PipelineSeed& seed) {
  std::vector<std::uint8_t> out;
  auto u8 = [&out](std::uint32_t v) { out.push_back(std::uint8_t(v)); };
  auto u16 = [&u8](std::uint32_t v) { u8(v), u8(v >> 8); };
  auto u32 = [&u16](std::uint32_t v) { u16(v), u16(v >> 16); };
  u8(seed.width - 1);
  u8(seed.height - 1);
  u8(seed.kind);
  u8(seed.paletteBits - 1);
  u8((seed.paletteHasAlpha ? 1 : 0) | (seed.setDistances ? 2 : 0));
  u16(seed.intermediateResults);
  std::uint32_t mask = 0;
  std::uint32_t raw[SETTING_COUNT] = {};
  for (const auto& [index, value] : seed.settings) {
    mask |= 1u << index;
    raw[index] = rawValue(SETTING_RANGES[index], value);
  }
  u32(mask);
  for (std::uint32_t value : raw) u32(value);
  for (float distance : seed.distances) u16(std::uint32_t(std::lround(distance * 16.0f)));
  out.insert(out.end(), seed.palette.begin(), seed.palette.end());
  out.insert(out.end(), seed.pixels.begin(), seed.pixels.end());
  return out;
}

}  // namespace vorn::fuzz
