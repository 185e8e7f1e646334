#include "calc/CalcEngine.h"

#include "TempDir.h"
#include "core/Settings.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"
#include "store/SqliteHive.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace lumarick {

namespace {

using Base = CalcEngine::Base;
using Operator = CalcEngine::Operator;

// A settings store in a temporary file, and a calculator over it.
class CalcFixture {
public:
    CalcFixture()
        : hive_(dir_.file("Lumarick.sqlite3")), store_(hive_, nullptr, "/opt/lumarick/bin/lumarick"),
          settings_(store_), engine_(settings_)
    {
    }

    bool usable() const { return dir_.valid() && hive_.usable(); }
    Settings& settings() { return settings_; }
    CalcEngine& engine() { return engine_; }

    // Plays a key sequence: button captions separated by blanks, and
    //   'text'        typed into the display (which takes the focus first; \r is Enter, \b Backspace)
    //   clip'text'    "Get number from ClipBoard" with that clipboard text
    //   drop'text'    text dropped on the display
    //   D H O         the converter's labels (the display takes the focus first)
    //   focus blur    the display gains or loses the focus
    // Buttons take the focus when clicked, so the display loses it first.
    void play(const std::string& keys)
    {
        for (const std::string& token : tokens(keys))
            step(token);
    }

private:
    static std::vector<std::string> tokens(const std::string& keys)
    {
        std::vector<std::string> out;
        std::string token;
        bool quoted = false;
        for (char c : keys) {
            if (c == '\'')
                quoted = !quoted;
            if (c == ' ' && !quoted) {
                if (!token.empty())
                    out.push_back(token);
                token.clear();
            } else {
                token.push_back(c);
            }
        }
        if (!token.empty())
            out.push_back(token);
        return out;
    }

    static QString quotedText(const std::string& token)
    {
        const std::size_t open = token.find('\'');
        return QString::fromStdString(token.substr(open + 1, token.size() - open - 2));
    }

    void focus()
    {
        if (!engine_.hasFocus())
            engine_.gotFocus();
    }
    void blur()
    {
        if (engine_.hasFocus())
            engine_.lostFocus();
    }

    // The text box with its caret at the end, as after every rule that writes the display.
    void type(const QString& text)
    {
        focus();
        for (QChar c : text) {
            const CalcEngine::KeyOutcome outcome = engine_.keyPress(c);
            if (outcome.typed == CalcEngine::kBackspace)
                engine_.setDisplay(engine_.display().chopped(engine_.display().isEmpty() ? 0 : 1));
            else if (!outcome.typed.isNull())
                engine_.setDisplay(engine_.display() + outcome.typed);
        }
    }

