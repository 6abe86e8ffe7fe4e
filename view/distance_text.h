// The text rules of the editor's distance fields: what may be typed, and how a left field's
// text becomes a distance with one decimal. Decimal point '.', whatever the process locale.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// At most this many characters can be typed into a distance field.
constexpr int DISTANCE_FIELD_LENGTH = 8;

// Digits with at most one '.'; the empty text passes. No sign can be typed.
bool isDistanceText(std::string_view text);

// "%.1f" in the C locale.
std::string formatDistance(double value);

// The leading decimal number of the text as the C library's strtod reads it in the C locale
// (leading blanks and a sign allowed), 0 when there is none.
double leadingNumber(std::string_view text);

// The text of a field that loses the focus: its leading number formatted "%.1f", and that
// formatted text read back as the stored distance (so values keep one decimal).
struct SettledDistance {
  float value = 0.0f;
  std::string text;
};
SettledDistance settleDistance(std::string_view typed);

// printf-style fixed formatting in the C locale with `decimals` digits after the point.
std::string formatFixed(double value, int decimals);

}  // namespace vorn
