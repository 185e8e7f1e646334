#pragma once

#include "TestShell.h"
#include "core/Settings.h"
#include "shell/TrayWindow.h"
#include "store/SettingsStore.h"
#include "store/SqliteHive.h"
#include "unit/FakePrompt.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace lumarick::test {

// The visible top-level window of that object name, if one is open.
inline QWidget* openWindow(const char* name)
{
    const QWidgetList all = QApplication::topLevelWidgets();
    for (QWidget* w : all)
        if (w->objectName() == QLatin1String(name) && w->isVisible())
            return w;
    return nullptr;
}

// The whole main window over a real store file in a temporary folder, with scripted message boxes.
class MainWindowFixture : public ::testing::Test {
protected:
    static constexpr const char* kProgramFile = "/opt/lumarick/bin/lumarick";

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        hive_ = std::make_unique<store::SqliteHive>(
            dir_.filePath(QStringLiteral("Lumarick.sqlite3")).toStdString());
        ASSERT_TRUE(hive_->usable());
        store_ = std::make_unique<store::SettingsStore>(*hive_, nullptr, kProgramFile);
        settings_ = std::make_unique<Settings>(*store_);
    }

    void TearDown() override
    {
        window_.reset();
        const QWidgetList open = QApplication::topLevelWidgets();
        for (QWidget* w : open)
            if (w->isVisible())
                w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Values as an earlier run would have left them, written before the window starts.
    void seed(const char* section, const char* name, const char* value)
    {
        hive_->createKey(std::string(store::kProductKey) + "\\" + section);
        ASSERT_TRUE(store_->writeSetting(section, name, value));
    }

    // A later start of this version with the start help turned off: nothing opens by itself.
    void seedLaterStart()
    {
        seed("Extern", "LumarickVMajor", "3");
        seed("Extern", "LumarickVMinor", "20");
        seed("Intern", "StartHelp", "No");
    }

    TrayWindow::Environment environment() const
    {
        TrayWindow::Environment env;
        env.programFile = QLatin1String(kProgramFile);
        env.trayWaitMs = 600000; // the offscreen platform has no tray; never fall back in these tests
        env.clock = windowClock_;
        return env;
    }

    // A new main window in place of the last one, not started yet.
    TrayWindow& create(TrayWindow::Environment env)
    {
        window_.reset();
        window_ = std::make_unique<TrayWindow>(*settings_, prompt_, std::move(env));
        return *window_;
    }

    TrayWindow& start()
    {
        create(environment());
        EXPECT_TRUE(window_->startUp());
        return *window_;
    }

    template <class Child> Child* child(const char* name) const
    {
        return test::namedChild<Child>(window_.get(), name);
    }

    QTemporaryDir dir_;
    std::unique_ptr<store::SqliteHive> hive_;
    std::unique_ptr<store::SettingsStore> store_;
    std::unique_ptr<Settings> settings_;
    FakePrompt prompt_;
    Clock* windowClock_ = nullptr; // null: the system clock
    std::unique_ptr<TrayWindow> window_;
};

} // namespace lumarick::test
