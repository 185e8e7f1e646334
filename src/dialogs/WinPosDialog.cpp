#include "dialogs/WinPosDialog.h"

#include "core/Settings.h"
#include "core/Twips.h"
#include "dialogs/WinPosDialogNames.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"
#include "widgets/Placement.h"
#include "widgets/TitleArea.h"
#include "widgets/WindowOps.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

namespace lumarick {

namespace {

constexpr double kWidthTwips = 5184;
constexpr double kHeightTwips = 3732;
constexpr int kScrollBarLimit = 32767;

const QString kCentered = QStringLiteral("Centered");

QLabel* plainLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The value label of one axis inside its box.
QFrame* valueBox(const char* shapeName, QLabel* value, QWidget* parent)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QLatin1String(shapeName));
    box->setFrameStyle(QFrame::Box | QFrame::Plain);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(12);
    value->setFont(font);
    value->setAlignment(Qt::AlignCenter);
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("Centered  ")));
    auto* inner = new QHBoxLayout(box);
    inner->setContentsMargins(2, 0, 2, 0);
    inner->addWidget(value);
    return box;
}

QScrollBar* axisBar(const char* name, const char* accessibleName, QWidget* parent)
{
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(QLatin1String(name));
    bar->setAccessibleName(QLatin1String(accessibleName));
    bar->setRange(0, kScrollBarLimit);
    bar->setFocusPolicy(Qt::StrongFocus);
    // A scroll bar inverts its keys for the sake of vertical scrolling, which made the right arrow
    // key lower the value here; the keys must follow the bar's arrows.
    bar->setInvertedControls(false);
    return bar;
}

QPushButton* button(const char* name, const char* caption, const char* tip, QWidget* parent)
{
    auto* b = new QPushButton(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QLatin1String(tip));
    return b;
}

// An engraved separator; the sunken line draws both strokes of a grey-and-white pair.
QFrame* separator(const char* name, QWidget* parent, QFrame::Shape shape = QFrame::HLine)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

