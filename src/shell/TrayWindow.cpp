#include "shell/TrayWindow.h"

#include "calc/CalcTab.h"
#include "calc/LogoWindow.h"
#include "core/BuildInfo.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "dialogs/AboutWindow.h"
#include "dialogs/SettingsDialog.h"
#include "dialogs/StartHelpWindow.h"
#include "lists/ClipTab.h"
#include "lists/ListTab.h"
#include "lists/Lists.h"
#include "lists/PadTab.h"
#include "lists/TodoTab.h"
#include "platform/QtClipboard.h"
#include "platform/SystemClock.h"
#ifdef LUMARICK_X11_CLIPBOARD
#include "platform/X11Activation.h"
#endif
#include "core/StoreNotice.h"
#include "dialogs/WinPosDialog.h"
#include "shell/TrayIcon.h"
#include "shell/TrayWindowNames.h"
#include "shell/WindowNotice.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"
#include "timer/TimerTab.h"
#include "widgets/Artwork.h"
#include "widgets/Placement.h"
#include "widgets/TitleArea.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace lumarick {

namespace keys = store::keys;

namespace {

constexpr double kWindowWidthTwips = 5412;
constexpr double kWindowHeightTwips = 6372;

const char* const kRefusedTitle = "Start of Lumarick aborted";
const char* const kRefusedText =
    "The start of Lumarick has been aborted, because an instance of the program is "
    "running already. To display the form, click on the traybar icon.";
const char* const kKilledTitle = "Lumarick terminated by Task Manager";
const char* const kNoTrayTitle = "Lumarick";
const char* const kNoTrayText =
    "No system tray was found, so Lumarick shows its window instead of a tray icon. "
    "\"Minimize\" and the close box minimise the window; Lumarick keeps running until it is ended.";

QString killedText()
{
    return QStringLiteral(
               "Lumarick has just been terminated by the Task Manager. Obviously you encountered a "
               "severe error. If this is the case, we apologize and ask you to report the error and "
               "the conditions that caused it via Email to \"") +
           QString::fromUtf8(build::kSupportEmail) +
           QStringLiteral("\" so we can fix it. Thank you for your cooperation.");
}

// The system clock holds no state: one serves every window of the process.
Clock& systemClock()
{
    static SystemClock clock;
    return clock;
}

// A stored position is used only when it is a plain number; anything else counts as unset.
bool parsePosition(const QString& text, double& value)
{
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?\\d+(\\.\\d*)?\\s*$"));
    if (!number.match(text).hasMatch())
        return false;
    value = store::numericValue(text.toStdString());
    return true;
}

bool qtRunsWaylandWindows()
{
    // Qt's Wayland plugins are all named "wayland" or "wayland-" and the kind of buffer they use.
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

TrayWindow::TrayWindow(Settings& settings, Prompt& prompt, Environment environment, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      settings_(settings), prompt_(prompt), env_(std::move(environment)),
      clipboard_(env_.clipboard ? *env_.clipboard : *new QtClipboard(this)),
      clock_(env_.clock ? *env_.clock : systemClock()),
      waylandWindows_(env_.waylandWindows.value_or(qtRunsWaylandWindows()))
{
    if (env_.programFile.isEmpty())
        env_.programFile = QCoreApplication::applicationFilePath();
    setObjectName(QLatin1String(names::mainWindow::kWindow));
    setWindowTitle(QStringLiteral("Lumarick"));
    setWindowIcon(Artwork::programIcon());
    setFixedSizeTwips(this, kWindowWidthTwips, kWindowHeightTwips);
    // The lists live from the start: the watcher and the store need them, the pages only once the
    // window shows.
    lists_ = new Lists(settings_, messageBox_, *this, clipboard_, this);
    connect(lists_, &Lists::storeTakenIn, this, [this] {
        nothingKept_ = false;
        updateTrayToolTip();
    });
    tray_ = new TrayIcon(*this);
    savePositionEntry_ = tray_->savePositionEntry();
    alwaysOnTopEntry_ = tray_->alwaysOnTopEntry();
    connect(tray_, &TrayIcon::hostMissing, this, &TrayWindow::onTrayHostMissing);
}

TrayWindow::~TrayWindow()
{
    // Secondary windows reach back into this window while they close.
    closeSecondaryWindows();
    delete tray_;
    tray_ = nullptr;
    // The tools' pages use the lists and the clipboard, and the lists the clipboard: they go in
    // that order, before the children that were made first.
    delete tabs_;
    tabs_ = nullptr;
    delete lists_;
    lists_ = nullptr;
}

QTabWidget* TrayWindow::tabs()
{
    ensureWindowBuilt();
    return tabs_;
}

void TrayWindow::setVisible(bool visible)
{
    if (visible)
        ensureWindowBuilt();
    QWidget::setVisible(visible);
}

void TrayWindow::ensureWindowBuilt()
{
    if (tabs_)
        return;
    buildWindow();
    // The start-up steps that fill the pages ran before the pages existed: they take effect now.
    if (pagesLoaded_) {
        loadPages();
        lists_->showEntries();
    }
}

void TrayWindow::loadPages()
{
    // The Timer's message of the last run.
    timerTab_->restoreMessage();
    // The calculator's memory buttons show whether a memory survived the last run.
    calcTab_->restoreMemoryButtons();
}

void TrayWindow::buildWindow()
{
    // The window is built when it first shows: a program that sits in the tray all day never pays
    // for its pages' widgets, fonts and pictures at start-up.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    const TitleArea title = makeTitleArea(*this, this);
    layout->addWidget(title.widget);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QLatin1String(names::mainWindow::kTabs));
    // All five tabs in one row, as on the original layout: no scroll arrows hiding "ToDo".
    tabs_->setIconSize(QSize(14, 14));
    tabs_->setUsesScrollButtons(false);
    tabs_->tabBar()->setExpanding(true);
    const char* const captions[] = {"Clip", "Pad", "Calc", "Timer", "ToDo"};
    for (int i = 0; i < 5; ++i) {
        auto* page = new QWidget(tabs_);
        page->setObjectName(QStringLiteral("%1Page").arg(QLatin1String(captions[i])));
        tabs_->addTab(page, Artwork::tabIcon(i), QLatin1String(captions[i]));
    }
    layout->addWidget(tabs_, 1);
    // The tools' pages take the places of the placeholders above.
    lists_->createPages(tabs_);
    replacePage(0, lists_->clipTab());
    replacePage(1, lists_->padTab());
    replacePage(4, lists_->todoTab());
    calcTab_ = new CalcTab(settings_, *this, clipboard_, tabs_);
    replacePage(2, calcTab_);
    timerTab_ = new TimerTab(settings_, *this, clipboard_, clock_, tabs_);
    replacePage(3, timerTab_);

    minimizeButton_ = new QPushButton(QIcon(Artwork::programPixmap(16)), QStringLiteral("Minimize"), this);
    minimizeButton_->setObjectName(QLatin1String(names::mainWindow::kMinimizeButton));
    minimizeButton_->setToolTip(QStringLiteral("Minimize Lumarick"));
    minimizeButton_->setAutoDefault(false);
    connect(minimizeButton_, &QPushButton::clicked, this, &TrayWindow::onMinimizeClicked);
    layout->addWidget(minimizeButton_, 0, Qt::AlignRight);

    // The window's cancel button: Esc presses "Minimize" wherever the focus is.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, minimizeButton_, &QPushButton::click);
}

void TrayWindow::replacePage(int index, QWidget* page)
{
    // Taking a page out and putting one in moves the current tab; the window opens on "Clip".
    const int current = tabs_->currentIndex();
    QWidget* placeholder = tabs_->widget(index);
    page->setObjectName(placeholder->objectName());
    const QIcon icon = tabs_->tabIcon(index);
    const QString caption = tabs_->tabText(index);
    tabs_->removeTab(index);
    delete placeholder;
    tabs_->insertTab(index, page, icon, caption);
    tabs_->setCurrentIndex(current);
}

// ---- start-up ----

bool TrayWindow::startUp()
{
    store::SettingsStore& store = settings_.store();
    store.prepareRegistry();
    store.migrateLegacySettings(env_.legacyHive, env_.legacyRoot);

    placeFromSettings();

    if (settings_.alwaysOnTop())
        setTopmostHint(this, true); // the window is still hidden: no need to show it for the band
    else
        alwaysOnTopEntry_->setChecked(false);

    setMinimizedState();

    lists_->loadLists();

    if (env_.anotherInstanceRunning && env_.anotherInstanceRunning()) {
        messageBox(QString::fromLatin1(kRefusedText), Prompt::Icon::Information, Prompt::Buttons::Ok,
                   QString::fromLatin1(kRefusedTitle));
        unload(UnloadReason::Program);
        return false;
    }

    addTrayIcon();
    tellStoreUnusable();

    checkVersion();

    // The Timer's message and the calculator's memory buttons, in a window already built (the
    // pages of a window built later take them as they are built).
    pagesLoaded_ = true;
    if (tabs_)
        loadPages();

    // The current clipboard entry as last stored; the watcher starts only now that the lists are
    // loaded and the icon is in place.
    lists_->showLoadedEntries();
    lists_->startWatcher();

    if (settings_.showStartHelp())
        openStartHelpWindow();
    return true;
}

void TrayWindow::tellStoreUnusable()
{
    const store::Hive& hive = settings_.store().userHive();
    if (hive.usable())
        return;
    const QString text = storeUnusableText(hive.openFailure(), QString::fromStdString(hive.location()));
    // A store held by another program opens by itself in a moment: nothing to tell.
    if (text.isEmpty())
        return;
    nothingKept_ = true;
    updateTrayToolTip();
    // Once the start-up is over: the message must not hold up the tray icon and the watcher.
    QTimer::singleShot(0, this, [this, text] {
        if (nothingKept_ && !ended_ && !unloading_)
            messageBox(text, Prompt::Icon::Critical, Prompt::Buttons::Ok, kStoreUnusableTitle);
    });
}

void TrayWindow::checkVersion()
{
    const double major = settings_.readNumber(keys::lastVersionMajor);
    if (major < build::kVersionMajor)
        settings_.resetShowStartHelp();
    const double minor = settings_.readNumber(keys::lastVersionMinor);
    const bool newer =
        major > build::kVersionMajor || (major == build::kVersionMajor && minor > build::kVersionMinor);

    const QFileInfo program(env_.programFile);
    settings_.writeSetting(keys::programFolder, program.absolutePath());
    settings_.writeSetting(keys::programFileName, program.completeBaseName());

    // A stamp left by a later version is never lowered.
    if (!newer) {
        settings_.writeSetting(keys::lastVersionMajor, QString::number(build::kVersionMajor));
        settings_.writeSetting(keys::lastVersionMinor, QString::number(build::kVersionMinor));
        settings_.writeSetting(keys::lastVersionRevision, QString::number(build::kVersionRev));
    }
}

// ---- placement ----

QPoint TrayWindow::storedOrCentredPosition() const
{
    const QPoint centred = centredPosTwips(this);
    const ScreenTwips screen = screenTwips(this);
    const QSize size = windowSizeTwips(this);
    double left = 0;
    double top = 0;
    const bool hasLeft = parsePosition(settings_.readSetting(keys::mainWindowLeft), left);
    const bool hasTop = parsePosition(settings_.readSetting(keys::mainWindowTop), top);
    // A saved place off the screen (a smaller screen now, a hand-edited store) would leave the
    // window out of reach: such an axis is centred instead. The title bar must stay grabbable, on
    // any screen of the desktop (a place on a second monitor lies beyond the first one's width).
    const double grip = 48 * screen.twipsPerPixelX;
    const double titleBar = 24 * screen.twipsPerPixelY;
    if (hasLeft && hasTop) {
        const QList<QRectF> desktop = desktopTwips(this);
        for (const QRectF& area : desktop)
            if (titleBarOnArea(area, left, top, size.width(), grip, titleBar))
                return {static_cast<int>(left), static_cast<int>(top)};
    }
    const bool leftReachable = hasLeft && left + size.width() >= grip && left <= screen.width - grip;
    const bool topReachable = hasTop && top >= 0 && top <= screen.height - titleBar;
    return {leftReachable ? static_cast<int>(left) : centred.x(),
            topReachable ? static_cast<int>(top) : centred.y()};
}

void TrayWindow::placeFromSettings()
{
    const QPoint p = storedOrCentredPosition();
    moveWindowTwips(this, p.x(), p.y());
}

void TrayWindow::showEvent(QShowEvent* event)
{
    // Restored windows always appear at their saved place or centred.
    if (savePositionEntry_)
        savePositionEntry_->setEnabled(true);
    placeFromSettings();
    placeAgainOnceFramed(this, [this] { placeFromSettings(); });
    QWidget::showEvent(event);
#ifdef __GLIBC__
    // Building and first painting the pages passed through a lot of short-lived memory; once the
    // window has settled, give it back rather than keep it all day.
    if (!trimmedAfterBuild_) {
        trimmedAfterBuild_ = true;
        QTimer::singleShot(500, this, [] { malloc_trim(0); });
    }
#endif
}

bool TrayWindow::isMinimizedState() const
{
    return !isVisible() || isMinimized();
}

void TrayWindow::setMinimizedState()
{
    savePositionEntry_->setEnabled(false);
    if (trayMissing_) {
        // Without a tray icon a hidden window could never be reached again.
        showMinimized();
        return;
    }
    hide();
    setWindowState(windowState() & ~Qt::WindowMinimized);
}

void TrayWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !trayMissing_)
        QTimer::singleShot(0, this, [this] { setMinimizedState(); });
}

