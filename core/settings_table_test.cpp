/*
 * Holds the settings table and the functions built on it to one another, with a
 * default-constructed Settings as the reference. The first two tests walk the whole table, so a
 * new entry is covered without a new test, though the fixed count, and the block sizes if a
 * project stores it, must change with it. The later tests use chosen names and values for parsing,
 * the order of the levels and the help text. They share no state and can run in any order.
 */
#include "core/settings_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace vorn {
namespace {

// The table is sound: each field once, the defaults within the rules, everything within the
// rules storable in a project, the blocks' fields in order without overlap.
TEST(SettingsTable, IsConsistent) {
  const Settings defaults;
  std::set<std::string> names;
  std::string error;
  EXPECT_TRUE(settingsAreValid(defaults, error)) << error;
  std::size_t end[2] = {0, 0};
  for (const SettingRule& rule : SETTING_TABLE) {
    SCOPED_TRACE(rule.name);
    EXPECT_TRUE(names.insert(rule.name).second);
    // Two fields are equal only when both the member type and the member match, so the count of 1
    // is the rule itself.
    EXPECT_EQ(std::count_if(std::begin(SETTING_TABLE), std::end(SETTING_TABLE),
                            [&](const SettingRule& other) { return other.field == rule.field; }),
              1);
    // Addresses are compared: both lookups must return the table's own entry, not an equal one.
    EXPECT_EQ(findSetting(rule.name), &rule);
    EXPECT_EQ(&settingRuleOf(rule.field), &rule);
    for (const double end : {rule.range.low, rule.range.high}) {
      // An open end is skipped: 0 is not a valid lowLevel, so it need not fit.
      if (rule.range.contains(end)) {
        EXPECT_TRUE(settingFits(rule, rule.stored, end)) << end;
      }
    }
    EXPECT_LE(rule.stored.low, rule.range.low);
    EXPECT_GE(rule.stored.high, rule.range.high);
    if (rule.block != ProjectBlock::NOT_STORED) {
      // Index 0 follows the settings block and index 1 the TIP block.
      std::size_t& blockEnd = end[rule.block == ProjectBlock::TIP];
      EXPECT_EQ(rule.offset, blockEnd);  // in file order, without gaps
      // A bool takes one byte and any other field four: checkNeighbours at 8 puts dericheAlpha at
      // 9.
      blockEnd = rule.offset + (std::holds_alternative<bool Settings::*>(rule.field) ? 1 : 4);
    }
  }
  // The last stored fields give the sizes: computingSpeed at 54 plus 4 is 58, maxTextureSize at 4
  // plus 4 is 8.
  EXPECT_EQ(end[0], 58u);
  EXPECT_EQ(end[1], 8u);
  EXPECT_EQ(SETTING_COUNT, 19u);
  EXPECT_EQ(findSetting("nothing"), nullptr);
}

TEST(SettingsTable, ValuesTravelThroughTheirFields) {
  for (const SettingRule& rule : SETTING_TABLE) {
    SCOPED_TRACE(rule.name);
    for (const double value : {rule.stored.low, rule.stored.high}) {
      Settings settings;
      setSettingValue(settings, rule, value);
      // Exact equality works because the stored bounds are whole numbers that a float holds
      // exactly; a range bound such as 0.01 would come back rounded.
      EXPECT_EQ(settingValue(settings, rule), value);
      // Only the one field changed.
      setSettingValue(settings, rule, settingValue(Settings{}, rule));
      EXPECT_TRUE(settings == Settings{});
    }
    // The closed ends as the field holds them (0.01 as the float just under it) are within.
    for (const double end : {rule.range.low, rule.range.high}) {
      if (!rule.range.contains(end)) continue;
      Settings settings;
      setSettingValue(settings, rule, end);
      EXPECT_TRUE(settingFits(rule, rule.range, settingValue(settings, rule))) << end;
    }
  }
}

TEST(SettingsTable, AssignmentsAreCheckedByKindAndRange) {
  struct Case {
    const char* text;
    bool accepted;
  };
  // Several refusals break just one rule: 96 lies within 64 to 4096 but is no power of two, while
  // 32 is one but too small. 1e3 counts as whole, and -0 equals the low bound 0.
  const Case cases[] = {
      {"edgeFilter=2", true},          {"edgeFilter=3", false},
      {"edgeFilter=-0", true},         {"edgeFilter=1.5", false},
      {"lowLevel=0", false},           {"lowLevel=0.001", true},
      {"highLevel=360.624", true},     {"highLevel=360.7", false},
      {"filterWindowSize=3", true},    {"filterWindowSize=4", false},
      {"filterWindowSize=1", false},   {"maxTextureSize=64", true},
      {"maxTextureSize=96", false},    {"maxTextureSize=32", false},
      {"azimuthCells=1e3", true},      {"azimuthCells=1000.5", false},
      {"fieldOfView=nan", false},      {"fieldOfView=inf", false},
      {"fieldOfView=90x", false},      {"fieldOfView= 90", false},
      {"fieldOfView=90,5", false},     {"fieldOfView=+90", false},
      {"fieldOfView=", false},         {"fieldOfView", false},
      {"=1", false},                   {"FieldOfView=90", false},
      {"refinedDetection=0", true},    {"refinedDetection=2", false},
      {"angleResolution=10000", false}, {"angleResolution=9999", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Settings settings;
    std::string error;
    EXPECT_EQ(parseSettingAssignment(settings, c.text, error), c.accepted) << error;
    // A message must appear exactly when the assignment is refused.
    EXPECT_EQ(error.empty(), c.accepted);
    if (!c.accepted) {
      EXPECT_TRUE(settings == Settings{});
    }
  }
  Settings settings;
  std::string error;
  ASSERT_TRUE(parseSettingAssignment(settings, "computingSpeed=2", error));
  EXPECT_EQ(settings.computingSpeed, ComputingSpeed::VERY_FAST);
  ASSERT_TRUE(parseSettingAssignment(settings, "maxDistanceFromFiniteVp=0.1", error));
  // Compared with 0.1f because the field keeps the single-precision value, which differs from the
  // double 0.1.
  EXPECT_EQ(settings.maxDistanceFromFiniteVp, 0.1f);
  EXPECT_FALSE(parseSettingAssignment(settings, "edgeFilter=7", error));
  EXPECT_EQ(error, "edgeFilter=7: the value must be "
                   "0 (Deriche laplacian), 1 (simple laplacian) or 2 (Frei-Chen gradients)");
}

TEST(SettingsTable, LevelsMustStayInOrder) {
  Settings settings;
  std::string error;
  EXPECT_TRUE(settingsAreOrdered(settings, error));
  // Equal levels already break the order, as the lower must be strictly below. Each is still
  // within its own range, so settingsAreValid can fail only on the order.
  settings.lowLevel = settings.highLevel;
  EXPECT_FALSE(settingsAreOrdered(settings, error));
  EXPECT_EQ(error, "lowLevel must be below highLevel");
  EXPECT_FALSE(settingsAreValid(settings, error));
  // A project may hold them out of order: the dialogs can store them so.
  EXPECT_TRUE(settingsAreStorable(settings));
  // One above the stored bound of 9999. The levels are still out of order, which was accepted just
  // before, so this value alone causes the refusal.
  settings.angleResolution = 10000;
  EXPECT_FALSE(settingsAreStorable(settings));
  // Without this reset the levels would still be out of order and could hide the check of the next
  // value.
  settings = Settings{};
  settings.maxAngleFromInfiniteVp = 0;  // typed and stored before the field was clamped
  EXPECT_FALSE(settingsAreValid(settings, error));
  EXPECT_EQ(error, "maxAngleFromInfiniteVp is 0: the value must be 1 to 89 (degrees)");
  // 0 is below the range's 1 but inside the stored bounds 0 to 99, so the same settings fail one
  // check and pass the other.
  EXPECT_TRUE(settingsAreStorable(settings));
}

TEST(SettingsTable, HelpListsEverySettingWithItsRangeAndDefault) {
  const std::string help = settingsHelpText();
  // The leading spaces and the newline are part of each text, so nothing may follow the default.
  // 0.04 and 1.525 have no exact float, so they also show that the shortest text is printed.
  for (const char* line : {"  maxDistanceFromFiniteVp: 0.005 to 0.995 (default 0.04)\n",
                           "  infiniteVpAngle: 1.45 to 1.57 (radians) (default 1.525)\n",
                           "  angleResolution: 0 (the image width) to 9999 (default 0)\n",
                           "  refinedDetection: 0 or 1 (default 1)\n",
                           "  computingSpeed: 0 (Normal), 1 (Fast) or 2 (Very Fast) "
                           "(default 1)\n"}) {
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(std::count(help.begin(), help.end(), '\n'), std::ptrdiff_t(SETTING_COUNT));
}

}  // namespace
}  // namespace vorn
