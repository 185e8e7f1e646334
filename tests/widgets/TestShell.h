#pragma once

#include "core/Settings.h"
#include "shell/TrayWindowNames.h"
#include "store/AutostartHive.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"
#include "store/SqliteHive.h"
#include "unit/FakePrompt.h"
#include "unit/RefusingHive.h"
#include "widgets/Placement.h"
#include "widgets/TitleAreaNames.h"
#include "widgets/WindowOps.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>
#include <memory>

// Texts in failure messages as text, not as lists of bytes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Waiting checks that report to gtest: QTest's QTRY_* macros report to a QTest run, which gtest
// never sees, so a failed one would pass silently.
#define WAIT_TRUE(condition)                                                                                 \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 5000)) << "never true: " #condition
#define WAIT_EQ(actual, expected)                                                                            \
    do {                                                                                                     \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, 5000);                                 \
        ASSERT_EQ(actual, expected);                                                                         \
    } while (false)

namespace lumarick::test {

// The main window as the tabs and secondary windows see it: a plain window of the main window's
// size (5412 × 6372 twips); "minimised" is hidden. Requests to open other windows are only recorded.
class TestWindows : public WindowOps {
public:
    TestWindows() : main_(std::make_unique<QWidget>())
    {
        main_->setObjectName(QLatin1String(names::mainWindow::kWindow));
        setFixedSizeTwips(main_.get(), 5412, 6372);
    }

    QWidget& main() { return *main_; }

    QWidget* mainWindow() override { return main_.get(); }
    bool isMinimizedState() const override { return main_->isHidden(); }
    void setMinimizedState() override { main_->hide(); }
    void storeListsAndMinimize() override
    {
        ++minimizeClicks;
        main_->hide();
    }
    void trackSecondaryWindow(QWidget* window) override { tracked.append(window); }
    void openInfoWindow() override { ++infoWindowOpened; }
    void openLogoWindow(QWidget* over) override { logoWindowOver.append(over); }

    int infoWindowOpened = 0;
    QList<QPointer<QWidget>> logoWindowOver;
    int minimizeClicks = 0;
    QList<QPointer<QWidget>> tracked;

private:
    std::unique_ptr<QWidget> main_;
};

// What the tabs and secondary windows are given: the settings over a real store file and an
// autostart folder in a temporary folder, a scripted prompt and the test main window.
class TestShell {
public:
    static constexpr const char* kProgramFile = "/opt/lumarick/bin/lumarick";

    TestShell()
    {
        sqlite_ = std::make_unique<store::SqliteHive>(
            dir_.filePath(QStringLiteral("Lumarick.sqlite3")).toStdString());
        hive_ = std::make_unique<RefusingHive>(*sqlite_);
        QDir(dir_.path()).mkdir(QStringLiteral("autostart"));
        autostart_ =
            std::make_unique<store::AutostartHive>(dir_.filePath(QStringLiteral("autostart")).toStdString());
        store_ = std::make_unique<store::SettingsStore>(*hive_, autostart_.get(), kProgramFile);
        settings_ = std::make_unique<Settings>(*store_);
    }

    bool usable() const { return dir_.isValid() && sqlite_->usable(); }
    // Where the store file lies, for another program's connection to it.
    std::string storeFile() const { return dir_.filePath(QStringLiteral("Lumarick.sqlite3")).toStdString(); }

    // From now on the store refuses to write the values of this section, as a full disk would.
    void refuse(const QString& section)
    {
        hive_->refusedKey = std::string(store::kProductKey) + "\\" + section.toStdString();
    }
    bool hasSection(const QString& section) const
    {
        return sqlite_->keyExists(std::string(store::kProductKey) + "\\" + section.toStdString());
    }
    // The autostart entry as a text ("<missing>" when there is none).
    QString autostartEntry() const
    {
        QFile file(QString::fromStdString(autostart_->entryFile()));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll())
                                              : QStringLiteral("<missing>");
    }
    // What the next start of the program does to the auto-start entry.
    void startAgain()
    {
        store::SettingsStore next(*hive_, autostart_.get(), kProgramFile);
        next.prepareRegistry();
    }

