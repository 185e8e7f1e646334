/*
 * Builds the calculator page on a grid measured in twips and keeps its widgets in step with the
 * engine's state. Clicks, typed keys, drops and focus changes reach the engine through run(),
 * which applies one rule and then updates the widgets with showState(). The display's text flows
 * both ways, so showing_ marks text that comes from the engine and keeps it from returning as an
 * edit. An event filter on the display sees key presses before the text box does. The controls
 * must exist before the first showState(), which uses them directly.
 */
#include "calc/CalcTab.h"

#include "calc/CalcTabNames.h"
#include "platform/Clipboard.h"
#include "widgets/Placement.h"
#include "widgets/TitleArea.h"
#include "widgets/UserFocus.h"
#include "widgets/WindowOps.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumarick {

namespace {

using Base = CalcEngine::Base;
using Operator = CalcEngine::Operator;
using Function = CalcEngine::Function;
using Conversion = CalcEngine::Conversion;

// The grid of the calculator, in twips: six columns a button width and a gap apart.
constexpr double kButtonWidth = 732;
constexpr double kButtonHeight = 372;
constexpr double kColumnPitch = 840;
// A width of 732 on a pitch of 840 leaves a gap of 108. The same gap separates the rows, giving a
// row pitch of 372 + 108 = 480.
constexpr double kGap = kColumnPitch - kButtonWidth;
constexpr double kRowPitch = kButtonHeight + kGap;
constexpr double kDisplayHeight = 432;
// Two columns and the gap between them, 840 + 732 = 1572, so the button spans columns 5 and 6.
constexpr double kEqualsWidth = 1572;
constexpr double kEqualsHeight = 432;
// Half the height of the equals button, 216, so two stacked conversion buttons fill row 6 exactly.
constexpr double kUnitHeight = kEqualsHeight / 2;
// Three columns, 2 * 840 + 732 = 2412. Two such buttons, at columns 1 and 4, fill the width of the
// pad.
constexpr double kClipboardWidth = 2412;
constexpr double kBaseLabelSize = 252;
// No gap follows the last column: 5 * 840 + 732 = 4932. The display uses the same width.
constexpr double kPadWidth = 5 * kColumnPitch + kButtonWidth;

// Columns count from 1, so column 1 starts at 0 and column 4 at 3 * 840 = 2520.
double columnLeft(int column)
{
    return (column - 1) * kColumnPitch;
}

// Rows count from 1 below the display: row 1 is at 432 + 108 = 540 and row 6 at 540 + 5 * 480 =
// 2940. Row 6 is 432 high instead of 372, so row 7 cannot use the common pitch and is placed from
// row 6's own height, at 3480. A row number above 7 would get that same place.
double rowTop(int row)
{
    const double first = kDisplayHeight + kGap;
    if (row <= 6)
        return first + (row - 1) * kRowPitch;
    return first + 5 * kRowPitch + kEqualsHeight + kGap;
}

// The top of row 7 plus one button, 3480 + 372 = 3852. A change to rowTop() needs the matching
// change here.
constexpr double kPadHeight = kDisplayHeight + kGap + 5 * kRowPitch + kEqualsHeight + kGap + kButtonHeight;

const QColor kActiveBase(0, 0, 255);

// The style hint makes Qt choose another sans serif face where the named one is not installed.
QFont calculatorFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(12);
    return font;
}

QFont unitFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(6);
    return font;
}

// The backspace button's picture: an arrow pointing left.
QIcon leftArrowIcon(QSize size, const QColor& colour)
{
    QPixmap pm(size);
    // The content of a new pixmap is undefined, so it is cleared before the arrow is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath arrow;
    // The corners are fractions of the size, so the arrow scales with the icon: at 50 by 20 pixels
    // the tip is at (4, 10) and the head ends at x = 22.5.
    arrow.moveTo(w * 0.08, h * 0.5);
    arrow.lineTo(w * 0.45, h * 0.12);
    arrow.lineTo(w * 0.45, h * 0.34);
    arrow.lineTo(w * 0.92, h * 0.34);
    arrow.lineTo(w * 0.92, h * 0.66);
    arrow.lineTo(w * 0.45, h * 0.66);
    arrow.lineTo(w * 0.45, h * 0.88);
    arrow.closeSubpath();
    p.fillPath(arrow, colour);
    return QIcon(pm);
}