    void step(const std::string& token)
    {
        CalcEngine& e = engine_;
        if (token.front() == '\'')
            return type(quotedText(token));
        if (token.rfind("drop'", 0) == 0)
            return e.drop(quotedText(token));
        if (token == "focus")
            return focus();
        if (token == "blur")
            return blur();
        if (token == "D" || token == "H" || token == "O") {
            focus();
            return e.switchBase(token == "D"   ? Base::Decimal
                                : token == "H" ? Base::Hexadecimal
                                               : Base::Octal);
        }
        blur();
        if (token.rfind("clip'", 0) == 0)
            return e.getNumber(quotedText(token));
        if (token.size() == 1 && token[0] >= '0' && token[0] <= '9')
            return e.digit(token[0] - '0');
        static const std::map<std::string, std::function<void(CalcEngine&)>> buttons = {
            {",", [](CalcEngine& c) { c.point(); }},
            {"+/-", [](CalcEngine& c) { c.changeSign(); }},
            {"<-", [](CalcEngine& c) { c.backspace(); }},
            {"CE", [](CalcEngine& c) { c.clearEverything(); }},
            {"+", [](CalcEngine& c) { c.operatorButton(Operator::Add); }},
            {"-", [](CalcEngine& c) { c.operatorButton(Operator::Subtract); }},
            {"x", [](CalcEngine& c) { c.operatorButton(Operator::Multiply); }},
            {"÷", [](CalcEngine& c) { c.operatorButton(Operator::Divide); }},
            {"x^y", [](CalcEngine& c) { c.operatorButton(Operator::Power); }},
            {"=", [](CalcEngine& c) { c.equals(); }},
            {"Sqrt", [](CalcEngine& c) { c.function(CalcEngine::Function::SquareRoot); }},
            {"Pi", [](CalcEngine& c) { c.function(CalcEngine::Function::Pi); }},
            {"%", [](CalcEngine& c) { c.function(CalcEngine::Function::Percent); }},
            {"x^2", [](CalcEngine& c) { c.function(CalcEngine::Function::Square); }},
            {"e^x", [](CalcEngine& c) { c.function(CalcEngine::Function::Exponential); }},
            {"ln", [](CalcEngine& c) { c.function(CalcEngine::Function::NaturalLog); }},
            {"1/x", [](CalcEngine& c) { c.function(CalcEngine::Function::Reciprocal); }},
            {"M", [](CalcEngine& c) { c.memoryStore(); }},
            {"MR", [](CalcEngine& c) { c.memoryRecall(); }},
            {"MC", [](CalcEngine& c) { c.memoryClear(); }},
            {"cm>in", [](CalcEngine& c) { c.convert(CalcEngine::Conversion::CmToIn); }},
            {"in>cm", [](CalcEngine& c) { c.convert(CalcEngine::Conversion::InToCm); }},
            {"g>oz", [](CalcEngine& c) { c.convert(CalcEngine::Conversion::GToOz); }},
            {"oz>g", [](CalcEngine& c) { c.convert(CalcEngine::Conversion::OzToG); }},
            {"kg>lb", [](CalcEngine& c) { c.convert(CalcEngine::Conversion::KgToLb); }},
            {"lb>kg", [](CalcEngine& c) { c.convert(CalcEngine::Conversion::LbToKg); }},
        };
        const auto button = buttons.find(token);
        ASSERT_NE(button, buttons.end()) << "no button " << token;
        button->second(e);
    }