    // A value of "Intern" exactly as stored ("<missing>" when absent): unlike readSetting, this
    // tells a stored "" from a missing value.
    QString stored(const char* name) const
    {
        const auto value = hive_->queryValue(std::string(store::kProductKey) + "\\Intern", name);
        return value ? QString::fromStdString(value->data) : QStringLiteral("<missing>");
    }
    bool store(const char* name, const QString& value)
    {
        return settings_->writeSetting(QStringLiteral("Intern"), QLatin1String(name), value);
    }

    QWidget& main() { return windows.main(); }
    Settings& settings() { return *settings_; }

    FakePrompt prompt;

private:
    QTemporaryDir dir_;
    std::unique_ptr<store::SqliteHive> sqlite_;
    std::unique_ptr<RefusingHive> hive_;
    std::unique_ptr<store::AutostartHive> autostart_;
    std::unique_ptr<store::SettingsStore> store_;
    std::unique_ptr<Settings> settings_;

public:
    // Declared last: the main window, and whatever the test left on it, goes before the store.
    TestWindows windows;
};

// The control of that object name below root; a missing one fails the test, naming it.
template <class Child> Child* namedChild(const QObject* root, const char* name)
{
    auto* c = root->findChild<Child*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Shows a window and waits until it has the focus, so that key presses reach it.
// The window manager's close (its close box or shortcut), delivered as the window system delivers
// it. Returns whether the window accepted it; an accepted close then ends as Qt ends it.
inline bool closeFromWindowManager(QWidget* w)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    // Sent the way the test library sends input: sendEvent() would make it an ordinary event.
    QApplication::instance()->notify(w, &close);
    if (close.isAccepted())
        w->close();
    return close.isAccepted();
}

inline bool showActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

// The area a widget must stay inside to be seen: the window, or the contents of the scroll area it
// lies in (which the user scrolls through).
inline QWidget* visibleBounds(QWidget* w, QWidget* window)
{
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        QWidget* viewport = p->parentWidget();
        auto* area = viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
        if (area && area->viewport() == viewport)
            return p;
    }
    return window;
}

// The part of w that can be seen: its rectangle clipped by every ancestor, in window coordinates.
inline QRect seenRect(QWidget* w, QWidget* window)
{
    QRect seen(w->mapTo(window, QPoint(0, 0)), w->size());
    for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
    return seen & window->rect();
}

// Every visible label, button, scroll bar and tab row of the window is as large as its text needs,
// lies inside the window (or inside the scrolled contents it belongs to) and is covered by no
// other: nothing is cut off. The title area is its own widget's business and is only checked for
// overlaps.
inline void expectNothingCutOff(QWidget* window)
{
    QList<QWidget*> controls;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (QWidget* w : all) {
        if (w->isVisibleTo(window) && (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                                       qobject_cast<QScrollBar*>(w) || qobject_cast<QTabBar*>(w)))
            controls.append(w);
    }
    for (QWidget* w : controls) {
        SCOPED_TRACE(w->objectName().toStdString() + " \"" +
                     w->property("text").toString().left(30).toStdString() + "\"");
        QWidget* titleArea = window->findChild<QWidget*>(QLatin1String(names::title::kArea));
        if (!titleArea || !titleArea->isAncestorOf(w)) {
            const bool wraps = w->hasHeightForWidth();
            if (!wraps) {
                EXPECT_GE(w->width(), w->minimumSizeHint().width());
            }
            EXPECT_GE(w->height(), wraps ? w->heightForWidth(w->width()) : w->minimumSizeHint().height());
            QWidget* bounds = visibleBounds(w, window);
            const QRect inBounds(w->mapTo(bounds, QPoint(0, 0)), w->size());
            EXPECT_TRUE(bounds->rect().contains(inBounds))
                << "at " << inBounds.x() << "," << inBounds.y() << " " << inBounds.width() << "x"
                << inBounds.height() << " in " << bounds->width() << "x" << bounds->height();
        }
        for (QWidget* other : controls) {
            if (other == w || other->isAncestorOf(w) || w->isAncestorOf(other))
                continue;
            EXPECT_FALSE(seenRect(w, window).intersects(seenRect(other, window)))
                << "overlaps " << other->objectName().toStdString() << " \""
                << other->property("text").toString().left(30).toStdString() << "\"";
        }
    }
}

} // namespace lumarick::test
