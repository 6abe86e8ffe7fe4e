// Distance field texts: the typing rule and the "%.1f" round trip, done with the locale-free
// character conversions so that a comma locale never changes the decimal point.
#include "view/distance_text.h"

#include <charconv>
#include <system_error>

namespace vorn {

bool isDistanceText(std::string_view text) {
  int dots = 0;
  for (const char c : text) {
    if (c == '.') {
      if (++dots > 1) return false;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

std::string formatFixed(double value, int decimals) {
  // Room for the 309 integer digits of the largest double.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::fixed, decimals);
  if (result.ec != std::errc{}) return "0";
  return std::string(buffer, result.ptr);
}

std::string formatDistance(double value) { return formatFixed(value, 1); }

double leadingNumber(std::string_view text) {
  std::size_t start = 0;
  // strtod skips the C locale's white space.
  while (start < text.size() &&
         (text[start] == ' ' || (text[start] >= '\t' && text[start] <= '\r'))) {
    ++start;
  }
  text.remove_prefix(start);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    // A second sign after '+' is no number for strtod.
    if (!text.empty() && text.front() == '-') return 0.0;
  }
  double value = 0.0;
  const auto result =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  return result.ec == std::errc{} ? value : 0.0;
}

SettledDistance settleDistance(std::string_view typed) {
  SettledDistance settled;
  settled.text = formatDistance(leadingNumber(typed));
  settled.value = float(leadingNumber(settled.text));
  return settled;
}

}  // namespace vorn