    test::TempDir dir_;
    store::SqliteHive hive_;
    store::SettingsStore store_;
    Settings settings_;
    CalcEngine engine_;
};

struct KeysCase {
    const char* keys;
    const char* display;
};

void PrintTo(const KeysCase& c, std::ostream* os)
{
    *os << '"' << c.keys << "\" -> \"" << c.display << '"';
}

class CalcKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(CalcKeys, ShowInTheDisplay)
{
    CalcFixture calc;
    ASSERT_TRUE(calc.usable());
    calc.play(GetParam().keys);
    EXPECT_EQ(calc.engine().display().toStdString(), GetParam().display) << "keys: " << GetParam().keys;
}

// Two-operand operations, left to right, from buttons and from the keyboard.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, CalcKeys,
    ::testing::Values(
        KeysCase{"", "0"}, KeysCase{"1 2 + 3 =", "15"}, KeysCase{"1 2 + 3 = =", "15"},
        KeysCase{"1 2 + 3 = + 5 =", "20"}, KeysCase{"2 + 3 x 4 =", "20"}, KeysCase{"5 + =", "10"},
        KeysCase{"'5+='", "5"}, KeysCase{"5 + - 3 =", "2"}, KeysCase{"5 - 5 =", "0"},
        KeysCase{"5 - 5 = 5 3", "53"}, KeysCase{"0 0 7", "7"}, KeysCase{"1 0 ÷ 4 =", "2.5"},
        KeysCase{"2 x^y 1 0 =", "1024"}, KeysCase{"2 x^y 0 , 5 =", "1.4142135623731"},
        KeysCase{"9 x^y 0 =", "1"}, KeysCase{"1 , 5 x 2 = x", "3"}, KeysCase{"7 + Sqrt", "2.64575131106459"},
        // Faults end in "Error!" with nothing pending; the next digit replaces it.
        KeysCase{"7 ÷ 0 =", "Error!"}, KeysCase{"7 ÷ 0 = 4", "4"}, KeysCase{"7 ÷ 0 = + 1 =", "1"},
        KeysCase{"0 ÷ 0 =", "Error!"}, KeysCase{"9 x^y 9 9 9 =", "Error!"},
        KeysCase{"8 +/- x^y 0 , 5 =", "Error!"}, KeysCase{"0 x^y 1 +/- =", "Error!"},
        KeysCase{"7 ÷ 0 + ", "Error!"}, KeysCase{"7 ÷ 0 + 2 =", "2"},
        KeysCase{"clip'1e300' x clip'1e300' =", "Error!"},
        KeysCase{"clip'1.7976931348623157e308' +/-", "-1.79769313486232E+308"},
        KeysCase{"clip'1.7976931348623157e308' ÷ 2 =", "8.98846567431158E+307"},
        KeysCase{"2 x^y 1 0 2 3 =", "8.98846567431158E+307"}, KeysCase{"2 x^y 1 0 2 4 =", "Error!"},
        KeysCase{"clip'1e-300' x clip'1e-300' =", "0"}, KeysCase{"clip'1e-300' x 1 0 =", "1E-299"},
        // Point, sign, backspace, clear.
        KeysCase{",", "0."}, KeysCase{"1 , , 5", "1.5"}, KeysCase{"0 , 0 0", "0.00"}, KeysCase{"1 +/-", "-1"},
        KeysCase{"1 2 +/- 3", "-123"}, KeysCase{"0 , +/-", "0"}, KeysCase{"1 2 <-", "1"},
        KeysCase{"1 <-", "0"}, KeysCase{"1 + 2 = <-", "0"}, KeysCase{"1 + 2 = <- 5", "5"},
        KeysCase{"1 2 + 3 CE", "0"}, KeysCase{"1 2 + 3 CE =", "0"}, KeysCase{"1 2 + CE 4 =", "4"},
        KeysCase{"7 ÷ 0 = ,", "0."},
        // The keyboard.
        KeysCase{"'1,5'", "1.5"}, KeysCase{"'1..5'", "1.5"}, KeysCase{"'.5'", "0.5"},
        KeysCase{"'12+3\r'", "15"}, KeysCase{"'2+3=9'", "9"}, KeysCase{"'2+3=+1='", "6"},
        KeysCase{"'2+3=\b'", ""}, KeysCase{"'2*3x4/8='", "3"}, KeysCase{"'5+-3='", "2"},
        KeysCase{"'12\b'", "1"}, KeysCase{"'abc!^'", ""}, KeysCase{"'7/0='", "Error!"},
        KeysCase{"'7/0=3'", "3"}, KeysCase{"'2+3='", "5"}, KeysCase{"'2+3=' blur 4", "4"},
        KeysCase{"'2+3' blur 4", "34"}, KeysCase{"'2+3 '", ""}, KeysCase{"'2+3 ' =", "0"},
        KeysCase{"'2+3 ' +/-", "0"}, KeysCase{"1 5 focus", "15"}, KeysCase{"1 5 = focus", ""},
        KeysCase{"1 5 = focus blur", "0"}, KeysCase{"1 + focus blur =", "1"},
        KeysCase{"1 2 + 3 = focus '4'", "4"},
        // Clipboard and drops: the first "," is a point; the leading number counts.
        KeysCase{"clip'1,234.5'", "1.234"}, KeysCase{"clip'abc'", "0"}, KeysCase{"clip'42 apples'", "42"},
        KeysCase{"clip''", "0"}, KeysCase{"clip' 2.50 '", "2.5"}, KeysCase{"clip'1e400'", "0"},
        KeysCase{"5 clip'1e400'", "5"}, KeysCase{"1 + clip'2' =", "3"}, KeysCase{"drop'12,5' 3", "12.53"},
        KeysCase{"1 + 2 = drop'7' 1", "71"}, KeysCase{"drop'x'", "0"}));