// A caption wider than its button (the system's default face runs wider than the one the layout
// was drawn for) gets a smaller font rather than being cut off.
void fitCaption(QPushButton* button)
{
    constexpr int kPadding = 8;
    const int room = button->width() - kPadding;
    QFont font = button->font();
    // Half-point steps with a floor of 6: a 12 point caption shrinks at most twelve times and may
    // still be too wide at the end. A font already at 6, as on the conversion buttons, is left
    // alone.
    while (QFontMetrics(font).horizontalAdvance(button->text()) > room && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    if (font != button->font())
        button->setFont(font);
}

} // namespace

// The engine is constructed before the body runs, so the closing showState() can already read it.
// The stored memory is not considered here; that takes a separate call of restoreMemoryButtons().
CalcTab::CalcTab(Settings& settings, WindowOps& windows, Clipboard& clipboard, QWidget* parent)
    : QWidget(parent), windows_(windows), clipboard_(clipboard), engine_(settings)
{
    setObjectName(QLatin1String(names::calc::kTab));
    buildControls();
    showState();
}

void CalcTab::placeTwips(QWidget* w, double left, double top, double width, double height)
{
    setGeometryTwips(w, this, left, top, width, height);
}

// Creates a button of one grid cell and wires its click to the rule through run(), so the page is
// refreshed afterwards. Callers that need another size or font set it on the returned button. Each
// call also appends to tabOrder_, so the order of the calls decides the order of the Tab key.
QPushButton* CalcTab::addButton(const char* name, const QString& caption, int column, int row,
                                std::function<void()> rule)
{
    auto* button = new QPushButton(caption, pad_);
    button->setObjectName(QLatin1String(name));
    button->setFont(calculatorFont());
    button->setAutoDefault(false);
    placeTwips(button, columnLeft(column), rowTop(row), kButtonWidth, kButtonHeight);
    connect(button, &QPushButton::clicked, this, [this, rule = std::move(rule)] { run(rule); });
    tabOrder_.append(button);
    return button;
}

void CalcTab::buildControls()
{
    pad_ = new QWidget(this);
    pad_->setObjectName(QLatin1String(names::calc::kPad));
    pad_->setFixedSize(pixelSizeFromTwips(this, kPadWidth, kPadHeight));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pad_, 0, Qt::AlignHCenter | Qt::AlignTop);
    layout->addStretch(1);

    // The tab order is the order of creation: row by row, left to right.
    buildDisplay();
    buildMemoryRow();
    buildKeypad();
    buildUnitRow();
    buildClipboardRow();

    // This waits until the rows are built, because they replace fonts and sizes after addButton().
    // Fitting earlier would measure the wrong font against the wrong width.
    for (QPushButton* button : pad_->findChildren<QPushButton*>())
        fitCaption(button);
    // Linking neighbours in pairs chains the whole list: display to M, M to MR, and so on. The
    // converter's labels are not in the list.
    for (int i = 1; i < tabOrder_.size(); ++i)
        setTabOrder(tabOrder_[i - 1], tabOrder_[i]);
}

void CalcTab::buildDisplay()
{
    // The starting 0 is set before textChanged is connected, so it is not reported to the engine
    // as an edit.
    display_ = new QLineEdit(QStringLiteral("0"), pad_);
    display_->setObjectName(QLatin1String(names::calc::kDisplay));
    display_->setAccessibleName(QStringLiteral("Calculator display"));
    display_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    display_->setFont(calculatorFont());
    display_->setDragEnabled(true);
    display_->setAcceptDrops(true);
    placeTwips(display_, 0, 0, kPadWidth, kDisplayHeight);
    display_->installEventFilter(this);
    // Both callbacks go through run(), so whatever the engine changes when the focus comes or goes
    // is shown at once. The focus events themselves arrive by way of eventFilter().
    displayFocus_ = new UserFocus::FocusRule(
        display_, [this] { run([this] { engine_.gotFocus(); }); },
        [this] { run([this] { engine_.lostFocus(); }); });
    connect(display_, &QLineEdit::textChanged, this, &CalcTab::onDisplayEdited);
    tabOrder_.append(display_);
}

