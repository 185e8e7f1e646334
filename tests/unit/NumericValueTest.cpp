/*
 * Checks how the settings store turns stored text into a number: the longest usable number at the
 * start counts, and text without one gives 0. A table covers the forms, and a separate test covers
 * texts of hundreds or thousands of characters. The result is a bare double with no overflow mark,
 * so out-of-range input is expected as 0 too.
 */
#include "QuotedText.h"
#include "store/SettingsStore.h"

#include <gtest/gtest.h>
#include <iomanip>

using lumarick::store::numericValue;

namespace {

struct NumericCase {
    const char* text;
    double value;
};

void PrintTo(const NumericCase& c, std::ostream* out)
{
    lumarick::test::printQuoted(c.text, out);
    *out << " -> " << std::setprecision(17) << c.value;
}

class NumericValueTable : public ::testing::TestWithParam<NumericCase> {};

TEST_P(NumericValueTable, TakesTheLeadingNumber)
{
    const NumericCase& c = GetParam();
    EXPECT_DOUBLE_EQ(numericValue(c.text), c.value) << '"' << c.text << '"';
}

// The rules differ from the calculator's reader in places. Hexadecimal that fits 16 bits takes its
// sign from bit 15, so &HFFFF is -1 while &H10000 is 65536, and "D" works as an exponent letter,
// so 1D-2 is 0.01.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumericValueTable,
    ::testing::Values(
        // Empty and non-numeric text.
        NumericCase{"", 0}, NumericCase{"   ", 0}, NumericCase{"abc", 0}, NumericCase{"x12", 0},
        NumericCase{"-", 0}, NumericCase{"+", 0}, NumericCase{".", 0}, NumericCase{"-.", 0},
        NumericCase{"e5", 0},
        // Plain numbers as the store holds them.
        NumericCase{"0", 0}, NumericCase{"1", 1}, NumericCase{"24", 24}, NumericCase{"3", 3},
        NumericCase{"-1440", -1440}, NumericCase{"+7", 7}, NumericCase{"007", 7},
        // Leading number of a longer text.
        NumericCase{"7x", 7}, NumericCase{"12 apples", 12}, NumericCase{"1,5", 1}, NumericCase{"2-3", 2},
        NumericCase{"1.2.3", 1.2}, NumericCase{"3.20", 3.2},
        // Blanks are skipped everywhere, even between digits.
        NumericCase{"  42", 42}, NumericCase{"4 2", 42}, NumericCase{"\t-\n 1 0", -10},
        NumericCase{"1\r\n", 1}, NumericCase{"- 3 . 5", -3.5},
        // Decimal point and exponent.
        NumericCase{".5", 0.5}, NumericCase{"5.", 5}, NumericCase{"-0.25", -0.25}, NumericCase{"1e3", 1000},
        NumericCase{"1E3", 1000}, NumericCase{"1d3", 1000}, NumericCase{"1D-2", 0.01},
        NumericCase{"2.5e+2", 250}, NumericCase{"1e", 1}, NumericCase{"1e+", 1}, NumericCase{"1ex", 1},
        NumericCase{"1 e 2", 100},
        // Hexadecimal and octal, 16-bit and 32-bit wide.
        NumericCase{"&H10", 16}, NumericCase{"&hff", 255}, NumericCase{"&H7FFF", 32767},
        NumericCase{"&HFFFF", -1}, NumericCase{"&H10000", 65536}, NumericCase{"&HFFFFFFFF", -1},
        NumericCase{"&H1G", 1}, NumericCase{"&H", 0}, NumericCase{"&O17", 15}, NumericCase{"&o777", 511},
        NumericCase{"&O8", 0}, NumericCase{"&X1", 0}, NumericCase{"&", 0},
        // Out of range never fails.
        NumericCase{"1e400", 0}, NumericCase{"1e-400", 0}, NumericCase{"&H1FFFFFFFF", 0}));

TEST(NumericValue, HandlesVeryLongTexts)
{
    EXPECT_DOUBLE_EQ(numericValue(std::string(20000, '1').substr(0, 3)), 111);
    // Too large gives 0, neither infinity nor the largest double.
    EXPECT_EQ(numericValue(std::string(400, '9')), 0) << "beyond the largest double";
    // The value is 1e-5001, far below the smallest double, so it comes out as 0.
    EXPECT_DOUBLE_EQ(numericValue("0." + std::string(5000, '0') + "1"), 0);
    // Leading blanks are skipped however many there are.
    EXPECT_DOUBLE_EQ(numericValue(std::string(5000, ' ') + "5"), 5);
}

} // namespace
