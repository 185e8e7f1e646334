#pragma once

#include <QChar>
#include <QString>

namespace lumarick {

class Settings;

// The Calc tab's pocket calculator without its controls: a left-to-right calculator on doubles
// (no precedence), the one-operand functions, the memory kept in the settings store, the unit
// conversions and the decimal/hexadecimal/octal converter. The tab forwards its controls' events
// here and shows what the state says.
//
// Faults of the arithmetic (overflow, division by zero, invalid operations, domain errors) are
// detected explicitly and end in the error reset: "Error!" in the display, nothing pending.
class CalcEngine {
public:
    enum class Operator { None, Add, Subtract, Multiply, Divide, Power };
    enum class Base { Decimal, Hexadecimal, Octal };
    enum class Function { SquareRoot, Pi, Percent, Square, Reciprocal, Exponential, NaturalLog };
    enum class Conversion { CmToIn, InToCm, GToOz, OzToG, KgToLb, LbToKg };

    // What a character typed into the display leaves for the text box to do.
    struct KeyOutcome {
        QChar typed;             // edited in at the caret; null when the character is discarded
        bool caretToEnd = false; // the rule changed the display: the caret goes to its end
    };

    static constexpr QChar kEnter = u'\r';
    static constexpr QChar kBackspace = u'\b';

    explicit CalcEngine(Settings& settings);

    // The state fields.
    const QString& display() const { return display_; }
    Operator pendingOperator() const { return pending_; }
    const QString& firstOperand() const { return firstOperand_; }
    bool newNumber() const { return newNumber_; }
    bool keyboardResult() const { return keyboardResult_; }
    bool hasFocus() const { return hasFocus_; }
    Base base() const { return base_; }
    bool converterVisible() const { return converterVisible_; }
    bool memoryButtonsEnabled() const { return memoryButtons_; }

    // The display's text has changed (typed, pasted, dropped or written by a rule): commas become
    // points, and an empty display without the focus shows "0".
    void setDisplay(const QString& text);

    // Buttons.
    void digit(int d);
    void point();
    void changeSign();
    void backspace();
    void clearEverything();
    void operatorButton(Operator op);
    void equals();
    void function(Function f);
    void memoryStore();
    void memoryRecall();
    void memoryClear();
    void convert(Conversion c);
    // The converter's labels; the caret goes to the end of the display afterwards.
    void switchBase(Base to);

    // The display's focus and keyboard.
    void gotFocus();
    void lostFocus();
    // A typed character (Enter as kEnter, Backspace as kBackspace) before the text box sees it.
    KeyOutcome keyPress(QChar key);

    // Clipboard and drops: texts in, the display's text out.
    const QString& copyResult() const { return display_; }
    void getNumber(const QString& clipboardText);
    void drop(const QString& text);

    // At start-up: "MR" and "MC" are enabled when the stored memory is not 0.
    void restoreMemoryButtons();

private:
    void errorReset();
    // Each returns false on a fault, having changed nothing after it.
    bool displayValue(double& value) const;
    bool writeResult(double value);
    bool pendingStep();
    bool convertBase(Base to);
    // A text from outside (clipboard, drop) as a number in the display; faults are ignored.
    void takeNumber(const QString& text);
    void setOperator(Operator op);
    // The square root's message shows; it stands in the display without the new-number flag.
    bool showsMessage() const;

    Settings& settings_;

    QString display_ = QStringLiteral("0");
    Operator pending_ = Operator::None;
    QString firstOperand_;
    bool newNumber_ = true;
    bool keyboardResult_ = false;
    bool hasFocus_ = false;
    Base base_ = Base::Decimal;
    bool converterVisible_ = false;
    bool memoryButtons_ = false;
};

} // namespace lumarick