// One-operand functions, memory messages and unit conversions.
INSTANTIATE_TEST_SUITE_P(
    Functions, CalcKeys,
    ::testing::Values(KeysCase{"9 Sqrt", "3"}, KeysCase{"0 Sqrt", "0"},
                      KeysCase{"4 +/- Sqrt", "Sorry... no complex numbers!"}, KeysCase{"2 + 9 Sqrt =", "5"},
                      KeysCase{"1 + 4 +/- Sqrt =", "1"}, KeysCase{"9 Sqrt 4", "4"}, KeysCase{"5 0 %", "0.5"},
                      KeysCase{"3 x^2", "9"}, KeysCase{"clip'1E+200' x^2", "Error!"},
                      KeysCase{"0 1/x", "Error!"}, KeysCase{"4 1/x", "0.25"},
                      KeysCase{"1 e^x", "2.71828182845905"}, KeysCase{"7 1 0 e^x", "Error!"},
                      KeysCase{"1 ln", "0"}, KeysCase{"0 ln", "Error!"}, KeysCase{"1 +/- ln", "Error!"},
                      KeysCase{"Pi", "3.1415926535898"}, KeysCase{"1 + Pi =", "4.1415926535898"},
                      KeysCase{"1 Pi 5", "3.14159265358985"}, KeysCase{"7 ÷ 0 = Pi", "3.1415926535898"},
                      KeysCase{"M", "Value must be unequal 0!"}, KeysCase{"M 7", "7"},
                      KeysCase{"7 ÷ 0 = M", "Value must be unequal 0!"}, KeysCase{"2 , 5 4 cm>in", "1"},
                      KeysCase{"2 , 5 4 in>cm", "6.4516"}, KeysCase{"1 kg>lb", "2.204622622"},
                      KeysCase{"1 oz>g", "28.34952313"}, KeysCase{"3 in>cm", "7.62"},
                      KeysCase{"2 8 , 3 4 9 5 2 3 1 3 g>oz", "1"},
                      KeysCase{"2 , 2 0 4 6 2 2 6 2 2 lb>kg", "1"}, KeysCase{"1 kg>lb 5", "5"},
                      KeysCase{"clip'1e308' in>cm", "Error!"}));

// The number-base converter.
INSTANTIATE_TEST_SUITE_P(
    Bases, CalcKeys,
    ::testing::Values(
        KeysCase{"2 5 5 H", "FF"}, KeysCase{"2 5 5 H O", "377"}, KeysCase{"2 5 5 H O D", "255"},
        KeysCase{"2 5 5 O H", "FF"}, KeysCase{"2 5 5 H H", "FF"}, KeysCase{"3 , 7 H", "4"},
        KeysCase{"2 , 5 H", "2"}, KeysCase{"3 , 5 H", "4"}, KeysCase{"' ' H", "0"}, KeysCase{"H '1f'", "1F"},
        KeysCase{"H '1f' D", "31"}, KeysCase{"O '17' D", "15"}, KeysCase{"O '17' H", "F"},
        KeysCase{"O '19' D", "1"}, KeysCase{"1 +/- H", "FFFFFFFF"}, KeysCase{"1 +/- O", "37777777777"},
        KeysCase{"1 +/- H D", "-1"}, KeysCase{"6 5 5 3 5 H D", "65535"},
        KeysCase{"H '80000000' D", "-2147483648"}, KeysCase{"3 0 0 0 0 0 0 0 0 0 H", "Error!"},
        KeysCase{"2 1 4 7 4 8 3 6 4 8 O", "Error!"}, KeysCase{"2 1 4 7 4 8 3 6 4 7 H", "7FFFFFFF"},
        KeysCase{"H '123456789' D", "Error!"}, KeysCase{"H '123456789' O", "Error!"},
        KeysCase{"2 5 5 H '1'", "1"},
        // "Error!" is no number in any base: a switch leaves it, and a key starts a new number.
        KeysCase{"H '123456789' D O", "Error!"}, KeysCase{"H '123456789' D D", "Error!"},
        KeysCase{"3 0 0 0 0 0 0 0 0 0 H O", "Error!"}, KeysCase{"O '77777777777' D H", "Error!"},
        KeysCase{"H '123456789' D O '17' D", "15"},
        // Keys the hexadecimal and octal bases refuse; Space and Backspace still work.
        KeysCase{"H 'a'", "A"}, KeysCase{"H 'A+1'", "A1"}, KeysCase{"H '1\r2=3.4,5'", "12345"},
        KeysCase{"O 'a7'", "7"}, KeysCase{"H '12 3'", "3"}, KeysCase{"H '12\b'", "1"}, KeysCase{"'a'", ""},
        // Leaving the display makes decimal active again; hexadecimal text then reads as decimal.
        KeysCase{"2 5 5 H + 5 =", "5"}, KeysCase{"2 5 5 H blur 'a'", ""},
        KeysCase{"1 0 O blur + 5 =", "17"}));

