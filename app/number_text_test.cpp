/*
 * Tables of input and expected output pin the number conversions in both directions: writing gives
 * the digits of printf, and reading takes the longest valid start of a text and ignores the rest.
 */
#include "app/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>

namespace vorn {
namespace {

TEST(NumberText, FormatsLikePrintfInTheCLocale) {
  EXPECT_EQ(formatFixed(0.2f, 2), "0.20");
  EXPECT_EQ(formatFixed(0.04f, 3), "0.040");
  EXPECT_EQ(formatFixed(1.525f, 3), "1.525");  // 1.52499997... still rounds to 1.525
  EXPECT_EQ(formatFixed(48.0f, 1), "48.0");
  // 0.05f lies slightly above 0.05, so it is no tie and rounds up to 0.1; 1.25 below is an exact
  // tie and goes to the even digit.
  EXPECT_EQ(formatFixed(0.05f, 1), "0.1");
  EXPECT_EQ(formatFixed(1.25, 1), "1.2");  // ties go to even, as printf does
  EXPECT_EQ(formatFixed(123456.7f, 1), "123456.7");
  EXPECT_EQ(formatInteger(-42), "-42");
  EXPECT_EQ(formatInteger(1024), "1024");
}

TEST(NumberText, ReadsTheLongestLeadingDecimalNumber) {
  const std::pair<const char*, double> cases[] = {
      {"12.5abc", 12.5}, {"abc", 0.0}, {"", 0.0},     {"  -3.5", -3.5}, {"+7", 7.0},
      {"1.2.3", 1.2},    {".5", 0.5},  {"5.", 5.0},   {".", 0.0},       {"-", 0.0},
      {"1e5", 1.0},      {"inf", 0.0}, {"nan", 0.0},  {"0x10", 0.0},    {"0012", 12.0},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(leadingNumber(text), value);
  }
  // 400 nines lie beyond the range of a double: the result stays at the largest finite value
  // instead of becoming infinity.
  EXPECT_EQ(leadingNumber(std::string(400, '9')), 1.7976931348623157e308);
}

TEST(NumberText, ReadsLeadingIntegers) {
  const std::pair<const char*, int> cases[] = {
      {"0012", 12}, {"12.9", 12},          {"-5", -5}, {"x", 0},
      {"", 0},      {"99999999999", INT_MAX}, {"7abc", 7},
  };
  for (const auto& [text, value] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(leadingInteger(text), value);
  }
}

TEST(NumberText, NumberAndDigitTexts) {
  for (const char* text : {"", "1.5", "1.", ".", "0012"}) EXPECT_TRUE(isNumberText(text)) << text;
  // "-1" and " 1" fail here although leadingNumber accepts a sign and leading blanks: this test is
  // the stricter one.
  for (const char* text : {"1.5.", "a", "-1", "1,5", " 1"}) EXPECT_FALSE(isNumberText(text)) << text;
  EXPECT_TRUE(isDigitsText(""));
  EXPECT_TRUE(isDigitsText("0123"));
  EXPECT_FALSE(isDigitsText("1.0"));
}

}  // namespace
}  // namespace vorn