WinPosDialog::WinPosDialog(Settings& settings, WindowOps& windows, MainWindowMover& mover, QWidget* parent)
    : SecondaryWindow(settings, windows, parent), mover_(mover)
{
    setObjectName(QLatin1String(names::winPos::kWindow));
    setWindowTitle(QStringLiteral("Lumarick Window Positioning"));
    setFixedSizeTwips(this, kWidthTwips, kHeightTwips);

    const TitleArea title = makeTitleArea(windows, this);
    QPushButton* centre = nullptr;
    QGroupBox* frame = makePositionFrame(centre);

    QPushButton* ok = button(names::winPos::kOkButton, "OK", "Accept and save settings", this);
    ok->setDefault(true);
    QPushButton* apply = button(names::winPos::kApplyButton, "Apply", "Accept and save settings", this);
    QPushButton* cancel =
        button(names::winPos::kCancelButton, "Cancel", "Cancel without saving settings", this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(separator(names::winPos::kButtonsSeparator, this, QFrame::VLine));
    buttons->addWidget(ok);
    buttons->addWidget(apply);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(title.widget);
    layout->addWidget(separator(names::winPos::kTopSeparator, this));
    layout->addWidget(frame, 1);
    layout->addWidget(separator(names::winPos::kBottomSeparator, this));
    layout->addLayout(buttons);

    setTabOrder(centre, ok);
    setTabOrder(ok, apply);
    setTabOrder(apply, cancel);

    connect(ok, &QPushButton::clicked, this, &WinPosDialog::okClicked);
    connect(apply, &QPushButton::clicked, this, &WinPosDialog::applyClicked);
    connect(cancel, &QPushButton::clicked, this, &WinPosDialog::cancelClicked);
}

QGroupBox* WinPosDialog::makePositionFrame(QPushButton*& centre)
{
    auto* frame = new QGroupBox(QStringLiteral("Window Position (Twips)"), this);
    frame->setObjectName(QLatin1String(names::winPos::kPositionFrame));
    QLabel* xCaption = plainLabel(names::winPos::kXCaption, QStringLiteral("X:"), frame);
    xValue_ = plainLabel(names::winPos::kXValue, QStringLiteral(" "), frame);
    QFrame* xBox = valueBox(names::winPos::kXValueBox, xValue_, frame);
    xBar_ = axisBar(names::winPos::kXBar, "X", frame);
    QLabel* yCaption = plainLabel(names::winPos::kYCaption, QStringLiteral("Y:"), frame);
    yValue_ = plainLabel(names::winPos::kYValue, QStringLiteral(" "), frame);
    QFrame* yBox = valueBox(names::winPos::kYValueBox, yValue_, frame);
    yBar_ = axisBar(names::winPos::kYBar, "Y", frame);

    auto* fine = new QRadioButton(QStringLiteral("Change in steps of 10"), frame);
    fine->setObjectName(QLatin1String(names::winPos::kFineSteps));
    fine->setToolTip(QStringLiteral("Change Window Position Value in steps of 10 (fine tuning)"));
    auto* gross = new QRadioButton(QStringLiteral("Change in steps of 100"), frame);
    gross->setObjectName(QLatin1String(names::winPos::kGrossSteps));
    gross->setToolTip(QStringLiteral("Change Window Position Value in steps of 100 (gross tuning)"));
    centre = button(names::winPos::kCentreButton, "Center Window", "Recenter the Lumarick Window", frame);

    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->addWidget(xCaption, 0, 0);
    grid->addWidget(xBox, 0, 1);
    grid->addWidget(xBar_, 0, 2, 1, 3);
    grid->addWidget(separator(names::winPos::kAxesSeparator, frame), 1, 0, 1, 5);
    grid->addWidget(yCaption, 2, 0);
    grid->addWidget(yBox, 2, 1);
    grid->addWidget(yBar_, 2, 2, 1, 3);
    grid->addWidget(separator(names::winPos::kStepsSeparator, frame), 3, 0, 1, 5);
    grid->addWidget(fine, 4, 0, 1, 3);
    grid->addWidget(gross, 5, 0, 1, 3);
    grid->addWidget(separator(names::winPos::kCentreSeparator, frame, QFrame::VLine), 4, 3, 2, 1);
    grid->addWidget(centre, 4, 4, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    grid->setColumnStretch(2, 1);

    setTabOrder(xBar_, yBar_);
    setTabOrder(yBar_, fine);
    setTabOrder(fine, gross);
    setTabOrder(gross, centre);

    connect(xBar_, &QScrollBar::valueChanged, this,
            [this](int value) { setAxisText(xValue_, QString::number(value)); });
    connect(yBar_, &QScrollBar::valueChanged, this,
            [this](int value) { setAxisText(yValue_, QString::number(value)); });
    connect(fine, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setSteps(10, 100);
    });
    connect(gross, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            setSteps(100, 1000);
    });
    fine->setChecked(true);
    connect(centre, &QPushButton::clicked, this, &WinPosDialog::centreClicked);
    return frame;
}

int WinPosDialog::scrollMaximum(double screenTwips, double windowTwips)
{
    const double span = roundHalfEven(screenTwips - windowTwips);
    if (span < 0)
        return 0;
    if (span > kScrollBarLimit)
        return kScrollBarLimit;
    return static_cast<int>(span);
}

