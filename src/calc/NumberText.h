#pragma once

#include <QString>
#include <optional>

namespace lumarick {

// The calculator's numbers as texts, always with "." as the decimal point whatever the locale.
// Reading them is LeadingNumber::calculatorNumber, beside the other leading-number grammars.
namespace NumberText {

// A finite value as decimal text: at most 15 significant digits, no trailing zeros, "0.25",
// exponent form for very large and very small magnitudes ("1E+20", "2.5E-07"). Zero, negative
// zero included, is "0".
QString write(double value);

// A value brought to the nearest whole number (halfway goes to the even one) and written in base
// 16 (digits and "A" to "F") or 8, without prefix or leading zeros; negative numbers as 32-bit
// two's complement. Empty when the whole number lies outside the signed 32-bit range.
std::optional<QString> writeWhole(double value, int radix);

} // namespace NumberText

} // namespace lumarick