// The square root's message keeps the new-number flag clear, so that an operator still finishes
// what waits; digits, the point, backspace and the focus must not edit the message itself (that
// gave "Sorry... no complex numbers!9", which reads as 0).
TEST(CalcEngine, DigitsReplaceTheSquareRootMessageInsteadOfAppending)
{
    const KeysCase cases[] = {
        {"4 +/- Sqrt 9", "9"},         {"4 +/- Sqrt ,", "0."},        {"4 +/- Sqrt <-", "0"},
        {"4 +/- Sqrt focus", ""},      {"4 +/- Sqrt focus '9'", "9"}, {"1 + 4 +/- Sqrt 9 =", "10"},
        {"1 + 4 +/- Sqrt + 2 =", "3"}, {"4 +/- Sqrt 9 , 5", "9.5"},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.keys);
        CalcFixture calc;
        ASSERT_TRUE(calc.usable());
        calc.play(c.keys);
        EXPECT_EQ(calc.engine().display().toStdString(), c.display);
    }
}

TEST(CalcEngine, FlagsAfterTheRules)
{
    CalcFixture calc;
    ASSERT_TRUE(calc.usable());
    CalcEngine& e = calc.engine();
    EXPECT_TRUE(e.newNumber());
    EXPECT_EQ(e.pendingOperator(), Operator::None);

    calc.play("1 2 +");
    EXPECT_EQ(e.pendingOperator(), Operator::Add);
    EXPECT_EQ(e.firstOperand(), QStringLiteral("12"));
    EXPECT_TRUE(e.newNumber());

    // "Pi" and the "Sqrt" message leave the flag and whatever waits.
    calc.play("4 Pi");
    EXPECT_FALSE(e.newNumber());
    calc.play("+/- Sqrt");
    EXPECT_FALSE(e.newNumber());
    EXPECT_EQ(e.pendingOperator(), Operator::Add);
    EXPECT_EQ(e.firstOperand(), QStringLiteral("12"));

    calc.play("7 ÷ 0 =");
    EXPECT_EQ(e.pendingOperator(), Operator::None);
    EXPECT_TRUE(e.firstOperand().isEmpty());
    EXPECT_TRUE(e.newNumber());

    // A typed "=" keeps the new-number flag clear until the display loses the focus.
    calc.play("'2+3='");
    EXPECT_TRUE(e.keyboardResult());
    EXPECT_FALSE(e.newNumber());
    calc.play("blur");
    EXPECT_FALSE(e.keyboardResult());
    EXPECT_TRUE(e.newNumber());
    EXPECT_FALSE(e.hasFocus());

    // A drop clears the flag, "Get number" leaves it.
    calc.play("drop'5'");
    EXPECT_FALSE(e.newNumber());
    calc.play("1 + clip'3'");
    EXPECT_TRUE(e.newNumber());
}

TEST(CalcEngine, TheDisplayRulesOfTheTextBox)
{
    CalcFixture calc;
    ASSERT_TRUE(calc.usable());
    CalcEngine& e = calc.engine();

    // Commas typed, pasted or dropped are points; an empty display shows "0" unless focused.
    e.setDisplay(QStringLiteral("1,2,3"));
    EXPECT_EQ(e.display(), QStringLiteral("1.2.3"));
    e.setDisplay(QString());
    EXPECT_EQ(e.display(), QStringLiteral("0"));
    e.gotFocus();
    EXPECT_EQ(e.display(), QString());
    e.setDisplay(QStringLiteral("12"));

    // The point goes to the end wherever the caret stands, and the caret follows it.
    const CalcEngine::KeyOutcome point = e.keyPress(u'.');
    EXPECT_TRUE(point.typed.isNull());
    EXPECT_TRUE(point.caretToEnd);
    EXPECT_EQ(e.display(), QStringLiteral("12."));
    const CalcEngine::KeyOutcome second = e.keyPress(u',');
    EXPECT_TRUE(second.typed.isNull());
    EXPECT_FALSE(second.caretToEnd);

    // Digits, hexadecimal letters and Backspace are left to the text box, at its caret.
    EXPECT_EQ(e.keyPress(u'7').typed, QChar(u'7'));
    EXPECT_EQ(e.keyPress(CalcEngine::kBackspace).typed, CalcEngine::kBackspace);
    EXPECT_TRUE(e.keyPress(QChar(0x16)).typed.isNull()) << "control characters type nothing";
    e.switchBase(Base::Hexadecimal);
    EXPECT_EQ(e.keyPress(u'b').typed, QChar(u'B'));
}