// Row 1: memory, the converter's place, clear and backspace.
void CalcTab::buildMemoryRow()
{
    // The rules below capture this reference. It is bound to the member engine_, so they stay
    // valid after the function has returned.
    CalcEngine& e = engine_;
    QPushButton* memoryStore =
        addButton(names::calc::kMemoryStoreButton, QStringLiteral("M"), 1, 1, [&e] { e.memoryStore(); });
    memoryStore->setToolTip(QStringLiteral("Save result to memory"));
    memoryRecall_ =
        addButton(names::calc::kMemoryRecallButton, QStringLiteral("MR"), 2, 1, [&e] { e.memoryRecall(); });
    memoryRecall_->setToolTip(QStringLiteral("Get result from memory"));
    memoryClear_ =
        addButton(names::calc::kMemoryClearButton, QStringLiteral("MC"), 3, 1, [&e] { e.memoryClear(); });
    memoryClear_->setToolTip(QStringLiteral("Clear memory"));
    // Column 4 holds the converter instead of a button. Its labels take no keyboard focus, so the
    // tab order runs from MC to CE.
    buildConverter();
    addButton(names::calc::kClearEntryButton, QStringLiteral("CE"), 5, 1, [&e] {
        e.clearEverything();
    })->setToolTip(QStringLiteral("Clear the number field"));
    QPushButton* back = addButton(names::calc::kBackspaceButton, QString(), 6, 1, [&e] { e.backspace(); });
    back->setToolTip(QStringLiteral("Delete the last number entered"));
    back->setAccessibleName(QStringLiteral("Backspace"));
    const QSize arrow = pixelSizeFromTwips(this, kButtonWidth * 0.5, kButtonHeight * 0.6);
    back->setIconSize(arrow);
    // The arrow takes its colour from the palette once, here; a later palette change does not
    // redraw it.
    back->setIcon(leftArrowIcon(arrow, back->palette().color(QPalette::ButtonText)));
}

