#include "store/SettingsStore.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace lumarick::store {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digitValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// "&H" and "&O" numbers, read as the classic Val does: up to 16 bits as a signed 16-bit number,
// up to 32 bits as a signed 32-bit number (so "&HFFFF" is -1). Wider numbers overflow, which
// gives 0 here because this function never fails.
double radixNumber(const std::string& s, std::size_t pos, int radix)
{
    std::uint64_t value = 0;
    for (; pos < s.size() && digitValue(s[pos]) < radix; ++pos) {
        value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digitValue(s[pos]));
        if (value > 0xFFFFFFFFu)
            return 0;
    }
    if (value <= 0xFFFFu)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

} // namespace

double numericValue(const std::string& text)
{
    // Blanks count nowhere, not even between digits: "1 2" is 12.
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (!isBlank(c))
            s.push_back(c);

    if (s.size() >= 2 && s[0] == '&') {
        if (s[1] == 'H' || s[1] == 'h')
            return radixNumber(s, 2, 16);
        if (s[1] == 'O' || s[1] == 'o')
            return radixNumber(s, 2, 8);
        return 0;
    }

    std::size_t pos = 0;
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-'))
        negative = s[pos++] == '-';

    // The number in the one form std::from_chars reads whatever the locale: digits, ".", "e".
    std::string number;
    bool anyDigit = false;
    for (; pos < s.size() && isDigit(s[pos]); ++pos, anyDigit = true)
        number.push_back(s[pos]);
    if (pos < s.size() && s[pos] == '.') {
        number.push_back('.');
        for (++pos; pos < s.size() && isDigit(s[pos]); ++pos, anyDigit = true)
            number.push_back(s[pos]);
    }
    if (!anyDigit)
        return 0;
    if (pos < s.size() && (s[pos] == 'E' || s[pos] == 'e' || s[pos] == 'D' || s[pos] == 'd')) {
        std::size_t exp = pos + 1;
        std::string exponent = "e";
        if (exp < s.size() && (s[exp] == '+' || s[exp] == '-'))
            exponent.push_back(s[exp++]);
        bool expDigit = false;
        for (; exp < s.size() && isDigit(s[exp]); ++exp, expDigit = true)
            exponent.push_back(s[exp]);
        if (expDigit)
            number += exponent;
    }

    double value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    // Out of range: too small reads as 0 as it would anyway, too large would overflow.
    if (error != std::errc() || !std::isfinite(value))
        return 0;
    return negative ? -value : value;
}

} // namespace lumarick::store