TEST(CalcEngine, TheConverterShowsOnlyOnceUnlocked)
{
    CalcFixture calc;
    ASSERT_TRUE(calc.usable());
    CalcEngine& e = calc.engine();
    e.gotFocus();
    EXPECT_FALSE(e.converterVisible());
    e.lostFocus();

    ASSERT_TRUE(calc.settings().writeSetting(store::keys::converterUnlocked, QStringLiteral("2")));
    e.gotFocus();
    EXPECT_FALSE(e.converterVisible()) << "only \"1\" unlocks";
    e.lostFocus();

    ASSERT_TRUE(calc.settings().writeSetting(store::keys::converterUnlocked, QStringLiteral("1")));
    e.gotFocus();
    EXPECT_TRUE(e.converterVisible());
    EXPECT_EQ(e.base(), Base::Decimal);
    e.switchBase(Base::Octal);
    EXPECT_EQ(e.base(), Base::Octal);
    EXPECT_TRUE(e.newNumber());
    e.lostFocus();
    EXPECT_FALSE(e.converterVisible());
    EXPECT_EQ(e.base(), Base::Decimal);

    // A failed conversion keeps the active base.
    e.gotFocus();
    e.setDisplay(QStringLiteral("3000000000"));
    e.switchBase(Base::Hexadecimal);
    EXPECT_EQ(e.display(), QStringLiteral("Error!"));
    EXPECT_EQ(e.base(), Base::Decimal);
}

TEST(CalcEngine, MemoryLivesInTheStore)
{
    CalcFixture calc;
    ASSERT_TRUE(calc.usable());
    auto memory = [&] {
        return calc.settings().readSetting(QStringLiteral("CalcEntry"), QStringLiteral("M1"),
                                           QStringLiteral("<none>"));
    };
    CalcEngine& e = calc.engine();
    e.restoreMemoryButtons();
    EXPECT_FALSE(e.memoryButtonsEnabled());

    // 0 is refused with a message and leaves the memory as it was.
    calc.play("M");
    EXPECT_EQ(memory(), QStringLiteral("<none>"));
    EXPECT_FALSE(e.memoryButtonsEnabled());

    // The display text is stored exactly as shown, and recalled as its written value.
    calc.play("1 2 , 5 0 M");
    EXPECT_EQ(memory(), QStringLiteral("12.50"));
    EXPECT_TRUE(e.memoryButtonsEnabled());
    EXPECT_TRUE(e.newNumber());
    calc.play("3 + MR =");
    EXPECT_EQ(e.display(), QStringLiteral("15.5"));

    // A later run: the buttons follow the stored memory.
    CalcEngine restarted(calc.settings());
    EXPECT_FALSE(restarted.memoryButtonsEnabled());
    restarted.restoreMemoryButtons();
    EXPECT_TRUE(restarted.memoryButtonsEnabled());
    restarted.memoryRecall();
    EXPECT_EQ(restarted.display(), QStringLiteral("12.5"));

    // "MC" stores the empty text and leaves the display alone; "MR" then recalls 0.
    calc.play("7 MC");
    EXPECT_EQ(e.display(), QStringLiteral("7"));
    EXPECT_TRUE(e.newNumber());
    EXPECT_FALSE(e.memoryButtonsEnabled());
    EXPECT_EQ(memory(), QStringLiteral("<none>"));
    EXPECT_EQ(calc.settings()
                  .store()
                  .userHive()
                  .queryValue(std::string(store::kProductKey) + "\\CalcEntry", "M1")
                  ->data,
              "");
    calc.play("MR");
    EXPECT_EQ(e.display(), QStringLiteral("0"));

    // What was stored decides at start-up, whatever the text around the number.
    const struct {
        const char* stored;
        bool enabled;
    } stored[] = {{"0", false}, {"", false},    {"abc", false}, {"0.00", false},
                  {"7", true},  {"-0.5", true}, {"1e400", true}};
    for (const auto& s : stored) {
        SCOPED_TRACE(s.stored);
        ASSERT_TRUE(calc.settings().writeSetting(store::keys::calcMemory, QLatin1String(s.stored)));
        CalcEngine next(calc.settings());
        next.restoreMemoryButtons();
        EXPECT_EQ(next.memoryButtonsEnabled(), s.enabled);
    }
    // A stored number beyond the doubles recalls as a fault.
    calc.play("MR");
    EXPECT_EQ(e.display(), QStringLiteral("Error!"));
}

} // namespace

} // namespace lumarick