void TrayWindow::showMainWindow()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TrayWindow::showFromOutside(int tab, const Arrival& arrival)
{
    if (ended_ || unloading_)
        return;
    if (tab >= 0)
        tabs()->setCurrentIndex(tab);
    showMainWindow();
    takeFocusWhenShown(arrival);
}

void TrayWindow::toggleFromOutside(const Arrival& arrival)
{
    if (!isMinimizedState() && isActiveWindow()) {
        onMinimizeClicked();
        return;
    }
    showFromOutside(-1, arrival);
}

void TrayWindow::chooseEntry(bool pad, int row)
{
    if (ended_ || unloading_)
        return;
    ensureWindowBuilt();
    ListTab* tab = pad ? static_cast<ListTab*>(lists_->padTab()) : static_cast<ListTab*>(lists_->clipTab());
    tab->chooseRow(row);
}

void TrayWindow::takeFocusWhenShown(const Arrival& arrival)
{
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        // Qt's Wayland window asks for the activation with the token it finds here, as it does with
        // the one a launcher gave a newly started program.
        if (!arrival.activationToken.isEmpty())
            qputenv("XDG_ACTIVATION_TOKEN", arrival.activationToken);
        if (QWindow* window = windowHandle())
            window->requestActivate();
        return;
    }
#ifdef LUMARICK_X11_CLIPBOARD
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    // A request for a window that is not mapped yet is dropped by window managers: wait until the
    // toolkit's map has reached the server, then ask with a time the window manager trusts.
    auto* wait = new QTimer(this);
    wait->setInterval(10);
    const QByteArray startupId = arrival.startupId;
    int tries = 0;
    connect(wait, &QTimer::timeout, this, [this, wait, startupId, tries]() mutable {
        QWindow* window = windowHandle();
        const bool exposed = window && window->isExposed();
        if (exposed && !isActiveWindow())
            activateX11Window(static_cast<std::uint32_t>(window->winId()), startupId);
        if (exposed || ++tries > 100 || !isVisible()) {
            wait->stop();
            wait->deleteLater();
        }
    });
    wait->start();
