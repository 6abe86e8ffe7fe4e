// Locale-independent number formatting and reading for the option dialogs: std::to_chars and
// std::from_chars never look at the process locale, which Qt sets from the environment.
#include "app/number_text.h"

#include <charconv>
#include <cfloat>
#include <climits>
#include <cstddef>

namespace vorn {

std::string formatFixed(double value, int decimals) {
  char buffer[400];  // the largest double in fixed notation needs 309 digits before the point
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

std::string formatInteger(long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The extent of the leading number: [start, end) with start after the blanks.
struct LeadingNumber {
  bool negative = false;
  std::string_view digits;  // digits and at most one point, at least one digit; else empty
};

LeadingNumber findLeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  LeadingNumber number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) number.negative = text[i++] == '-';
  const std::size_t start = i;
  bool point = false;
  bool digit = false;
  for (; i < text.size(); ++i) {
    if (isDigit(text[i])) {
      digit = true;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digit) number.digits = text.substr(start, i - start);
  return number;
}

}  // namespace

double leadingNumber(std::string_view text) {
  const LeadingNumber number = findLeadingNumber(text);
  if (number.digits.empty()) return 0.0;
  double value = 0.0;
  const auto result = std::from_chars(number.digits.data(),
                                      number.digits.data() + number.digits.size(), value,
                                      std::chars_format::fixed);
  if (result.ec == std::errc::result_out_of_range) value = DBL_MAX;  // hundreds of digits
  return number.negative ? -value : value;
}

int leadingInteger(std::string_view text) {
  const LeadingNumber number = findLeadingNumber(text);
  long long value = 0;
  for (char c : number.digits) {
    if (!isDigit(c)) break;
    value = value * 10 + (c - '0');
    if (value > INT_MAX) {
      value = INT_MAX;
      break;
    }
  }
  return int(number.negative ? -value : value);
}

bool isNumberText(std::string_view text) {
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (!isDigit(c)) {
      return false;
    }
  }
  return true;
}

bool isDigitsText(std::string_view text) {
  for (char c : text) {
    if (!isDigit(c)) return false;
  }
  return true;
}

}  // namespace vorn
