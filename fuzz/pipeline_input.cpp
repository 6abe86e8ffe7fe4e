// The pipeline target's input layout and the mapping of raw values into the settings' ranges.
#include "fuzz/pipeline_input.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/byte_reader.h"

namespace vorn::fuzz {

namespace {

// The number of raw values there are; 32 bits cannot hold it, while a double holds it and every
// raw value exactly.
constexpr double TWO_TO_32 = 4294967296.0;

// Number of values of a whole kind.
std::uint32_t choices(const SettingRule& rule) {
  const SettingBounds& r = rule.range;
  switch (rule.kind) {
    // From 3 to 9, for example, 6 / 2 + 1 = 4 values: 3, 5, 7 and 9.
    case SettingKind::ODD_INTEGER: return std::uint32_t(r.high - r.low) / 2 + 1;
    case SettingKind::POWER_OF_TWO: return std::uint32_t(std::log2(r.high / r.low)) + 1;
    case SettingKind::REAL: return 0;
    default: return std::uint32_t(r.high - r.low) + 1;
  }
}

// Inverse of pipelineSettingValue, for the encoder. Of the many raw values that a whole kind maps
// to the same setting it returns the smallest: with a range from 64, the value 256 gives 2.
std::uint32_t rawValue(const SettingRule& rule, double value) {
  const SettingBounds& r = rule.range;
  const double fraction = (value - r.low) / (r.high - r.low);
  switch (rule.kind) {
    case SettingKind::ODD_INTEGER: return std::uint32_t((value - r.low) / 2);
    case SettingKind::POWER_OF_TWO: return std::uint32_t(std::log2(value / r.low));
    case SettingKind::REAL:
      // With an open low end, raw 0 already lies one step above it, hence the - 1. The clamp keeps
      // a value at that end from becoming -1, which would wrap to 0xFFFFFFFF and mean the top of
      // the range.
      return std::uint32_t(std::clamp<long long>(
          std::llround(r.lowOpen ? fraction * TWO_TO_32 - 1 : fraction * (TWO_TO_32 - 1)), 0,
          0xFFFFFFFFLL));
    default: return std::uint32_t(value - r.low);
  }
}

// Stores the value through the settings' own check of assignments.
void applyChecked(Settings& settings, const SettingRule& rule, double value) {
  char text[96];
  if (rule.kind == SettingKind::REAL) {
    // 17 significant digits carry a double through text unchanged, so a value just inside an open
    // end is not rounded onto it here.
    std::snprintf(text, sizeof text, "%s=%.17g", rule.name, value);
  } else {
    std::snprintf(text, sizeof text, "%s=%d", rule.name, int(value));
  }
  std::string error;
  if (!parseSettingAssignment(settings, text, error)) {
    std::fprintf(stderr, "the fuzz mapping and the settings table disagree: %s\n",
                 error.c_str());
    std::abort();
  }
}

}  // namespace

double pipelineSettingValue(const SettingRule& rule, std::uint32_t raw) {
  const SettingBounds& r = rule.range;
  switch (rule.kind) {
    case SettingKind::ODD_INTEGER: return r.low + 2.0 * (raw % choices(rule));
    case SettingKind::POWER_OF_TWO: return r.low * double(1u << (raw % choices(rule)));
    case SettingKind::REAL: {
      // A closed end is reached by raw 0 or 2^32 - 1, an open one only approached.
      const double span = TWO_TO_32 - 1 + (r.lowOpen ? 1 : 0) + (r.highOpen ? 1 : 0);
      const double fraction = (raw + (r.lowOpen ? 1.0 : 0.0)) / span;
      // Rounding in the product or the sum could step just past an end, so the result is held
      // within the range.
      return std::clamp(r.low + fraction * (r.high - r.low), r.low, r.high);
    }
    default: return r.low + raw % choices(rule);
  }
}

int pipelineSettingIndex(const char* name) {
  const SettingRule* rule = findSetting(name);
  return rule == nullptr ? -1 : int(rule - SETTING_TABLE);
}

bool decodePipelineInput(const std::uint8_t* data, std::size_t size, PipelineInput& input) {
  if (size == 0) return false;
  ByteReader in(data, size);
  const std::uint32_t width = 1 + in.u8() % PIPELINE_MAX_SIDE;
  const std::uint32_t height = 1 + in.u8() % PIPELINE_MAX_SIDE;
  const auto kind = PictureKind(in.u8() % 4);
  const std::uint8_t paletteBits = std::uint8_t(1 + in.u8() % 8);
  const std::uint8_t flags = in.u8();
  input.intermediateResults = in.u16() & SHOW_ALL;

  const std::uint32_t mask = in.u32();
  Settings settings;
  for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
    const SettingRule& rule = SETTING_TABLE[i];
    // Read even when the mask leaves the setting out, so that each later field keeps its fixed
    // offset.
    const std::uint32_t raw = in.u32();
    if (mask >> i & 1) applyChecked(settings, rule, pipelineSettingValue(rule, raw));
  }
  std::string error;
  // Each value fits its own range, yet the two levels may still be in the wrong order, so they are
  // checked once all settings are in. Both are reset, as one default could clash with the other's
  // drawn value.
  if (!settingsAreOrdered(settings, error)) {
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
    // Set before the sizes are asked for: an entry takes 3 or 4 bytes depending on it.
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

// Writes the fields in the order decodePipelineInput reads them; a change to one needs the same
// change in the other and in PIPELINE_HEADER_SIZE. Palette and pixels are appended as given, so
// their sizes must fit the kind and the sides.
std::vector<std::uint8_t> encodePipelineInput(const PipelineSeed& seed) {
  std::vector<std::uint8_t> out;
  auto u8 = [&out](std::uint32_t v) { out.push_back(std::uint8_t(v)); };
  // Low byte first: 0x0102 is stored as 02 01.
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
    raw[index] = rawValue(SETTING_TABLE[index], value);
  }
  u32(mask);
  for (std::uint32_t value : raw) u32(value);
  // Rounded to the nearest sixteenth: 12.3 becomes 197, read back as 12.3125. The 16 bits reach
  // just under 4096.
  for (float distance : seed.distances) u16(std::uint32_t(std::lround(distance * 16.0f)));
  out.insert(out.end(), seed.palette.begin(), seed.palette.end());
  out.insert(out.end(), seed.pixels.begin(), seed.pixels.end());
  return out;
}

}  // namespace vorn::fuzz