#else
    (void)arrival;
#endif
}

void TrayWindow::moveMainWindow(int leftTwips, int topTwips)
{
    moveWindowTwips(this, leftTwips, topTwips);
}

bool TrayWindow::saveEntryEnabled() const
{
    return savePositionEntry_->isEnabled();
}

void TrayWindow::saveWindowPosition()
{
    // A Wayland window is never told where the desktop put it: there is no place to save.
    if (waylandWindows_) {
        tellWindowsPlacedByDesktop();
        return;
    }
    const QPoint p = windowPosTwips(this);
    settings_.writeSetting(keys::mainWindowTop, QString::number(p.y()));
    settings_.writeSetting(keys::mainWindowLeft, QString::number(p.x()));
}

void TrayWindow::centreAndSavePosition()
{
    showMainWindow();
    const QPoint p = centredPosTwips(this);
    moveWindowTwips(this, p.x(), p.y());
    settings_.writeSetting(keys::mainWindowTop, QString());
    settings_.writeSetting(keys::mainWindowLeft, QString());
    tellWindowsPlacedByDesktop();
}

void TrayWindow::toggleAlwaysOnTop()
{
    // The action has already flipped its own check mark.
    const bool on = alwaysOnTopEntry_->isChecked();
    if (on)
        makeTopmost(this);
    else
        makeNotTopmost(this);
    settings_.writeAlwaysOnTop(on);
    showMainWindow();
    tellWindowsPlacedByDesktop();
}

