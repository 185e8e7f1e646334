/*
 * Checks the calculator's number conversions in both directions: text to double, double to decimal
 * text, and double to 32-bit hexadecimal or octal text. Tables of cases drive the parameterized
 * tests, and the PrintTo overloads make a failing case readable. Further tests feed written text
 * back into the reader, so the two directions are held to agree, and one repeats the conversions
 * under a decimal-comma locale.
 */
#include "calc/NumberText.h"

#include "QuotedText.h"
#include "core/LeadingNumber.h"

#include <QLocale>
#include <charconv>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <iomanip>
#include <limits>
#include <string>

namespace lumarick {

namespace {

struct ReadCase {
    const char* text;
    double value;
    // When set, the test leaves value unchecked, so the 0 given in such rows is only a filler.
    bool overflow = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Seventeen significant digits are enough to tell any two doubles apart.
void PrintTo(const ReadCase& c, std::ostream* out)
{
    test::printQuoted(c.text, out);
    if (c.overflow) {
        *out << " overflows";
    } else {
        *out << " -> " << std::setprecision(17) << c.value;
    }
}

class NumberTextRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(NumberTextRead, TakesTheLeadingNumber)
{
    const ReadCase& c = GetParam();
    const LeadingNumber::Reading r = LeadingNumber::calculatorNumber(QString::fromUtf8(c.text));
    EXPECT_EQ(r.overflow, c.overflow) << '"' << c.text << '"';
    if (!c.overflow) {
        EXPECT_DOUBLE_EQ(r.value, c.value) << '"' << c.text << '"';
    }
}

// The reader drops blanks before it parses, so "1 2" is 12, but a carriage return ends the number
// and "1\r\n2" is 1. Near the top of the range, 1.79769313486232E+308 lies above the largest
// double, yet must read as that double because the writer produces it; one more digit,
// 1.797693134862321E+308, overflows.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberTextRead,
    ::testing::Values(
        // No number at the start reads as 0: messages included.
        ReadCase{"", 0}, ReadCase{"   ", 0}, ReadCase{"abc", 0}, ReadCase{"Error!", 0},
        ReadCase{"Sorry... no complex numbers!", 0}, ReadCase{"-", 0}, ReadCase{".", 0}, ReadCase{"e5", 0},
        ReadCase{"FF", 0},
        // The leading number of a longer text; "," is no decimal separator.
        ReadCase{"42 apples", 42}, ReadCase{"1,234.5", 1}, ReadCase{"1.234.5", 1.234}, ReadCase{"2-3", 2},
        ReadCase{"12.50", 12.5}, ReadCase{"007", 7}, ReadCase{"+7", 7}, ReadCase{"-0.25", -0.25},
        ReadCase{".5", 0.5}, ReadCase{"5.", 5}, ReadCase{"-0", 0},
        // Blanks, tabs and line feeds are skipped, also inside the number.
        ReadCase{"  42", 42}, ReadCase{"1 2", 12}, ReadCase{"- 3 . 5", -3.5}, ReadCase{"\t\n-1\n0", -10},
        ReadCase{"1\r\n2", 1},
        // Exponents: "E" or "e", a sign, digits; without digits the "E" ends the number.
        ReadCase{"1E+20", 1e20}, ReadCase{"2.5E-07", 2.5e-7}, ReadCase{"1e3", 1000}, ReadCase{"1 E 2", 100},
        ReadCase{"1e", 1}, ReadCase{"1e+", 1}, ReadCase{"1ex", 1}, ReadCase{"1D3", 1},
        // Hexadecimal and octal whole numbers of 32 bits: bit 31 is the sign, bit 15 is not.
        ReadCase{"&HFF", 255}, ReadCase{"&hff", 255}, ReadCase{"&HFFFF", 65535},
        ReadCase{"&H7FFFFFFF", 2147483647}, ReadCase{"&H80000000", -2147483648.0}, ReadCase{"&HFFFFFFFF", -1},
        ReadCase{"&H00000000FF", 255}, ReadCase{"&H1G", 1}, ReadCase{"&H", 0}, ReadCase{"&HG", 0},
        ReadCase{"&O17", 15}, ReadCase{"&O177777", 65535}, ReadCase{"&O37777777777", -1}, ReadCase{"&O19", 1},
        ReadCase{"&X1", 0}, ReadCase{"&", 0},
        // Beyond a double or beyond 32 bits: overflow; below the smallest double: 0.
        ReadCase{"1e400", 0, true}, ReadCase{"-1e400", 0, true}, ReadCase{"1e99999999999999999999", 0, true},
        ReadCase{"1e-400", 0}, ReadCase{"0.0001e-400", 0}, ReadCase{"0e999999", 0},
        ReadCase{"&H100000000", 0, true}, ReadCase{"&O40000000000", 0, true},
        ReadCase{"1.7976931348623157e308", 1.7976931348623157e308},
        // The largest doubles are written rounded up beyond the largest double; they read back.
        ReadCase{"1.79769313486232E+308", 1.7976931348623157e308},
        ReadCase{"-179769313486232e294", -1.7976931348623157e308},
        ReadCase{"1.797693134862321E+308", 0, true}, ReadCase{"1.7976931348623201E+308", 0, true},
        ReadCase{"1.8E+308", 0, true}));

TEST(NumberText, ReadsVeryLongTexts)
{
    // Four hundred nines are about 1e400, past the largest double of about 1.8e308.
    EXPECT_TRUE(LeadingNumber::calculatorNumber(QString(400, u'9')).overflow);
    // The digit 1 stands at decimal place 5001, so the value is 1e-5001 times 1e5003, which is
    // 100. A reader that gave up on the tiny mantissa before applying the exponent would return 0.
    EXPECT_DOUBLE_EQ(
        LeadingNumber::calculatorNumber(QStringLiteral("0.") + QString(5000, u'0') + QStringLiteral("1e5003"))
            .value,
        100);
    EXPECT_DOUBLE_EQ(LeadingNumber::calculatorNumber(QString(100000, u' ') + QStringLiteral("5")).value, 5);
}

struct WriteCase {
    double value;
    const char* text;
};

void PrintTo(const WriteCase& c, std::ostream* out)
{
    *out << std::setprecision(17) << c.value << " -> ";
    test::printQuoted(c.text, out);
}

class NumberTextWrite : public ::testing::TestWithParam<WriteCase> {};

// Compares exact text, so digits, sign and exponent form all count.
TEST_P(NumberTextWrite, WritesAtMostFifteenDigits)
{
    EXPECT_EQ(NumberText::write(GetParam().value), QLatin1String(GetParam().text));
}

// Rounding to fifteen digits comes before the choice of form: 999999999999999.9 rounds up to 1E+15
// and takes an exponent, while 123456789012345 stays plain. On the small side 0.0001 is plain and
// 0.00001 becomes 1E-05, with at least two exponent digits. Trailing zeros go, so the square root
// of 2, 1.41421356237310 at fifteen digits, ends in 731. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberTextWrite,
    ::testing::Values(WriteCase{0, "0"}, WriteCase{-0.0, "0"}, WriteCase{15, "15"}, WriteCase{-12, "-12"},
                      WriteCase{0.25, "0.25"}, WriteCase{-0.5, "-0.5"}, WriteCase{12.5, "12.5"},
                      WriteCase{0.1 + 0.2, "0.3"}, WriteCase{1.0 / 3, "0.333333333333333"},
                      WriteCase{2.0 / 3, "0.666666666666667"}, WriteCase{std::sqrt(2.0), "1.4142135623731"},
                      WriteCase{std::exp(1.0), "2.71828182845905"}, WriteCase{2.54 / 2.54, "1"},
                      WriteCase{3 * 2.54, "7.62"}, WriteCase{1e20, "1E+20"}, WriteCase{2.5e-7, "2.5E-07"},
                      WriteCase{123456789012345, "123456789012345"}, WriteCase{1e15, "1E+15"},
                      WriteCase{1234567890123456, "1.23456789012346E+15"},
                      WriteCase{999999999999999.9, "1E+15"}, WriteCase{1e14, "100000000000000"},
                      WriteCase{0.0001, "0.0001"}, WriteCase{0.00001, "1E-05"},
                      WriteCase{0.000123456789012345, "0.000123456789012345"}, WriteCase{-1e100, "-1E+100"},
                      WriteCase{std::numeric_limits<double>::max(), "1.79769313486232E+308"},
                      WriteCase{std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"}));

// Whatever it writes reads back as the value rounded to 15 significant digits.
TEST(NumberText, WrittenNumbersReadBack)
{
    double x = 1.2345678901234567e-30;
    // The factor flips the sign on each pass and grows the size from about 1e-30 to about 1e197,
    // so both exponent forms and the plain form come up without leaving the range of a double.
    for (int i = 0; i < 400; ++i, x *= -3.7) {
        char buffer[64];
        // Scientific format with 14 digits after the point gives 15 significant digits, and
        // neither to_chars nor from_chars depends on the locale, which makes them an independent
        // yardstick.
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 14).ptr;
        double rounded = 0;
        std::from_chars(buffer, end, rounded);
        const QString text = NumberText::write(x);
        const LeadingNumber::Reading back = LeadingNumber::calculatorNumber(text);
        ASSERT_FALSE(back.overflow) << text.toStdString();
        // Exact equality on purpose: EXPECT_DOUBLE_EQ would let a result a few units in the last
        // place off pass.
        EXPECT_EQ(back.value, rounded) << text.toStdString();
    }
}

TEST(NumberText, WritingIgnoresTheLocale)
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string cLocale = std::setlocale(LC_ALL, nullptr);
    // Any decimal-comma locale the system has; the test still checks QLocale's default without one.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        if (std::setlocale(LC_ALL, name))
            break;
    // These checks are EXPECT, not ASSERT, so a failure still reaches the two lines below that
    // restore the process-wide locales for other tests.
    EXPECT_EQ(NumberText::write(0.25), QStringLiteral("0.25"));
    EXPECT_EQ(NumberText::write(1234567.5), QStringLiteral("1234567.5"));
    EXPECT_EQ(NumberText::write(2.5e-7), QStringLiteral("2.5E-07"));
    EXPECT_DOUBLE_EQ(LeadingNumber::calculatorNumber(QStringLiteral("0.25")).value, 0.25);
    std::setlocale(LC_ALL, cLocale.c_str());
    QLocale::setDefault(before);
}

struct WholeCase {
    double value;
    int radix;
    const char* text; // nullptr: outside the signed 32-bit range
};

TEST(NumberText, WritesWholeNumbersInHexadecimalAndOctal)
{
    // Values are rounded first and range-checked after: 2147483647.5 goes to the even neighbour
    // 2147483648, which no longer fits, so there is no text. Negative numbers appear in 32-bit
    // two's complement: -2.5 rounds to -2 and gives FFFFFFFE, and -1 in octal is eleven digits
    // starting with 3, since 32 bits leave two for the first digit.
    const WholeCase cases[] = {
        {255, 16, "FF"},
        {255, 8, "377"},
        {0, 16, "0"},
        {65535, 16, "FFFF"},
        {3.7, 16, "4"},
        {2.5, 16, "2"}, // halfway goes to the even neighbour
        {3.5, 16, "4"},
        {-2.5, 16, "FFFFFFFE"},
        {-1, 16, "FFFFFFFF"},
        {-1, 8, "37777777777"},
        {2147483647, 16, "7FFFFFFF"},
        {-2147483648.0, 16, "80000000"},
        {2147483647.5, 16, nullptr},
        {2147483648.0, 8, nullptr},
        {-2147483649.0, 16, nullptr},
        {3e9, 16, nullptr},
        {std::numeric_limits<double>::quiet_NaN(), 16, nullptr},
    };
    for (const WholeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " base " + std::to_string(c.radix));
        const std::optional<QString> text = NumberText::writeWhole(c.value, c.radix);
        if (c.text) {
            // ASSERT rather than EXPECT, as the next lines dereference the optional.
            ASSERT_TRUE(text.has_value());
            EXPECT_EQ(*text, QLatin1String(c.text));
            // And back again, as the converter reads it.
            const QString prefix = c.radix == 16 ? QStringLiteral("&H") : QStringLiteral("&O");
            // The expected value is the rounded one: 3.7 is written as 4 and reads back as 4.
            // nearbyint sends halves to the even neighbour in the default rounding mode.
            EXPECT_EQ(LeadingNumber::calculatorNumber(prefix + *text).value, std::nearbyint(c.value));
        } else {
            EXPECT_FALSE(text.has_value());
        }
    }
}

} // namespace

} // namespace lumarick
