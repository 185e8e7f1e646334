/*
 * Reads the number at the start of a text for the calculator and for the time boxes.
 * calculatorNumber walks the text through a Cursor that hides blanks, hands "&H" and "&O" numbers
 * to readWhole, and otherwise collects mantissa and exponent into a plain text for
 * std::from_chars, then sorts out results that do not fit a double. timeBoxNumber works apart from
 * all this: it steps through the text itself, in whole numbers, and clamps instead of reporting an
 * overflow.
 */
#include "core/LeadingNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace lumarick::LeadingNumber {

namespace {

// Blanks that may stand anywhere inside a number.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int digitValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    // Above both radixes in use, so a character that is no digit ends readWhole's loop.
    return 99;
}

// Walks a text, stepping over the blanks that are skipped inside numbers.
class Cursor {
public:
    // From here on the position is at the end or on a character that is no blank; next() restores
    // this after each step, so "1 2" reads as 12.
    explicit Cursor(QStringView text) : text_(text) { skipBlanks(); }

    bool atEnd() const { return pos_ >= text_.size(); }
    // At the end this is the null character, which matches no digit, sign or letter, so callers
    // may peek without asking atEnd() first.
    QChar peek() const { return atEnd() ? QChar() : text_[pos_]; }
    void next()
    {
        ++pos_;
        skipBlanks();
    }

private:
    void skipBlanks()
    {
        while (pos_ < text_.size() && isBlank(text_[pos_]))
            ++pos_;
    }

    QStringView text_;
    qsizetype pos_ = 0;
};

Reading readWhole(Cursor& cursor, int radix)
{
    std::uint64_t value = 0;
    for (; !cursor.atEnd() && digitValue(cursor.peek()) < radix; cursor.next()) {
        value =
            value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digitValue(cursor.peek()));
        // Checked after every digit, so the value entering the multiplication has at most 32 bits
        // and the 64-bit product cannot wrap.
        if (value > 0xFFFFFFFFu)
            return {0, true};
    }
    // 32-bit two's complement: bit 31 set is negative, a set bit 15 alone is not.
    return {static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value))), false};
}

// The decimal order of magnitude of a number that is not 0, from its mantissa digits ("123.45" or
// ".001") and its exponent.
long long orderOfMagnitude(const std::string& mantissa, long long exponent)
{
    const std::size_t point = mantissa.find('.');
    const std::size_t intDigits = point == std::string::npos ? mantissa.size() : point;
    const std::size_t first = mantissa.find_first_not_of("0.");
    // The place of the first non-zero digit counts: "123.45" gives 2 and ".001" gives -3 before
    // the exponent is added.
    if (first < intDigits)
        return static_cast<long long>(intDigits - first) - 1 + exponent;
    return -static_cast<long long>(first - intDigits) + exponent;
}

// Whether a number just beyond the largest double is no more than that double written with 15
// significant digits (1.79769313486232E+308), as results are written: it reads back as that double.
bool isWrittenLargest(const std::string& mantissa, long long exponent)
{
    if (orderOfMagnitude(mantissa, exponent) != 308)
        return false;
    std::string digits;
    for (char c : mantissa)
        if (c != '.' && (c != '0' || !digits.empty()))
            digits.push_back(c);
    while (!digits.empty() && digits.back() == '0')
        digits.pop_back();
    std::string largest = "179769313486232";
    // At equal length and without leading zeros, comparing the two texts compares the numbers.
    const std::size_t length = std::max(digits.size(), largest.size());
    digits.resize(length, '0');
    largest.resize(length, '0');
    return digits <= largest;
}

} // namespace

Reading calculatorNumber(QStringView text)
{
    Cursor cursor(text);

    if (cursor.peek() == u'&') {
        cursor.next();
        const QChar kind = cursor.peek().toUpper();
        if (kind != u'H' && kind != u'O')
            return {};
        cursor.next();
        return readWhole(cursor, kind == u'H' ? 16 : 8);
    }

    // The sign is kept out of the mantissa, as std::from_chars takes no leading plus, and is
    // applied to the finished value.
    bool negative = false;
    if (cursor.peek() == u'+' || cursor.peek() == u'-') {
        negative = cursor.peek() == u'-';
        cursor.next();
    }

    std::string mantissa;
    bool anyDigit = false;
    bool point = false;
    for (; !cursor.atEnd(); cursor.next()) {
        const QChar c = cursor.peek();
        if (isDigit(c)) {
            anyDigit = true;
            mantissa.push_back(static_cast<char>(c.unicode()));
        } else if (c == u'.' && !point) {
            point = true;
            mantissa.push_back('.');
        } else {
            break;
        }
    }
    if (!anyDigit)
        return {};

    long long exponent = 0;
    if (cursor.peek() == u'E' || cursor.peek() == u'e') {
        cursor.next();
        bool expNegative = false;
        if (cursor.peek() == u'+' || cursor.peek() == u'-') {
            expNegative = cursor.peek() == u'-';
            cursor.next();
        }
        // Saturates far beyond any double's range, so a long exponent cannot wrap around.
        for (; isDigit(cursor.peek()); cursor.next())
            exponent = std::min(exponent * 10 + (cursor.peek().unicode() - u'0'), 1000000000LL);
        if (expNegative)
            exponent = -exponent;
    }

    const std::string number = mantissa + "e" + std::to_string(exponent);
    double value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    // std::from_chars reports too large and too small alike, so the order of magnitude tells them
    // apart: "1E400" is an overflow, "1E-400" reads as 0. The mantissa is searched for a non-zero
    // digit first, because orderOfMagnitude needs one.
    if (error == std::errc::result_out_of_range || !std::isfinite(value)) {
        if (mantissa.find_first_not_of("0.") == std::string::npos || orderOfMagnitude(mantissa, exponent) < 0)
            return {}; // too small for a double
        if (isWrittenLargest(mantissa, exponent)) {
            const double largest = std::numeric_limits<double>::max();
            return {negative ? -largest : largest, false};
        }
        return {0, true};
    }
    if (error != std::errc())
        return {};
    // Gives plain 0, so "-0" does not come back as negative zero.
    if (value == 0)
        return {};
    return {negative ? -value : value, false};
}

qint64 timeBoxNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 value = 0;
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        // Once the limit is reached, further digits are passed over. Below it the value is under
        // 10^15, so one more digit keeps it under 10^16, which fits 64 bits.
        if (value < kTimeBoxLimit)
            value = value * 10 + (text.at(i).unicode() - '0');
    }
    value = qMin(value, kTimeBoxLimit);
    return negative ? -value : value;
}

} // namespace lumarick::LeadingNumber