// Rows 2 to 5: functions on the left, digits in the middle, operators on the right.
void CalcTab::buildKeypad()
{
    CalcEngine& e = engine_;
    const struct {
        const char* name;
        const char* caption;
        Function function;
        int column;
        int row;
    } functions[] = {
        {names::calc::kReciprocalButton, "1/x", Function::Reciprocal, 1, 2},
        {names::calc::kSquareRootButton, "Sqrt", Function::SquareRoot, 2, 2},
        {names::calc::kSquareButton, "x^2", Function::Square, 2, 3},
        {names::calc::kNaturalLogButton, "ln", Function::NaturalLog, 1, 4},
        {names::calc::kPercentButton, "%", Function::Percent, 2, 4},
        {names::calc::kExponentialButton, "e^x", Function::Exponential, 1, 5},
        {names::calc::kPiButton, "Pi", Function::Pi, 2, 5},
    };
    const struct {
        const char* name;
        QString caption;
        Operator op;
        int row;
    } operators[] = {
        {names::calc::kAddButton, QStringLiteral("+"), Operator::Add, 2},
        {names::calc::kSubtractButton, QStringLiteral("-"), Operator::Subtract, 3},
        {names::calc::kMultiplyButton, QStringLiteral("x"), Operator::Multiply, 4},
        {names::calc::kDivideButton, QString(QChar(0x00F7)), Operator::Divide, 5},
    };
    // Adds the function button of one cell, or nothing when the table has no entry there, as for
    // column 1, row 3. The function value is copied into the rule because the table is gone once
    // buildKeypad() returns.
    auto functionAt = [&](int column, int row) {
        for (const auto& f : functions)
            if (f.column == column && f.row == row)
                addButton(f.name, QLatin1String(f.caption), column, row,
                          [&e, fn = f.function] { e.function(fn); });
    };
    for (int row = 2; row <= 5; ++row) {
        functionAt(1, row);
        // The power key is an Operator and not a Function, so the table cannot hold it. Adding it
        // between the two lookups gives it the right place in the tab order.
        if (row == 3)
            addButton(names::calc::kPowerButton, QStringLiteral("x^y"), 1, 3,
                      [&e] { e.operatorButton(Operator::Power); });
        functionAt(2, row);
        if (row < 5) {
            // 7 8 9 / 4 5 6 / 1 2 3
            const int first = 7 - 3 * (row - 2);
            // The row's first digit is 7 in row 2, 4 in row 3 and 1 in row 4, so row 3 puts 4, 5
            // and 6 into columns 3 to 5.
            for (int i = 0; i < 3; ++i) {
                const int d = first + i;
                addButton(names::calc::kDigitButtons[d], QString::number(d), 3 + i, row,
                          [&e, d] { e.digit(d); });
            }
        } else {
            addButton(names::calc::kDigitButtons[0], QStringLiteral("0"), 3, 5, [&e] { e.digit(0); });
            addButton(names::calc::kPointButton, QStringLiteral(","), 4, 5, [&e] { e.point(); });
            addButton(names::calc::kChangeSignButton, QStringLiteral("+/-"), 5, 5, [&e] { e.changeSign(); });
        }
        // The index alone picks the operator, so the entries must stay in row order from row 2 on:
        // row 5 takes entry 3, Divide.
        const auto& op = operators[row - 2];
        addButton(op.name, op.caption, 6, row, [&e, o = op.op] { e.operatorButton(o); });
    }
}

// Row 6: the unit conversions, two small buttons to a column, and "=".
void CalcTab::buildUnitRow()
{
    CalcEngine& e = engine_;
    const struct {
        const char* name;
        const char* caption;
        const char* tooltip;
        Conversion conversion;
    } units[] = {
        {names::calc::kCmToInButton, "cm > in", "Transform centimeters into inches", Conversion::CmToIn},
        {names::calc::kInToCmButton, "in > cm", "Transform inches into centimeters", Conversion::InToCm},
        {names::calc::kGToOzButton, "g > oz", "Transform grams into ounces", Conversion::GToOz},
        {names::calc::kOzToGButton, "oz > g", "Transform ounces into grams", Conversion::OzToG},
        {names::calc::kKgToLbButton, "kg > lb", "Transform kilograms into pounds", Conversion::KgToLb},
        {names::calc::kLbToKgButton, "lb > kg", "Transform pounds into kilograms", Conversion::LbToKg},
    };
    for (int i = 0; i < 6; ++i) {
        // i / 2 picks the column and i % 2 the upper or lower half. Entry 3, "oz > g", lands in
        // the lower half of column 2, at 2940 + 216 = 3156.
        QPushButton* unit = addButton(units[i].name, QLatin1String(units[i].caption), 1 + i / 2, 6,
                                      [&e, c = units[i].conversion] { e.convert(c); });
        unit->setToolTip(QLatin1String(units[i].tooltip));
        // The font and place set here replace the ones addButton() gave, so they must come after
        // it.
        unit->setFont(unitFont());
        placeTwips(unit, columnLeft(1 + i / 2), rowTop(6) + (i % 2) * kUnitHeight, kButtonWidth, kUnitHeight);
    }
    QPushButton* equals =
        addButton(names::calc::kEqualsButton, QStringLiteral("="), 5, 6, [&e] { e.equals(); });
    equals->setToolTip(QStringLiteral("Get the result of the calculation"));
    placeTwips(equals, columnLeft(5), rowTop(6), kEqualsWidth, kEqualsHeight);
}

