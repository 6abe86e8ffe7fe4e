// The one table of the processing settings: for each its name, its field of Settings, its kind,
// the bounds the option dialogs keep it within, the bounds of what the dialogs can store, a short
// text of its range, and where the project file keeps it. The command line, the option dialogs'
// clamps, the project reader's checks and the pipeline fuzz target all read their rules here;
// the defaults are those of a default-constructed Settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/settings.h"

namespace vorn {

enum class SettingKind : std::uint8_t {
  BOOLEAN,       // 0 (off) or 1 (on)
  CHOICE,        // one of the whole numbers of the range, each naming an option
  INTEGER,       // whole numbers
  ODD_INTEGER,   // odd whole numbers
  POWER_OF_TWO,  // whole powers of two
  REAL,          // any number
};

// An interval; an open end is not part of it (lowLevel is above 0, not 0 itself).
struct SettingBounds {
  double low = 0.0;
  double high = 0.0;
  bool lowOpen = false;
  bool highOpen = false;

  constexpr bool aboveLow(double value) const { return lowOpen ? value > low : value >= low; }
  constexpr bool belowHigh(double value) const { return highOpen ? value < high : value <= high; }
  // False for NaN.
  constexpr bool contains(double value) const { return aboveLow(value) && belowHigh(value); }
};

// Where a project file keeps a setting: the 58-byte settings block, the 8-byte block of the
// scene options, or nowhere.
enum class ProjectBlock : std::uint8_t { SETTINGS, TIP, NOT_STORED };

using SettingField = std::variant<bool Settings::*, float Settings::*, std::int32_t Settings::*,
                                  EdgeFilter Settings::*, ThresholdMode Settings::*,
                                  ComputingSpeed Settings::*>;

struct SettingRule {
  const char* name;
  SettingField field;
  SettingKind kind;
  // The bounds of a value within the rules: what the dialogs clamp to (or, for the levels,
  // what the thresholding runs with) and what the command line accepts.
  SettingBounds range;
  // What the dialogs can store: a typed field that still has the focus on OK is stored
  // unclamped, within the largest number its field takes. A project beyond is refused.
  SettingBounds stored;
  const char* rangeText;
  ProjectBlock block;
  std::uint8_t offset;  // of its bytes within its block
};

// The largest level the thresholding runs with: the largest Frei-Chen gradient magnitude,
// 255 sqrt 2.
constexpr double MAX_LEVEL = 360.624;

// In the order of the project file's blocks, then those it does not store.
inline constexpr SettingRule SETTING_TABLE[] = {
    {"edgeFilter", &Settings::edgeFilter, SettingKind::CHOICE, {0, 2}, {0, 2},
     "0 (Deriche laplacian), 1 (simple laplacian) or 2 (Frei-Chen gradients)",
     ProjectBlock::SETTINGS, 0},
    {"thresholdMode", &Settings::thresholdMode, SettingKind::CHOICE, {0, 1}, {0, 1},
     "0 (hysteresis) or 1 (simple)", ProjectBlock::SETTINGS, 4},
    {"checkNeighbours", &Settings::checkNeighbours, SettingKind::BOOLEAN, {0, 1}, {0, 1},
     "0 or 1", ProjectBlock::SETTINGS, 8},
    {"dericheAlpha", &Settings::dericheAlpha, SettingKind::REAL, {0, 999999}, {0, 999999},
     "a number >= 0", ProjectBlock::SETTINGS, 9},
    {"lowLevel", &Settings::lowLevel, SettingKind::REAL, {0, MAX_LEVEL, true}, {0, 999999},
     "above 0 and below highLevel", ProjectBlock::SETTINGS, 13},
    {"highLevel", &Settings::highLevel, SettingKind::REAL, {0, MAX_LEVEL, true}, {0, 999999},
     "above 0 and above lowLevel, at most 360.624", ProjectBlock::SETTINGS, 17},
    {"angleResolution", &Settings::angleResolution, SettingKind::INTEGER, {0, 9999}, {0, 9999},
     "0 (the image width) to 9999", ProjectBlock::SETTINGS, 21},
    {"polarHoughThreshold", &Settings::polarHoughThreshold, SettingKind::REAL, {0.01, 0.99},
     {0, 9999}, "0.01 to 0.99", ProjectBlock::SETTINGS, 25},
    // A hemisphere of no cells cannot be processed, so a project must hold at least one.
    {"azimuthCells", &Settings::azimuthCells, SettingKind::INTEGER, {4, 9999}, {1, 9999},
     "4 to 9999", ProjectBlock::SETTINGS, 29},
    {"elevationCells", &Settings::elevationCells, SettingKind::INTEGER, {4, 9999}, {1, 9999},
     "4 to 9999", ProjectBlock::SETTINGS, 33},
    {"useLineContributions", &Settings::useLineContributions, SettingKind::BOOLEAN, {0, 1},
     {0, 1}, "0 or 1", ProjectBlock::SETTINGS, 37},
    {"filterWindowSize", &Settings::filterWindowSize, SettingKind::ODD_INTEGER, {3, 15}, {3, 15},
     "odd, 3 to 15", ProjectBlock::SETTINGS, 38},
    {"maxDistanceFromFiniteVp", &Settings::maxDistanceFromFiniteVp, SettingKind::REAL,
     {0.005, 0.995}, {0, 99999}, "0.005 to 0.995", ProjectBlock::SETTINGS, 42},
    {"infiniteVpAngle", &Settings::infiniteVpAngle, SettingKind::REAL, {1.45, 1.57}, {0, 99999},
     "1.45 to 1.57 (radians)", ProjectBlock::SETTINGS, 46},
    {"maxAngleFromInfiniteVp", &Settings::maxAngleFromInfiniteVp, SettingKind::INTEGER, {1, 89},
     {0, 99}, "1 to 89 (degrees)", ProjectBlock::SETTINGS, 50},
    {"computingSpeed", &Settings::computingSpeed, SettingKind::CHOICE, {0, 2}, {0, 2},
     "0 (Normal), 1 (Fast) or 2 (Very Fast)", ProjectBlock::SETTINGS, 54},
    {"fieldOfView", &Settings::fieldOfView, SettingKind::REAL, {1, 179}, {0, 99999},
     "1 to 179 (degrees)", ProjectBlock::TIP, 0},
    {"maxTextureSize", &Settings::maxTextureSize, SettingKind::POWER_OF_TWO, {64, 4096},
     {64, 4096}, "a power of two from 64 to 4096", ProjectBlock::TIP, 4},
    {"refinedDetection", &Settings::refinedDetection, SettingKind::BOOLEAN, {0, 1}, {0, 1},
     "0 or 1", ProjectBlock::NOT_STORED, 0},
};
inline constexpr std::size_t SETTING_COUNT = std::size(SETTING_TABLE);

// Two settings of which the first must stay below the second.
struct SettingOrder {
  SettingField lower;
  SettingField upper;
};
inline constexpr SettingOrder SETTING_ORDERS[] = {{&Settings::lowLevel, &Settings::highLevel}};

// The rule of a setting, found at compile time: settingRule("fieldOfView"); a name the table
// does not hold does not compile.
consteval const SettingRule& settingRule(std::string_view name) {
  for (const SettingRule& rule : SETTING_TABLE) {
    if (std::string_view(rule.name) == name) return rule;
  }
  throw "no setting of this name";  // not a constant expression: a compile error
}

// The rule of the name; nullptr when there is none.
const SettingRule* findSetting(std::string_view name);
// The rule of a field of the table.
const SettingRule& settingRuleOf(const SettingField& field);

// A setting's value as a double (exact for every field), and storing one (converted to the
// field's type: truncated for whole numbers, rounded to single precision for floats).
double settingValue(const Settings& settings, const SettingRule& rule);
void setSettingValue(Settings& settings, const SettingRule& rule, double value);

// Whether the value is of the rule's kind and within its bounds; for a float setting, whether
// its single-precision value is within the single-precision bounds.
[[nodiscard]] bool settingFits(const SettingRule& rule, const SettingBounds& bounds, double value);
// Every setting within its range and every order kept; false with a message naming the first
// that is not.
[[nodiscard]] bool settingsAreValid(const Settings& settings, std::string& error);
// Every order of SETTING_ORDERS kept; false with a message.
[[nodiscard]] bool settingsAreOrdered(const Settings& settings, std::string& error);
// Every setting a project stores within what the dialogs can store (the orders aside: the
// dialogs can store levels out of order).
[[nodiscard]] bool settingsAreStorable(const Settings& settings);

// Sets one setting from "name=value" (value a number in the C locale, whole for whole kinds),
// within its range; false with a message, the settings unchanged. The orders between settings
// are not checked here: the value of the other one may come later.
[[nodiscard]] bool parseSettingAssignment(Settings& settings, std::string_view nameEqualsValue,
                                          std::string& error);

// The shortest text that reads back as the value (1, 0.04, 1.525).
std::string formatSettingValue(const SettingRule& rule, double value);

// One line per setting: "  name: range (default value)".
std::string settingsHelpText();

}  // namespace vorn