void TrayWindow::tellWindowsPlacedByDesktop()
{
    // Once a run rather than once ever: the box answers the user's own click and never comes
    // unasked, and the same store serves sessions where the entries work, so a user who meets
    // such a desktop again later hears why at the first click of that run.
    if (!waylandWindows_ || placementTold_)
        return;
    placementTold_ = true;
    messageBox(kWaylandWindowsText, Prompt::Icon::Information, Prompt::Buttons::Ok, kWaylandWindowsTitle);
}

Prompt::Answer TrayWindow::messageBox(const QString& text, Prompt::Icon icon, Prompt::Buttons buttons,
                                      const QString& title)
{
    if (!settings_.alwaysOnTop())
        return prompt_.ask(text, icon, buttons, title);
    // Out of the band while the box is open, so the box is never covered by this window.
    const bool hidden = isMinimizedState();
    if (hidden)
        setTopmostHint(this, false);
    else
        makeNotTopmost(this);
    const Prompt::Answer answer = prompt_.ask(text, icon, buttons, title);
    if (hidden || isMinimizedState())
        setTopmostHint(this, true);
    else
        makeTopmost(this);
    return answer;
}

// ---- tray ----

void TrayWindow::addTrayIcon()
{
    updateTrayToolTip();
    tray_->add(env_.trayWaitMs);
}