// Row 7: the clipboard.
void CalcTab::buildClipboardRow()
{
    QPushButton* get = addButton(names::calc::kGetNumberButton, QStringLiteral("Get number from ClipBoard"),
                                 1, 7, [this] { onGetNumberClicked(); });
    get->setToolTip(QStringLiteral("Use the current ClipBoard Entry as input for the Calculator"));
    // A default-constructed QFont is the application's own font. fitCaption() shrinks it later if
    // the caption does not fit.
    get->setFont(QFont());
    placeTwips(get, columnLeft(1), rowTop(7), kClipboardWidth, kButtonHeight);
    QPushButton* copy = addButton(names::calc::kCopyResultButton, QStringLiteral("Copy result to ClipBoard"),
                                  4, 7, [this] { clipboard_.setText(engine_.copyResult()); });
    copy->setToolTip(QStringLiteral("Use the current Calculator Result as ClipBoard Entry"));
    copy->setFont(QFont());
    placeTwips(copy, columnLeft(4), rowTop(7), kClipboardWidth, kButtonHeight);
}

// A failed read leaves the number alone, while a successful one is passed on even when its text is
// empty. This runs inside the button's rule, so run() refreshes the display afterwards.
void CalcTab::onGetNumberClicked()
{
    const ClipboardReading reading = clipboard_.read();
    if (!reading.failed)
        engine_.getNumber(reading.text);
}

// The frame, the dividers and the labels are siblings on the pad and not nested in the frame, so
// showState() has to show and hide each of them.
void CalcTab::buildConverter()
{
    // A box the size of a button, split in three by two dividers, one letter in each third.
    const double left = columnLeft(4);
    const double top = rowTop(1);
    shape_ = new QFrame(pad_);
    shape_->setObjectName(QLatin1String(names::calc::kConverterFrame));
    shape_->setFrameShape(QFrame::Box);
    shape_->setFrameShadow(QFrame::Plain);
    placeTwips(shape_, left, top, kButtonWidth, kButtonHeight);

    const double third = kButtonWidth / 3;
    for (int i = 1; i <= 2; ++i) {
        auto* line = new QFrame(pad_);
        line->setObjectName(QLatin1String(names::calc::kConverterLines[i - 1]));
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Plain);
        // The size helper converts an offset here, and its width and height serve as x and y. With
        // thirds of 244 the dividers stand at 2520 + 244 = 2764 and at 3008, and each is one pixel
        // wide at any scale.
        const QSize at = pixelSizeFromTwips(this, left + i * third, top);
        const QSize height = pixelSizeFromTwips(this, 0, kButtonHeight);
        line->setGeometry(at.width(), at.height(), 1, height.height());
        dividers_.append(line);
    }

    const struct {
        const char* name;
        const char* caption;
        Base base;
    } labels[] = {{names::calc::kDecimalLabel, "D", Base::Decimal},
                  {names::calc::kHexadecimalLabel, "H", Base::Hexadecimal},
                  {names::calc::kOctalLabel, "O", Base::Octal}};
    for (int i = 0; i < 3; ++i) {
        auto* label = new ClickableLabel(QLatin1String(labels[i].caption), pad_);
        label->setObjectName(QLatin1String(labels[i].name));
        label->setAlignment(Qt::AlignCenter);
        label->setFocusPolicy(Qt::NoFocus);
        // The middle of the label's third: for "H", 2520 + 244 * 1.5 = 2886, so the label runs
        // from 2760 to 3012. At 252 it is wider than its third and overlaps the dividers slightly.
        const double centre = left + third * (i + 0.5);
        placeTwips(label, centre - kBaseLabelSize / 2, top + (kButtonHeight - kBaseLabelSize) / 2,
                   kBaseLabelSize, kBaseLabelSize);
        connect(label, &ClickableLabel::clicked, this, [this, base = labels[i].base] { switchBase(base); });
        baseLabels_.append(label);
    }
}

// ---- showing the engine's state ----

void CalcTab::run(const std::function<void()>& rule)
{
    rule();
    showState();
}

