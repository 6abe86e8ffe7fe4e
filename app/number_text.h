// Numbers as the option dialogs show and read them: fixed decimals and leading-number
// conversion, always with a decimal point whatever the user's locale.
#pragma once

#include <string>
#include <string_view>

namespace vorn {

// The value with `decimals` digits after the point, as "%.Nf" writes it in the C locale.
std::string formatFixed(double value, int decimals);
// The value as "%d" writes it.
std::string formatInteger(long long value);

// The longest leading decimal number of the text (blanks, an optional sign, digits with at most
// one decimal point), 0 when there is none. Exponents, "inf" and "nan" are not read, so a typed
// text always gives a finite value.
double leadingNumber(std::string_view text);
// The same read as an integer (digits after a sign; the part after a decimal point is dropped),
// held within the 32-bit range.
int leadingInteger(std::string_view text);

// True for a text of digits with at most one decimal point; the empty text is one.
bool isNumberText(std::string_view text);
// True for a text of digits only; the empty text is one.
bool isDigitsText(std::string_view text);

}  // namespace vorn