void WinPosDialog::onLoad()
{
    centreWindow(this);
    placeAgainOnceFramed(this, [this] { centreWindow(this); });
    Settings& settings = this->settings();
    const QString left = settings.readSetting(store::keys::mainWindowLeft);
    const QString top = settings.readSetting(store::keys::mainWindowTop);
    setAxisText(xValue_, left.isEmpty() ? kCentered : left);
    setAxisText(yValue_, top.isEmpty() ? kCentered : top);

    // The main window comes forward with the dialog and stays an ordinary window until it closes.
    mover_.showMainWindow();
    onTopLoadRule(false);

    QWidget* main = windows().mainWindow();
    if (main) {
        const ScreenTwips screen = screenTwips(main);
        const QSize size = windowSizeTwips(main);
        xBar_->setMaximum(scrollMaximum(screen.width, size.width()));
        yBar_->setMaximum(scrollMaximum(screen.height, size.height()));
    }
    loadAxis(xBar_, left);
    loadAxis(yBar_, top);
}

void WinPosDialog::onUnload()
{
    onTopUnloadRule(false);
}

void WinPosDialog::loadAxis(QScrollBar* bar, const QString& stored)
{
    const double value = roundHalfEven(store::numericValue(stored.toStdString()));
    // A value the bar cannot hold (say, saved on a larger screen) is not clamped into it: the bar
    // stays where it is and the label keeps the stored text, so OK stores it unchanged.
    if (!(value >= bar->minimum() && value <= bar->maximum()))
        return;
    bar->setValue(static_cast<int>(value)); // a change shows the bar's value in the label
}

void WinPosDialog::setAxisText(QLabel* label, const QString& text)
{
    label->setText(text == QLatin1String("0") ? kCentered : text);
}

void WinPosDialog::setSteps(int single, int page)
{
    for (QScrollBar* bar : {xBar_, yBar_}) {
        bar->setSingleStep(single);
        bar->setPageStep(page);
    }
}

std::optional<int> WinPosDialog::axisTarget(const QString& text, int centred)
{
    if (text == kCentered)
        return centred;
    bool ok = false;
    const double twips = roundHalfEven(text.trimmed().toDouble(&ok));
    if (!ok || !std::isfinite(twips) || twips < INT_MIN || twips > INT_MAX)
        return std::nullopt;
    return static_cast<int>(twips);
}

bool WinPosDialog::moveMainWindowTo(const QString& left, const QString& top)
{
    QWidget* main = windows().mainWindow();
    const QPoint centred = main ? centredPosTwips(main) : QPoint();
    const std::optional<int> x = axisTarget(left, centred.x());
    const std::optional<int> y = axisTarget(top, centred.y());
    if (!x || !y)
        return false;
    mover_.showMainWindow();
    mover_.moveMainWindow(*x, *y);
    return true;
}

void WinPosDialog::okClicked()
{
    Settings& settings = this->settings();
    const QString left = xValue_->text();
    const QString top = yValue_->text();
    settings.writeSetting(store::keys::mainWindowLeft, left == kCentered ? QString() : left);
    settings.writeSetting(store::keys::mainWindowTop, top == kCentered ? QString() : top);
    // A label that holds no number ends the handler here; the values are stored, the dialog stays.
    if (!moveMainWindowTo(left, top))
        return;
    close();
}

void WinPosDialog::applyClicked()
{
    if (!moveMainWindowTo(xValue_->text(), yValue_->text()))
        return;
    raise();
    activateWindow();
}

void WinPosDialog::cancelClicked()
{
    if (mover_.saveEntryEnabled()) {
        Settings& settings = this->settings();
        const QString left = settings.readSetting(store::keys::mainWindowLeft);
        const QString top = settings.readSetting(store::keys::mainWindowTop);
        // A stored axis that is not a number leaves the main window where it is.
        moveMainWindowTo(left.isEmpty() ? kCentered : left, top.isEmpty() ? kCentered : top);
    }
    close();
}

void WinPosDialog::centreClicked()
{
    xBar_->setValue(0);
    yBar_->setValue(0);
    setAxisText(xValue_, kCentered);
    setAxisText(yValue_, kCentered);
}

void WinPosDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape is the Cancel button, which puts the main window back before closing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelClicked();
        return;
    }
    SecondaryWindow::keyPressEvent(event);
}

} // namespace lumarick