void TrayWindow::updateTrayToolTip()
{
    if (tray_)
        tray_->setToolTip(nothingKept_ ? kStoreUnusableToolTip : QStringLiteral("Lumarick"));
}

void TrayWindow::onTrayHostMissing()
{
    if (ended_)
        return;
    trayMissing_ = true;
    // A window that can be minimised to the taskbar, since there is no tray to hide in.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint |
                   (windowFlags() & Qt::WindowStaysOnTopHint));
    showMainWindow();
    messageBox(QString::fromLatin1(kNoTrayText), Prompt::Icon::Exclamation, Prompt::Buttons::Ok,
               QString::fromLatin1(kNoTrayTitle));
}

// ---- secondary windows ----

template <class Window, class... Args>
void TrayWindow::openSecondary(QPointer<SecondaryWindow>& slot, Args&... args)
{
    if (!slot || slot->isUnloaded()) {
        slot = new Window(settings_, *this, args...);
        trackSecondaryWindow(slot);
    }
    slot->open();
}

void TrayWindow::trackSecondaryWindow(QWidget* window)
{
    secondary_.removeAll(nullptr);
    if (!secondary_.contains(window))
        secondary_.append(window);
}

void TrayWindow::openInfoWindow()
{
    openSecondary<AboutWindow>(about_);
}

void TrayWindow::openStartHelpWindow()
{
    openSecondary<StartHelpWindow>(startHelp_);
}

void TrayWindow::openWinPosWindow()
{
    // Still opened where it cannot move the window: what it stores is for desktops that can.
    openSecondary<WinPosDialog>(winPos_, *this);
    tellWindowsPlacedByDesktop();
}

void TrayWindow::openSettingsWindow()
{
    openSecondary<SettingsDialog>(settingsWindow_, *lists_);
}

void TrayWindow::openLogoWindow(QWidget* over)
{
    // One at a time: while it is open it covers the icon that opens it.
    if (!logo_ || logo_->isUnloaded()) {
        logo_ = new LogoWindow(settings_, *this, over);
        trackSecondaryWindow(logo_);
    }
    logo_->open();
}

void TrayWindow::closeSecondaryWindows()
{
    // Closed rather than deleted, so that each runs its own unload rule while this window exists.
    const QList<QPointer<QWidget>> open = secondary_;
    for (const QPointer<QWidget>& window : open) {
        if (window)
            window->close();
        if (window)
            delete window.data();
    }
    secondary_.clear();
}

// ---- minimise, close and shutdown ----

void TrayWindow::onMinimizeClicked()
{
    storeLists();
    setMinimizedState();
}

void TrayWindow::closeEvent(QCloseEvent* event)
{
    if (ended_) {
        event->accept();
        return;
    }
    // The close box never ends the program: it minimises, without storing the lists.
    event->ignore();
    unload(UnloadReason::UserClose);
}

void TrayWindow::exitProgram()
{
    unload(UnloadReason::Program);
}

bool TrayWindow::unload(UnloadReason reason)
{
    if (ended_ || unloading_)
        return ended_;
    if (reason == UnloadReason::UserClose) {
        setMinimizedState();
        return false;
    }
    unloading_ = true;
    if (reason == UnloadReason::TaskManager) {
        // The lists reach the store before the message: whoever ended us may not wait for it.
        lists_->storeListsAtEnd();
        messageBox(killedText(), Prompt::Icon::Critical, Prompt::Buttons::Ok,
                   QString::fromLatin1(kKilledTitle));
        finishShutdown();
        return true;
    }
    lists_->storeListsAtEnd();
    finishShutdown();
    return true;
}

void TrayWindow::storeOnAbruptEnd()
{
    if (ended_ || unloading_)
        return;
    unloading_ = true;
    lists_->watcher().stop();
    lists_->storeListsQuietly();
}

void TrayWindow::saveForSession()
{
    if (ended_ || unloading_)
        return;
    storeLists();
}

void TrayWindow::storeLists()
{
    lists_->storeLists();
}

void TrayWindow::clearClipboard()
{
    ensureWindowBuilt();
    lists_->clearBoard();
}

void TrayWindow::finishShutdown()
{
    lists_->watcher().stop();
    tray_->remove();
    closeSecondaryWindows();
    ended_ = true;
    hide();
    Q_EMIT ended();
}

} // namespace lumarick
