#include "calc/CalcEngine.h"

#include "calc/NumberText.h"
#include "core/LeadingNumber.h"
#include "core/Settings.h"
#include "store/SettingKeys.h"

#include <cmath>
#include <limits>

namespace lumarick {

namespace keys = store::keys;

namespace {

const char* const kError = "Error!";
const char* const kNoComplex = "Sorry... no complex numbers!";
const char* const kUnequalZero = "Value must be unequal 0!";
// Shown exactly so, not as the written value of the constant.
const char* const kPi = "3.1415926535898";

constexpr double kCmPerInch = 2.54;
constexpr double kGramsPerOunce = 28.34952313;
constexpr double kPoundsPerKilogram = 2.204622622;

constexpr double kNoResult = std::numeric_limits<double>::quiet_NaN();

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isHexLetter(QChar c)
{
    return c >= u'A' && c <= u'F';
}

CalcEngine::Operator typedOperator(QChar c)
{
    switch (c.unicode()) {
    case u'+':
        return CalcEngine::Operator::Add;
    case u'-':
        return CalcEngine::Operator::Subtract;
    case u'/':
        return CalcEngine::Operator::Divide;
    case u'x':
    case u'*':
        return CalcEngine::Operator::Multiply;
    default:
        return CalcEngine::Operator::None;
    }
}

} // namespace

CalcEngine::CalcEngine(Settings& settings) : settings_(settings) {}

// ---- the display and the shared steps ----

void CalcEngine::setDisplay(const QString& text)
{
    // The one decimal point the calculator reads is ".", whatever was typed, pasted or dropped.
    display_ = text;
    display_.replace(u',', u'.');
    if (!hasFocus_ && display_.isEmpty())
        display_ = QStringLiteral("0");
}

void CalcEngine::errorReset()
{
    setDisplay(QString::fromLatin1(kError));
    pending_ = Operator::None;
    firstOperand_.clear();
    newNumber_ = true;
}

bool CalcEngine::displayValue(double& value) const
{
    const LeadingNumber::Reading reading = LeadingNumber::calculatorNumber(display_);
    value = reading.value;
    return !reading.overflow;
}

bool CalcEngine::writeResult(double value)
{
    // Overflow, division by zero and invalid operations all leave the doubles' finite range.
    if (!std::isfinite(value))
        return false;
    setDisplay(NumberText::write(value));
    return true;
}

bool CalcEngine::pendingStep()
{
    if (pending_ == Operator::None)
        return true;
    const LeadingNumber::Reading a = LeadingNumber::calculatorNumber(firstOperand_);
    const LeadingNumber::Reading b = LeadingNumber::calculatorNumber(display_);
    if (a.overflow || b.overflow)
        return false;
    switch (pending_) {
    case Operator::Add:
        return writeResult(a.value + b.value);
    case Operator::Subtract:
        return writeResult(a.value - b.value);
    case Operator::Multiply:
        return writeResult(a.value * b.value);
    case Operator::Divide:
        // 0 ÷ 0 as well: no quotient to show.
        return b.value != 0 && writeResult(a.value / b.value);
    case Operator::Power:
        // A negative base with a fractional power has no real result (NaN); 0 to a negative
        // power is a division by zero (infinite).
        return writeResult(std::pow(a.value, b.value));
    case Operator::None:
        break;
    }
    return true;
}

bool CalcEngine::showsMessage() const
{
    return display_ == QLatin1String(kNoComplex);
}

void CalcEngine::setOperator(Operator op)
{
    pending_ = op;
    newNumber_ = true;
    firstOperand_ = display_;
}

// ---- number entry and the two-operand operations ----

void CalcEngine::digit(int d)
{
    const QString text = QString::number(d);
    if (newNumber_) {
        setDisplay(text);
        newNumber_ = false;
    } else if (display_ == QLatin1String("0") || showsMessage()) {
        setDisplay(text);
    } else {
        setDisplay(display_ + text);
    }
}

void CalcEngine::point()
{
    if (newNumber_) {
        setDisplay(QStringLiteral("0."));
        newNumber_ = false;
    } else if (display_.isEmpty() || showsMessage()) {
        setDisplay(QStringLiteral("0."));
    } else if (!display_.contains(u'.')) {
        setDisplay(display_ + u'.');
    }
}

void CalcEngine::changeSign()
{
    double x = 0;
    if (!displayValue(x) || !writeResult(-x))
        errorReset();
}

void CalcEngine::backspace()
{
    if (newNumber_) {
        setDisplay(QString());
        newNumber_ = false;
    } else if (showsMessage()) {
        setDisplay(QString());
    } else {
        setDisplay(display_.left(display_.size() - 1));
    }
}

void CalcEngine::clearEverything()
{
    pending_ = Operator::None;
    firstOperand_.clear();
    newNumber_ = false;
    setDisplay(QString());
}

void CalcEngine::operatorButton(Operator op)
{
    if (!newNumber_ && !pendingStep()) {
        errorReset();
        return;
    }
    setOperator(op);
}

void CalcEngine::equals()
{
    if (!pendingStep()) {
        errorReset();
        return;
    }
    pending_ = Operator::None;
    firstOperand_.clear();
    newNumber_ = true;
}

// ---- one-operand functions, memory, conversions ----

void CalcEngine::function(Function f)
{
    if (f == Function::Pi) {
        setDisplay(QString::fromLatin1(kPi));
        return;
    }
    double x = 0;
    if (!displayValue(x)) {
        errorReset();
        return;
    }
    double result = 0;
    switch (f) {
    case Function::SquareRoot:
        if (x < 0) {
            // A message, not a fault: whatever waits keeps waiting, and the flag stays as it was
            // so that an operator still finishes the pending step. Digits, the point, backspace
            // and the focus replace the message rather than edit it (showsMessage()).
            setDisplay(QString::fromLatin1(kNoComplex));
            return;
        }
        result = std::sqrt(x);
        break;
    case Function::Percent:
        result = x / 100;
        break;
    case Function::Square:
        result = x * x;
        break;
    case Function::Reciprocal:
        result = x == 0 ? kNoResult : 1 / x;
        break;
    case Function::Exponential:
        result = std::exp(x);
        break;
    case Function::NaturalLog:
        result = x > 0 ? std::log(x) : kNoResult;
        break;
    case Function::Pi:
        break;
    }
    if (!writeResult(result)) {
        errorReset();
        return;
    }
    newNumber_ = true;
}

void CalcEngine::memoryStore()
{
    // A number too large to read is still a number other than 0.
    const LeadingNumber::Reading x = LeadingNumber::calculatorNumber(display_);
    if (!x.overflow && x.value == 0) {
        setDisplay(QString::fromLatin1(kUnequalZero));
    } else {
        settings_.writeSetting(keys::calcMemory, display_);
        memoryButtons_ = true;
    }
    newNumber_ = true;
}

void CalcEngine::memoryRecall()
{
    setDisplay(settings_.readSetting(keys::calcMemory));
    double x = 0;
    if (!displayValue(x) || !writeResult(x)) {
        errorReset();
        return;
    }
    newNumber_ = true;
}

void CalcEngine::memoryClear()
{
    settings_.writeSetting(keys::calcMemory, QString());
    memoryButtons_ = false;
    newNumber_ = true;
}

void CalcEngine::restoreMemoryButtons()
{
    const LeadingNumber::Reading m = LeadingNumber::calculatorNumber(settings_.readSetting(keys::calcMemory));
    memoryButtons_ = m.overflow || m.value != 0;
}

void CalcEngine::convert(Conversion c)
{
    double x = 0;
    if (!displayValue(x)) {
        errorReset();
        return;
    }
    double result = x;
    switch (c) {
    case Conversion::CmToIn:
        result = x / kCmPerInch;
        break;
    case Conversion::InToCm:
        result = x * kCmPerInch;
        break;
    case Conversion::GToOz:
        result = x / kGramsPerOunce;
        break;
    case Conversion::OzToG:
        result = x * kGramsPerOunce;
        break;
    case Conversion::KgToLb:
        result = x * kPoundsPerKilogram;
        break;
    case Conversion::LbToKg:
        result = x / kPoundsPerKilogram;
        break;
    }
    if (!writeResult(result)) {
        errorReset();
        return;
    }
    newNumber_ = true;
}

// ---- the number-base converter ----

bool CalcEngine::convertBase(Base to)
{
    if (to == base_)
        return true;
    if (base_ != Base::Decimal) {
        // The digits of the active base become a decimal number first.
        setDisplay((base_ == Base::Hexadecimal ? QStringLiteral("&H") : QStringLiteral("&O")) + display_);
        double value = 0;
        if (!displayValue(value) || !writeResult(value))
            return false;
        if (to == Base::Decimal)
            return true;
    }
    double value = 0;
    if (!displayValue(value))
        return false;
    const std::optional<QString> whole = NumberText::writeWhole(value, to == Base::Hexadecimal ? 16 : 8);
    if (!whole)
        return false;
    setDisplay(*whole);
    return true;
}

void CalcEngine::switchBase(Base to)
{
    if (display_.isEmpty())
        setDisplay(QStringLiteral("0"));
    // "Error!" holds no number in any base: read, its "E" would pass for a hexadecimal digit and
    // its lack of digits for 0. It stays, and the next key starts a number in the new base.
    if (display_ == QLatin1String(kError)) {
        base_ = to;
        newNumber_ = true;
        return;
    }
    if (!convertBase(to)) {
        // The active base stays as it was.
        errorReset();
        return;
    }
    base_ = to;
    newNumber_ = true;
}

// ---- focus and keyboard ----

void CalcEngine::gotFocus()
{
    hasFocus_ = true;
    if (settings_.converterUnlocked())
        converterVisible_ = true;
    // Typing starts a new number rather than editing a finished one.
    if (display_ == QLatin1String("0") || newNumber_ || showsMessage())
        setDisplay(QString());
    newNumber_ = false;
}

void CalcEngine::lostFocus()
{
    if (display_.isEmpty())
        setDisplay(QStringLiteral("0"));
    if (keyboardResult_) {
        keyboardResult_ = false;
        newNumber_ = true;
    }
    hasFocus_ = false;
    converterVisible_ = false;
    base_ = Base::Decimal;
}

CalcEngine::KeyOutcome CalcEngine::keyPress(QChar key)
{
    if (key == kEnter)
        key = u'=';
    else if (key == u',')
        key = u'.';

    // Every key ends a finished value, also one that is discarded below.
    if (newNumber_) {
        newNumber_ = false;
        setDisplay(QString());
    }
    if (keyboardResult_) {
        keyboardResult_ = false;
        if (isDigit(key) || key == u'.' || key == kBackspace)
            setDisplay(QString());
    }

    const Operator op = typedOperator(key);
    if (base_ != Base::Decimal && (op != Operator::None || key == u'=' || key == u'.'))
        return {};

    if (op != Operator::None) {
        if (!pendingStep()) {
            errorReset();
            return {};
        }
        setOperator(op);
        return {};
    }

    if (key == u' ') {
        setDisplay(QString());
        pending_ = Operator::None;
        firstOperand_.clear();
        newNumber_ = false;
    }

    if (key == u'=') {
        if (!pendingStep()) {
            errorReset();
            return {};
        }
        pending_ = Operator::None;
        firstOperand_.clear();
        // The new-number flag stays clear: a typed operator continues with the result, while a
        // digit, a point or Backspace first empties the display.
        keyboardResult_ = true;
        return {};
    }

    if (key >= u'a' && key <= u'f')
        key = key.toUpper();
    if (isHexLetter(key) && base_ != Base::Hexadecimal)
        return {};

    if (!isDigit(key) && !isHexLetter(key) && key != kBackspace && key != u'.')
        return {};

    if (key == u'.') {
        // The point goes to the end wherever the caret stands, and only once.
        if (display_.isEmpty()) {
            setDisplay(QStringLiteral("0."));
            return {QChar(), true};
        }
        if (!display_.contains(u'.')) {
            setDisplay(display_ + u'.');
            return {QChar(), true};
        }
        return {};
    }
    return {key, false};
}

// ---- clipboard and drops ----

void CalcEngine::takeNumber(const QString& text)
{
    QString cleaned = text;
    const qsizetype comma = cleaned.indexOf(u',');
    if (comma >= 0)
        cleaned[comma] = u'.';
    const LeadingNumber::Reading reading = LeadingNumber::calculatorNumber(cleaned);
    if (!reading.overflow)
        setDisplay(NumberText::write(reading.value));
}

void CalcEngine::getNumber(const QString& clipboardText)
{
    takeNumber(clipboardText);
}

void CalcEngine::drop(const QString& text)
{
    takeNumber(text);
    newNumber_ = false;
}

} // namespace lumarick
