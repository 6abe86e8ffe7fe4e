#include "fuzz/pipeline_input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace vorn::fuzz {
namespace {

// An input of a 1 x 1 picture that gives one setting from its raw value.
std::vector<std::uint8_t> oneSetting(std::size_t index, std::uint32_t raw) {
  std::vector<std::uint8_t> bytes(PIPELINE_HEADER_SIZE + 3, 0);
  const auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = std::uint8_t(value >> (8 * i));
  };
  put32(7, 1u << index);
  put32(11 + 4 * index, raw);
  return bytes;
}

Settings decoded(const std::vector<std::uint8_t>& bytes) {
  PipelineInput input;
  EXPECT_TRUE(decodePipelineInput(bytes.data(), bytes.size(), input));
  return input.settings;
}

// Every setting of the table is drawn from the input: every raw value lands within the range
// (the decoder's own check ends the process otherwise), both ends are reached (a closed one
// exactly, an open one nearly), refinedDetection on and off among them.
TEST(PipelineInput, DrawsEverySettingOfTheTableOverItsWholeRange) {
  std::mt19937 random(14);
  for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
    const SettingRule& rule = SETTING_TABLE[i];
    SCOPED_TRACE(rule.name);
    const double least = pipelineSettingValue(rule, 0);
    if (rule.range.lowOpen) {
      EXPECT_GT(least, rule.range.low);
      EXPECT_LT(least, rule.range.low + 1e-6);
    } else {
      EXPECT_EQ(least, rule.range.low);
    }
    std::uint32_t raw = 0xFFFFFFFF;
    if (rule.kind != SettingKind::REAL) {
      raw = 0;
      while (pipelineSettingValue(rule, raw) != rule.range.high && raw < 0x10000) ++raw;
    }
    EXPECT_EQ(pipelineSettingValue(rule, raw), rule.range.high);
    for (int n = 0; n < 200; ++n) {
      const Settings settings = decoded(oneSetting(i, n < 2 ? raw * n : std::uint32_t(random())));
      EXPECT_TRUE(settingFits(rule, rule.range, settingValue(settings, rule)));
    }
  }
  const int refined = pipelineSettingIndex("refinedDetection");
  ASSERT_GE(refined, 0);
  EXPECT_FALSE(decoded(oneSetting(std::size_t(refined), 0)).refinedDetection);
  EXPECT_TRUE(decoded(oneSetting(std::size_t(refined), 1)).refinedDetection);
}

TEST(PipelineInput, SeedsEncodeTheirSettings) {
  PipelineSeed seed;
  seed.width = 3, seed.height = 2;
  seed.pixels.assign(3 * 2 * 3, 7);
  const auto setting = [](const char* name, double value) {
    return std::pair{pipelineSettingIndex(name), value};
  };
  seed.settings = {setting("edgeFilter", 2),         setting("filterWindowSize", 9),
                   setting("maxTextureSize", 256),   setting("refinedDetection", 0),
                   setting("polarHoughThreshold", 0.5), setting("lowLevel", 3),
                   setting("computingSpeed", 0)};
  const std::vector<std::uint8_t> bytes = encodePipelineInput(seed);
  EXPECT_EQ(bytes.size(), PIPELINE_HEADER_SIZE + seed.pixels.size());
  PipelineInput input;
  ASSERT_TRUE(decodePipelineInput(bytes.data(), bytes.size(), input));
  EXPECT_EQ(input.picture.width, 3u);
  EXPECT_EQ(input.settings.edgeFilter, EdgeFilter::FREI_CHEN);
  EXPECT_EQ(input.settings.filterWindowSize, 9);
  EXPECT_EQ(input.settings.maxTextureSize, 256);
  EXPECT_FALSE(input.settings.refinedDetection);
  EXPECT_NEAR(input.settings.polarHoughThreshold, 0.5f, 1e-6f);
  EXPECT_NEAR(input.settings.lowLevel, 3.0f, 1e-5f);
  EXPECT_EQ(input.settings.computingSpeed, ComputingSpeed::NORMAL);
  EXPECT_EQ(input.settings.highLevel, Settings{}.highLevel);
}

// The seed corpus follows the input layout: each file is exactly a header, a palette and the
// pixels of the picture it decodes to, and some run each detection chain.
TEST(PipelineInput, SeedCorpusFollowsTheLayout) {
  const std::filesystem::path folder =
      std::filesystem::path(VORN_SOURCE_DIR) / "fuzz" / "corpus" / "pipeline";
  int seeds = 0, refined = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream file(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    PipelineInput input;
    ASSERT_TRUE(decodePipelineInput(bytes.data(), bytes.size(), input));
    const Image& picture = input.picture;
    const bool paletted = PictureKind(bytes[2] % 4) == PALETTE;  // the third byte: the kind
    const std::size_t palette =
        paletted ? std::size_t(picture.paletteEntries()) * picture.paletteEntrySize() : 0;
    EXPECT_EQ(bytes.size(), PIPELINE_HEADER_SIZE + palette + picture.pixelBytes());
    ++seeds;
    refined += input.settings.refinedDetection ? 1 : 0;
  }
  EXPECT_GT(seeds, 0);
  EXPECT_GT(refined, 0);
  EXPECT_LT(refined, seeds);
}

}  // namespace
}  // namespace vorn::fuzz
