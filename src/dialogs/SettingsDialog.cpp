#include "dialogs/SettingsDialog.h"

#include "core/Settings.h"
#include "dialogs/SettingsDialogNames.h"
#include "lists/Lists.h"
#include "store/Hive.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"
#include "widgets/Placement.h"
#include "widgets/TitleArea.h"
#include "widgets/UserFocus.h"
#include "widgets/WrappingCheckBox.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace lumarick {

namespace keys = store::keys;

namespace {

constexpr double kWidthTwips = 5172;
constexpr double kHeightTwips = 6372;
constexpr double kButtonWidthTwips = 1212;
constexpr double kButtonHeightTwips = 372;
constexpr double kSizeBoxWidthTwips = 612;

// The bounds that ListSize enforces. The boxes' tool tips repeat them as text, so both need
// changing together.
constexpr int kSmallestList = 3;
constexpr int kLargestList = 100;

// Serves radio buttons and check boxes alike: Button needs a constructor taking a text and a
// parent, and the usual widget setters for name and tool tip.
template <class Button>
Button* toggle(const char* name, const char* caption, const char* tip, QWidget* parent)
{
    auto* button = new Button(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(QString::fromUtf8(tip));
    return button;
}

QPushButton* pushButton(const char* name, const char* caption, const char* tip, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(QString::fromUtf8(tip));
    button->setMinimumSize(pixelSizeFromTwips(parent, kButtonWidthTwips, kButtonHeightTwips));
    return button;
}

// What the store's maximum stands for: the number of entries, one more than the highest slot.
QString shownListSize(const Settings& settings, const store::SettingKey& key)
{
    const double size = settings.readNumber(key) + 1;
    return QString::number(size, 'g', 15);
}

} // namespace

SettingsDialog::SettingsDialog(Settings& settings, WindowOps& windows, Lists& lists, QWidget* parent)
    : SecondaryWindow(settings, windows, parent), lists_(lists)
{
    setObjectName(QLatin1String(names::settings::kWindow));
    setWindowTitle(QStringLiteral("Lumarick Settings"));
    UserFocus::watchInput();

    const TitleArea title = makeTitleArea(windows, this);
    QGroupBox* doubleClick = makeDoubleClickChoice();
    QGroupBox* options = makeOtherOptions();
    QGroupBox* sizes = makeListSizes();

    QPushButton* ok = pushButton(names::settings::kOkButton, "OK", "Accept and save settings", this);
    ok->setDefault(true);
    QPushButton* defaults =
        pushButton(names::settings::kDefaultButton, "Default", "Reset all settings to Default", this);
    QPushButton* cancel =
        pushButton(names::settings::kCancelButton, "Cancel", "Cancel without saving settings", this);
    connect(ok, &QPushButton::clicked, this, &SettingsDialog::onOkClicked);
    connect(defaults, &QPushButton::clicked, this, &SettingsDialog::onDefaultClicked);
    connect(cancel, &QPushButton::clicked, this, &SettingsDialog::onCancelClicked);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addStretch(1);
    buttons->addWidget(defaults);
    buttons->addStretch(1);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(title.widget);
    layout->addWidget(doubleClick);
    layout->addWidget(options);
    layout->addWidget(sizes);
    layout->addStretch(1);
    layout->addLayout(buttons);

    QWidget* order[] = {exchangeOnDoubleClick_,
                        slideOnDoubleClick_,
                        runAtStartup_,
                        padEntryToTop_,
                        minimizeOnNewClip_,
                        refreshToDoOnExit_,
                        alwaysWarnLarge_,
                        clipListSize_,
                        padListSize_,
                        toDoListSize_,
                        ok,
                        defaults,
                        cancel};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    fitSize(false);
}

QGroupBox* SettingsDialog::makeDoubleClickChoice()
{
    auto* frame =
        new QGroupBox(QStringLiteral("Action when double-clicking on an Entry in the Clip-List"), this);
    frame->setObjectName(QLatin1String(names::settings::kDoubleClickFrame));
    exchangeOnDoubleClick_ = toggle<WrappingRadioButton>(
        names::settings::kExchangeOnDoubleClick, "Simply exchange text with ClipBoard",
        "The Entry you double-click on will be exchanged with the current "
        "ClipBoard Entry, without moving other "
        "Entries in the List (Default)",
        frame);
    slideOnDoubleClick_ = toggle<WrappingRadioButton>(
        names::settings::kSlideOnDoubleClick, "Move text to ClipBoard and let the Entries above slide down",
        "The Entry you double-click on will replace the current ClipBoard Entry, the Entries above in the "
        "Clip-List will slide down",
        frame);
    auto* column = new QVBoxLayout(frame);
    column->setSpacing(2);
    column->addWidget(exchangeOnDoubleClick_);
    column->addWidget(slideOnDoubleClick_);
    return frame;
}

QGroupBox* SettingsDialog::makeOtherOptions()
{
    auto* frame = new QGroupBox(QStringLiteral("Other settings of Lumarick"), this);
    frame->setObjectName(QLatin1String(names::settings::kOtherSettingsFrame));
    runAtStartup_ = toggle<WrappingCheckBox>(
        names::settings::kRunAtStartupBox, "Always run Lumarick on system startup (affects every user)",
        "Lumarick will automatically be executed whenever the system is turned on (Default = YES)", frame);
    padEntryToTop_ = toggle<WrappingCheckBox>(
        names::settings::kPadEntryToTopBox, "Move Pad Entry to top when copying it to ClipBoard",
        "The Pad Entry you copy to ClipBoard will be moved to the top of the Pad-List (Default = YES)",
        frame);
    minimizeOnNewClip_ = toggle<WrappingCheckBox>(
        names::settings::kMinimizeOnNewClipBox, "Minimize Lumarick when user changes the ClipBoard Entry",
        "Lumarick will be minimized when you change the current ClipBoard "
        "Entry, so you can instantly continue "
        "with your work (Default = NO)",
        frame);
    refreshToDoOnExit_ = toggle<WrappingCheckBox>(
        names::settings::kRefreshToDoOnExitBox, "Automatically refresh ToDo-List when exiting Lumarick",
        "All Entries marked \"completed\" in the ToDo-List will be deleted "
        "when you exit Lumarick (Default = NO)",
        frame);
    alwaysWarnLarge_ = toggle<WrappingCheckBox>(
        names::settings::kAlwaysWarnLargeBox, "Always display the 16-KB-Warning",
        "The 16-KB-Warning will be displayed whenever a ClipBoard Entry is larger than 16 KB (Default = NO)",
        frame);
    auto* column = new QVBoxLayout(frame);
    column->setSpacing(2);
    for (QWidget* check :
         {runAtStartup_, padEntryToTop_, minimizeOnNewClip_, refreshToDoOnExit_, alwaysWarnLarge_})
        column->addWidget(check);
    return frame;
}

QGroupBox* SettingsDialog::makeListSizes()
{
    auto* frame = new QGroupBox(QStringLiteral("Set highest possible number of Entries in the Lists"), this);
    frame->setObjectName(QLatin1String(names::settings::kListSizesFrame));
    auto* grid = new QGridLayout(frame);
    grid->setVerticalSpacing(4);
    grid->setColumnStretch(0, 1);
    const int boxWidth = pixelSizeFromTwips(this, kSizeBoxWidthTwips, 0).width();
    auto sizeRow = [&](int row, const char* labelName, const char* boxName, const char* listName) {
        const QString tip = QStringLiteral("Type in the maximum number of Entries you want to have in the %1 "
                                           "(from 3 to 100, Default = 25)")
                                .arg(QLatin1String(listName));
        auto* label = new QLabel(
            QStringLiteral("Maximum Number of Entries in the %1:").arg(QLatin1String(listName)), frame);
        label->setObjectName(QLatin1String(labelName));
        label->setTextFormat(Qt::PlainText);
        label->setToolTip(tip);
        auto* box = new QLineEdit(frame);
        box->setObjectName(QLatin1String(boxName));
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        box->setToolTip(tip);
        box->setFixedWidth(boxWidth);
        box->installEventFilter(this);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        return box;
    };
    clipListSize_ =
        sizeRow(0, names::settings::kClipListSizeLabel, names::settings::kClipListSizeBox, "Clip-List");
    padListSize_ =
        sizeRow(1, names::settings::kPadListSizeLabel, names::settings::kPadListSizeBox, "Pad-List");
    toDoListSize_ =
        sizeRow(2, names::settings::kToDoListSizeLabel, names::settings::kToDoListSizeBox, "ToDo-List");
    return frame;
}

void SettingsDialog::fitSize(bool laidOut)
{
    // The window's size as designed, larger only where the system's fonts need more room: a cut
    // caption or a hidden option would be worse than a larger window.
    const QSize designed = pixelSizeFromTwips(this, kWidthTwips, kHeightTwips);
    QLayout* box = layout();
    if (laidOut) {
        // The frames learn of their captions' claims through posted layout requests: take them now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Tells the dialog's layout that its cached sizes for the frames are out of date, so that
        // activate() below measures them anew.
        for (QGroupBox* frame : findChildren<QGroupBox*>())
            frame->updateGeometry();
    }
    box->activate();
    // The width is settled first because the height of wrapped captions depends on it. At 96 DPI
    // the designed size is about 345 by 425 pixels; a layout that needs a height of 460 makes the
    // window 460 high.
    const int width = std::max(designed.width(), box->minimumSize().width());
    // Once the controls have been laid out, the wrapping captions have claimed the height they
    // need at their width; before that only the layout's estimate is known.
    const int needed = laidOut ? box->totalMinimumSize().height() : box->totalHeightForWidth(width);
    setFixedSize(width, std::max(designed.height(), needed));
}

int SettingsDialog::listSize(const QString& text)
{
    const double number = std::trunc(store::numericValue(text.toStdString()));
    if (!(number >= kSmallestList)) // also what is no number at all
        return kSmallestList;
    if (number > kLargestList)
        return kLargestList;
    return static_cast<int>(number);
}

void SettingsDialog::bringIntoRange(QLineEdit* box)
{
    const QString text = QString::number(listSize(box->text()));
    if (box->text() != text)
        box->setText(text);
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The box is left when the user moves on to another control of the dialog; another window in
    // front or a context menu leaves the user's typing as it is (OK brings it into range).
    if (event->type() == QEvent::FocusOut && UserFocus::isUsersAct(static_cast<QFocusEvent*>(event))) {
        for (QLineEdit* box : {clipListSize_, padListSize_, toDoListSize_})
            if (watched == box)
                bringIntoRange(box);
    }
    // The event goes on to the base class whether or not a text was corrected.
    return SecondaryWindow::eventFilter(watched, event);
}

void SettingsDialog::onLoad()
{
    // The second fit, which uses the captions' claimed heights in place of the constructor's
    // estimate.
    fitSize(true);
    SecondaryWindow::onLoad();
    fillFromStore();
}

void SettingsDialog::fillFromStore()
{
    const Settings& settings = this->settings();
    if (settings.exchangeOnDoubleClick())
        exchangeOnDoubleClick_->setChecked(true);
    else
        slideOnDoubleClick_->setChecked(true);
    padEntryToTop_->setChecked(settings.padEntryToTopWhenCopied());
    minimizeOnNewClip_->setChecked(settings.minimiseOnClipChange());
    alwaysWarnLarge_->setChecked(settings.alwaysWarnLargeEntry());
    refreshToDoOnExit_->setChecked(settings.refreshTodoOnExit());
    runAtStartup_->setChecked(settings.autoStartWanted());
    padListSize_->setText(shownListSize(settings, keys::padListMaximum));
    clipListSize_->setText(shownListSize(settings, keys::clipListMaximum));
    toDoListSize_->setText(shownListSize(settings, keys::todoListMaximum));
}

// The values match the defaults named in the tool tips. They reach the store only when OK follows.
void SettingsDialog::onDefaultClicked()
{
    exchangeOnDoubleClick_->setChecked(true);
    padEntryToTop_->setChecked(true);
    minimizeOnNewClip_->setChecked(false);
    alwaysWarnLarge_->setChecked(false);
    refreshToDoOnExit_->setChecked(false);
    runAtStartup_->setChecked(true);
    for (QLineEdit* box : {clipListSize_, padListSize_, toDoListSize_})
        box->setText(QStringLiteral("25"));
}

void SettingsDialog::onCancelClicked()
{
    reject();
}

bool SettingsDialog::writeMaxima()
{
    Settings& settings = this->settings();
    store::HiveTransaction transaction(settings.store().userHive());
    const bool written =
        settings.writeSetting(keys::clipListMaximum, QString::number(listSize(clipListSize_->text()) - 1)) &&
        settings.writeSetting(keys::padListMaximum, QString::number(listSize(padListSize_->text()) - 1)) &&
        settings.writeSetting(keys::todoListMaximum, QString::number(listSize(toDoListSize_->text()) - 1));
    // Without a transaction (a store that has none) every write has already been kept.
    const bool inTransaction = transaction.active();
    return written && (transaction.commit() || !inTransaction);
}

void SettingsDialog::onOkClicked()
{
    // Return presses OK while a size box may still hold what was typed; the stored maxima must
    // stay within the lists' slots all the same.
    for (QLineEdit* box : {clipListSize_, padListSize_, toDoListSize_})
        bringIntoRange(box);

    // Options and auto-start: a write that fails is passed over, as everywhere in the program.
    Settings& settings = this->settings();
    settings.writeExchangeOnDoubleClick(exchangeOnDoubleClick_->isChecked());
    settings.writePadEntryToTopWhenCopied(padEntryToTop_->isChecked());
    settings.writeMinimiseOnClipChange(minimizeOnNewClip_->isChecked());
    settings.writeAlwaysWarnLargeEntry(alwaysWarnLarge_->isChecked());
    settings.writeRefreshTodoOnExit(refreshToDoOnExit_->isChecked());

    store::SettingsStore& store = settings.store();
    const bool autoStart = runAtStartup_->isChecked();
    store.writeRunCommand(autoStart ? store.runCommand() : std::string());
    store.writeAutoStartWanted(autoStart);

    // The lists are emptied and loaded again from the store next: a store that did not keep the
    // new sizes would give back less than the lists hold, so the dialog stays open instead.
    if (!writeMaxima())
        return;
    lists_.applyNewMaxima();
    accept();
}

} // namespace lumarick
