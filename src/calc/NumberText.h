#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace lumarick {

// The calculator's numbers as texts, always with "." as the decimal point whatever the locale.
namespace NumberText {

// What reading a text found. A text without a number at its start reads as 0.
struct Reading {
    double value = 0;
    bool overflow = false; // the number does not fit a double (or 32 bits after "&H"/"&O")
};

// The leading number of a text: blanks skipped, an optional sign, digits with at most one ".",
// an optional exponent ("E" or "e", a sign, digits); blanks, tabs and line feeds inside it are
// skipped and reading stops at the first character that does not fit ("," included). "&H" and
// "&O" read hexadecimal and octal whole numbers of up to 32 bits; bit 31 set makes them negative.
Reading read(QStringView text);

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