void CalcTab::showState()
{
    // Setting the text moves the caret to the end and drops the selection and the undo history.
    // Equal text is therefore not set again, and a caret in the middle of the number survives.
    if (display_->text() != engine_.display()) {
        // setText() emits textChanged before it returns. Without the flag, onDisplayEdited() would
        // hand the engine its own text as an edit.
        showing_ = true;
        display_->setText(engine_.display());
        showing_ = false;
    }
    memoryRecall_->setEnabled(engine_.memoryButtonsEnabled());
    memoryClear_->setEnabled(engine_.memoryButtonsEnabled());

    const bool converter = engine_.converterVisible();
    shape_->setVisible(converter);
    for (QFrame* line : dividers_)
        line->setVisible(converter);
    // Labels and bases are matched by position, so this order must stay the same as in
    // buildConverter().
    const Base bases[] = {Base::Decimal, Base::Hexadecimal, Base::Octal};
    for (int i = 0; i < baseLabels_.size(); ++i) {
        ClickableLabel* label = baseLabels_[i];
        QPalette palette = label->palette();
        // The colour is set for active and inactive labels alike, so the label of the previous
        // base loses its blue.
        palette.setColor(QPalette::WindowText, engine_.base() == bases[i]
                                                   ? kActiveBase
                                                   : this->palette().color(QPalette::ButtonText));
        label->setPalette(palette);
        label->setVisible(converter);
        label->raise();
    }
}

void CalcTab::restoreMemoryButtons()
{
    run([this] { engine_.restoreMemoryButtons(); });
}

// Takes the text changes that do not come from showState(), such as those made by typeCharacter(),
// and hands the whole text to the engine. If the engine then holds a different text, showState()
// puts that into the box.
void CalcTab::onDisplayEdited(const QString& text)
{
    if (showing_)
        return;
    run([this, &text] { engine_.setDisplay(text); });
}

void CalcTab::switchBase(Base base)
{
    run([this, base] { engine_.switchBase(base); });
    // showState() leaves the caret where it was when the text has not changed, so it is moved to
    // the end here in either case.
    display_->end(false);
}

// ---- the display's keyboard, focus and drops ----

bool CalcTab::isConverterKey(const QKeyEvent* event, Base* base) const
{
    // Alt+D, Alt+H and Alt+O reach the converter's labels from the keyboard while they show.
    if (!engine_.converterVisible() || event->modifiers() != Qt::AltModifier)
        return false;
    Base which = Base::Decimal;
    switch (event->key()) {
    case Qt::Key_D:
        which = Base::Decimal;
        break;
    case Qt::Key_H:
        which = Base::Hexadecimal;
        break;
    case Qt::Key_O:
        which = Base::Octal;
        break;
    default:
        return false;
    }
    // The ShortcutOverride check passes no pointer, as it needs only the yes or no.
    if (base)
        *base = which;
    return true;
}

// Returns true when the text box must not see the key and false to leave the key to the box. The
// order of the tests matters: the converter's Alt keys come before the general Alt branch, and the
// editing shortcuts before the last branch, which would take any text they carry as typed.
bool CalcTab::displayKeyPress(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The main window's cancel button, whatever modifier is held: Escape never types.
        windows_.storeListsAndMinimize();
        return true;
    }
    Base base = Base::Decimal;
    if (isConverterKey(event, &base)) {
        switchBase(base);
        return true;
    }

    QChar key;
    const int code = event->key();
    // Tab is left unhandled here so that Qt can move the focus with it.
    if (code == Qt::Key_Tab || code == Qt::Key_Backtab)
        return false;
    if (code == Qt::Key_Return || code == Qt::Key_Enter) {
        key = CalcEngine::kEnter;
    } else if (code == Qt::Key_Backspace) {
        // Modifiers are not tested, so Ctrl+Backspace is passed on as a plain Backspace.
        key = CalcEngine::kBackspace;
    } else if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
        return false; // leave the text as it is
    } else if (event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut) ||
               event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        // Editing shortcuts are control characters like any other: they type nothing.
        key = QChar(0x16);
    } else if (code == Qt::Key_Delete || event->text().isEmpty()) {
        return false; // keys that move or delete without typing
    } else if (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) {
        // Other windows' shortcuts type nothing here (the text box would take the character in as
        // it is), but the window still gets to see them.
        event->ignore();
        return true;
    } else {
        // The text cannot be empty here, because an earlier branch has taken that case. Only its
        // first character is used.
        key = event->text().front();
    }
    typeCharacter(key);
    return true;
}

