/*
 * Formats doubles without consulting the locale. write() lets std::to_chars do the rounding and
 * then places the point and exponent itself; writeWhole() rounds to a whole number and prints its
 * bit pattern. Neither keeps state, and a value that can't be shown gives an empty result.
 */
#include "calc/NumberText.h"

#include "core/Twips.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace lumarick::NumberText {

QString write(double value)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0");

    // Fifteen significant digits in scientific form: "-d.dddddddddddddde+XX".
    char buffer[64];
    // The 14 counts digits after the point, so fifteen in all: 0.1 + 0.2 rounds to
    // 3.00000000000000e-01 and ends as "0.3".
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string scientific(buffer, result.ptr);
    const std::size_t e = scientific.find('e');
    const bool negative = scientific[0] == '-';
    std::string digits;
    for (std::size_t i = negative ? 1 : 0; i < e; ++i)
        if (scientific[i] != '.')
            digits.push_back(scientific[i]);
    const int exponent = std::stoi(scientific.substr(e + 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();

    std::string text = negative ? "-" : "";
    // 123456789012345 (exponent 14) and 0.0001 (exponent -4) stay plain; 1e15 gives "1E+15" and
    // 0.00001 gives "1E-05".
    if (exponent >= 15 || exponent < -4) {
        text += digits.front();
        if (digits.size() > 1) {
            text += '.';
            text.append(digits, 1);
        }
        const std::string magnitude = std::to_string(std::abs(exponent));
        text += exponent < 0 ? "E-" : "E+";
        if (magnitude.size() < 2)
            text += '0';
        text += magnitude;
    } else if (exponent >= 0) {
        const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            text += digits + std::string(intDigits - digits.size(), '0');
        } else {
            text += digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    } else {
        text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    return QString::fromLatin1(text);
}

std::optional<QString> writeWhole(double value, int radix)
{
    const double whole = roundHalfEven(value);
    // Must precede the cast, which is undefined outside the range; the negated form also turns
    // away a NaN.
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0))
        return std::nullopt;
    // Unsigned, so that -1 prints as "FFFFFFFF" instead of "-1".
    const auto bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(whole));
    return QString::number(bits, radix).toUpper();
}

} // namespace lumarick::NumberText
