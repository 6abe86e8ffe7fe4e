// The settings table's lookups, checks, command-line assignments and help text.
#include "core/settings_table.h"

#include <charconv>
#include <cmath>

namespace vorn {

namespace {

// Reads a whole text as a finite number, the same in every locale; false when anything is left
// over (spaces and a leading '+' included).
bool parseNumber(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  // from_chars works on a pointer range, which suits a string_view that need not end in a null
  // character.
  const auto result = std::from_chars(text.data(), end, value);
  // "5x" stops before the x and fails the end test. The finite test is needed because from_chars
  // accepts "inf" and "nan".
  return result.ec == std::errc{} && result.ptr == end && std::isfinite(value);
}

// False for NaN, which equals nothing, but true for infinity, which is left to the bounds.
bool isWhole(double value) { return value == std::floor(value); }

bool ofKind(SettingKind kind, double value) {
  switch (kind) {
    case SettingKind::BOOLEAN:
    case SettingKind::CHOICE:
    case SettingKind::INTEGER: return isWhole(value);
    // fmod keeps the sign of the value, so -3 gives -1; comparing with 0 rather than 1 accepts
    // negative odd numbers.
    case SettingKind::ODD_INTEGER: return isWhole(value) && std::fmod(value, 2.0) != 0.0;
    case SettingKind::POWER_OF_TWO: {
      // Written as a negation so that NaN is refused too.
      if (!(value >= 1.0) || !isWhole(value)) return false;
      int exponent = 0;
      // frexp returns a fraction from 0.5 up to 1, and exactly 0.5 only for powers of two: 1024 is
      // 0.5 * 2^11, while 1000 is 0.9765625 * 2^10.
      return std::frexp(value, &exponent) == 0.5;
    }
    case SettingKind::REAL: return !std::isnan(value);
  }
  return false;
}

}  // namespace

// Matches the exact name, case included, and returns a pointer into the table, or null when no
// rule has it.
const SettingRule* findSetting(std::string_view name) {
  for (const SettingRule& rule : SETTING_TABLE) {
    if (name == rule.name) return &rule;
  }
  return nullptr;
}

const SettingRule& settingRuleOf(const SettingField& field) {
  for (const SettingRule& rule : SETTING_TABLE) {
    // Variants are equal only when they hold the same type of member pointer and the same member.
    if (rule.field == field) return rule;
  }
  return SETTING_TABLE[0];  // unreachable for the fields of the table
}

double settingValue(const Settings& settings, const SettingRule& rule) {
  // Every field type travels as a double, which holds 32-bit integers and floats exactly.
  return std::visit([&](auto member) { return double(settings.*member); }, rule.field);
}

// Expects a value that settingFits has accepted: the casts below drop a fraction, and converting a
// number beyond an integer field's range is undefined.
void setSettingValue(Settings& settings, const SettingRule& rule, double value) {
  std::visit(
      [&](auto member) {
        using Field = std::remove_reference_t<decltype(settings.*member)>;
        if constexpr (std::is_same_v<Field, bool>) {
          settings.*member = value != 0.0;
        } else if constexpr (std::is_enum_v<Field>) {
          settings.*member = Field(std::underlying_type_t<Field>(value));
        } else {
          settings.*member = Field(value);
        }
      },
      rule.field);
}

bool settingFits(const SettingRule& rule, const SettingBounds& bounds, double value) {
  if (!ofKind(rule.kind, value)) return false;
  if (!std::holds_alternative<float Settings::*>(rule.field)) return bounds.contains(value);
  // A float setting holds the single-precision value: 0.01 is stored as 0.00999999977, which
  // is the least polarHoughThreshold, as the dialog clamps it.
  SettingBounds single = bounds;
  // Limits and value get the same rounding, so a typed 0.01 and one read back from a float field
  // are judged alike.
  single.low = float(bounds.low);
  single.high = float(bounds.high);
  return single.contains(float(value));
}

bool settingsAreOrdered(const Settings& settings, std::string& error) {
  for (const SettingOrder& order : SETTING_ORDERS) {
    const SettingRule& lower = settingRuleOf(order.lower);
    const SettingRule& upper = settingRuleOf(order.upper);
    // Equal values are refused, and the negated test refuses NaN as well.
    if (!(settingValue(settings, lower) < settingValue(settings, upper))) {
      error = std::string(lower.name) + " must be below " + upper.name;
      return false;
    }
  }
  return true;
}

bool settingsAreValid(const Settings& settings, std::string& error) {
  for (const SettingRule& rule : SETTING_TABLE) {
    const double value = settingValue(settings, rule);
    // Uses the range for entered values; settingsAreStorable uses the separate stored bounds.
    if (!settingFits(rule, rule.range, value)) {
      error = std::string(rule.name) + " is " + formatSettingValue(rule, value) +
              ": the value must be " + rule.rangeText;
      return false;
    }
  }
  // The order is checked only once each value is valid alone, so error names the first failure in
  // table order.
  return settingsAreOrdered(settings, error);
}

bool settingsAreStorable(const Settings& settings) {
  for (const SettingRule& rule : SETTING_TABLE) {
    // A field that is not written to the project cannot make the settings unstorable.
    if (rule.block == ProjectBlock::NOT_STORED) continue;
    if (!settingFits(rule, rule.stored, settingValue(settings, rule))) return false;
  }
  return true;
}

// Changes one field, and only after all checks pass. The order between settings is not checked, so
// a pair can be assigned in any sequence; settingsAreOrdered has to follow the last assignment.
bool parseSettingAssignment(Settings& settings, std::string_view nameEqualsValue,
                            std::string& error) {
  // Splits at the first '='; a second one falls into the value, which then fails to parse.
  const std::size_t equals = nameEqualsValue.find('=');
  if (equals == std::string_view::npos) {
    error = "NAME=VALUE expected, not '" + std::string(nameEqualsValue) + "'";
    return false;
  }
  const std::string_view name = nameEqualsValue.substr(0, equals);
  const SettingRule* rule = findSetting(name);
  if (rule == nullptr) {
    error = "unknown setting '" + std::string(name) + "'";
    return false;
  }
  double value = 0.0;
  if (!parseNumber(nameEqualsValue.substr(equals + 1), value) ||
      !settingFits(*rule, rule->range, value)) {
    error = std::string(nameEqualsValue) + ": the value must be " + rule->rangeText;
    return false;
  }
  setSettingValue(settings, *rule, value);
  return true;
}

std::string formatSettingValue(const SettingRule& rule, double value) {
  char text[64];
  const bool single = std::holds_alternative<float Settings::*>(rule.field);
  // to_chars writes the shortest text that reads back to the same value. The float overload
  // matters: 0.2f prints as 0.2, but widened to double it would print as 0.20000000298023224.
  const auto result = single ? std::to_chars(text, text + sizeof text, float(value))
                             : std::to_chars(text, text + sizeof text, value);
  // to_chars adds no terminating null, so the length comes from result.ptr.
  return std::string(text, result.ptr);
}

std::string settingsHelpText() {
  // A fresh record, so the help shows the program's defaults whatever the current settings are.
  const Settings defaults;
  std::string text;
  for (const SettingRule& rule : SETTING_TABLE) {
    text += "  " + std::string(rule.name) + ": " + rule.rangeText + " (default " +
            formatSettingValue(rule, settingValue(defaults, rule)) + ")\n";
  }
  return text;
}

}  // namespace vorn