// The engine judges the key first, and run() has updated the display by the time the outcome is
// applied. The character then goes in at the caret, replacing a selection, and textChanged brings
// the new text back to the engine through onDisplayEdited(). A null character types nothing.
void CalcTab::typeCharacter(QChar key)
{
    CalcEngine::KeyOutcome outcome;
    run([&] { outcome = engine_.keyPress(key); });
    if (outcome.typed == CalcEngine::kBackspace)
        display_->backspace();
    else if (!outcome.typed.isNull())
        display_->insert(QString(outcome.typed));
    // This comes last, because moving the caret earlier would put the character at the end instead
    // of where the user was typing.
    if (outcome.caretToEnd)
        display_->end(false);
}

bool CalcTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != display_)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // Keys the display handles itself must not trigger the window's shortcuts first.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape || isConverterKey(key)) {
            // Accepting the override makes Qt deliver the key as an ordinary KeyPress, which
            // displayKeyPress() then handles.
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        return displayKeyPress(static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod: {
        // Composed text is typed as well: each of its characters passes the keyboard rules.
        const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
        // One commit can hold several characters: "12" is typed as 1 and then 2. The box does not
        // get the event, so text still being composed does not appear in it.
        for (QChar c : committed)
            typeCharacter(c);
        event->accept();
        return true;
    }
    case QEvent::FocusIn:
        // displayFocusIn() gives the event to the box itself, so passing it on again would process
        // it twice.
        displayFocusIn(static_cast<QFocusEvent*>(event));
        return true;
    case QEvent::FocusOut:
        // Unlike FocusIn, this event still goes on to the box after the rule has seen it.
        displayFocus_->focusOut(static_cast<QFocusEvent*>(event));
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
        // QDragEnterEvent derives from QDragMoveEvent, so one handler serves both events.
        displayDragMove(static_cast<QDragMoveEvent*>(event));
        return true;
    case QEvent::Drop:
        displayDrop(static_cast<QDropEvent*>(event));
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void CalcTab::displayFocusIn(QFocusEvent* event)
{
    // Tab onto the display selects its whole text, and a typed digit would replace the number:
    // typing goes in at the caret, so the focus move selects nothing.
    const Qt::FocusReason reason = event->reason();
    const bool selectsAll =
        reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
    // The box keeps an existing selection when Tab brings the focus, so only a selection made by
    // this focus move is removed.
    const bool hadSelection = display_->hasSelectedText();
    // Calling event() directly bypasses the event filter, so this does not lead back into
    // eventFilter().
    display_->event(event);
    if (selectsAll && !hadSelection)
        display_->deselect();
    displayFocus_->focusIn(event);
}

void CalcTab::displayDragMove(QDragMoveEvent* drag)
{
    if (drag->mimeData()->hasText()) {
        // A copy, so that text dragged out of the display itself is not cut from it.
        drag->setDropAction(Qt::CopyAction);
        // acceptProposedAction() would put the source's proposed action back in place of the copy.
        drag->accept();
    } else {
        drag->ignore();
    }
}

// The engine decides what dropped text does to the number. The box's own handling, which would
// insert the text at the drop position, is bypassed because eventFilter() returns true. The copy
// action is set again here, since a move would tell the source to remove its text.
void CalcTab::displayDrop(QDropEvent* drop)
{
    if (!drop->mimeData()->hasText()) {
        drop->ignore();
        return;
    }
    const QString text = drop->mimeData()->text();
    run([this, &text] { engine_.drop(text); });
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
}

} // namespace lumarick
