/*
 * Builds the three list tabs on a TestShell and gives tests helpers to prepare stored entries,
 * send input and read back the results. A test seeds the store first and then calls start(), which
 * loads the lists and sets the clipboard watcher running. Afterwards it acts through the views and
 * compares the lists, the store and the clipboard. The watcher and the tabs have to go before the
 * lists, which in turn use the clipboard and the shell.
 */
#pragma once

#include "TestShell.h"
#include "lists/ClipTab.h"
#include "lists/EntryListView.h"
#include "lists/EntryTextEdit.h"
#include "lists/LengthLine.h"
#include "lists/Lists.h"
#include "lists/PadTab.h"
#include "lists/TodoTab.h"
#include "platform/QtClipboard.h"
#include "store/SettingKeys.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lumarick::test {

// The Clip, Pad and ToDo tabs in a main window over a real store, with the in-process clipboard of the
// offscreen platform and scripted message boxes.
class ListTabsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(shell.usable());
        // The clipboard belongs to the application and outlives a single test; text left by an
        // earlier one could otherwise be recorded by this test's watcher.
        QGuiApplication::clipboard()->clear();
        clipboard = std::make_unique<QtClipboard>();
        lists = std::make_unique<Lists>(shell.settings(), shell.prompt, shell.windows, *clipboard);
        tabs = new QTabWidget(&shell.main());
        tabs->setUsesScrollButtons(false);
        // The pages must exist before they are added. Adding them makes the tab widget their
        // parent, so deleting it in TearDown() deletes them too.
        lists->createPages(tabs);
        tabs->addTab(lists->clipTab(), QStringLiteral("Clip"));
        tabs->addTab(lists->padTab(), QStringLiteral("Pad"));
        tabs->addTab(lists->todoTab(), QStringLiteral("ToDo"));
        auto* layout = new QVBoxLayout(&shell.main());
        layout->addWidget(tabs);
    }

    void TearDown() override
    {
        // Stopped first, so that no tick reaches the lists while their pages are being taken down.
        lists->watcher().stop();
        shell.main().hide();
        // The tabs refer to the lists: they go first.
        delete tabs;
        tabs = nullptr;
    }

    // Loads what the store holds, shows the window and starts the watcher, as the start-up does.
    void start()
    {
        // Emptying the lists first lets a test seed again and call start() repeatedly without rows
        // from the previous round. The watcher starts after loading, so a clipboard text it
        // records meets the complete list.
        lists->clip().removeAll();
        lists->pad().removeAll();
        lists->todo().removeAll();
        lists->loadLists();
        lists->showLoadedEntries();
        lists->startWatcher();
        ASSERT_TRUE(showActive(&shell.main()));
    }

    // Stored lists as an earlier run left them; start() loads them.
    void seedClip(std::initializer_list<const char*> texts) { seed("ClipEntry", texts); }
    void seedPad(std::initializer_list<const char*> texts) { seed("PermEntry", texts); }
    // Writes the texts to entries 0, 1 and so on, then blanks the rest up to 24 so that nothing
    // from an earlier seeding survives. Two texts for "PermEntry" fill PermEntry0 and PermEntry1
    // and empty PermEntry2 to PermEntry24; an empty list blanks all 25.
    void seed(const char* prefix, std::initializer_list<const char*> texts)
    {
        int n = 0;
        for (const char* text : texts) {
            const QString section = QLatin1String(prefix) + QString::number(n++);
            ASSERT_TRUE(shell.settings().writeSetting(section, section, QLatin1String(text)));
        }
        for (; n <= 24; ++n) {
            const QString section = QLatin1String(prefix) + QString::number(n);
            ASSERT_TRUE(shell.settings().writeSetting(section, section, QString()));
        }
    }
    void setting(const store::SettingKey& key, const QString& value)
    {
        ASSERT_TRUE(shell.settings().writeSetting(key, value));
    }

    // Puts the list on one line for comparison, with "_" for an empty slot: "a", "" and "b" give
    // "a _ b". Spaces inside a text are not marked.
    static QString rows(const EntryList& list)
    {
        QStringList texts;
        for (int i = 0; i < list.rows(); ++i)
            texts << (list.slot(i).isEmpty() ? QStringLiteral("_") : list.slot(i));
        return texts.join(QLatin1Char(' '));
    }
    QString storedEntry(const char* prefix, int n)
    {
        const QString section = QLatin1String(prefix) + QString::number(n);
        return shell.settings().readSetting(section, section, QStringLiteral("<none>"));
    }
    static QString clipboardText() { return QGuiApplication::clipboard()->text(); }

    // Selects exactly these rows, the last one current, as clicks with Ctrl would.
    static void select(EntryListView* view, std::initializer_list<int> rowsToSelect)
    {
        // Starts from nothing, because the Select flag below adds to the selection without
        // clearing it. Rows {0, 2} end up both selected, with row 2 current.
        view->clearSelectionAndCurrent();
        for (int row : rowsToSelect)
            view->selectionModel()->setCurrentIndex(view->model()->index(row, 0),
                                                    QItemSelectionModel::Select);
    }
    // In viewport coordinates, which is why clicks are sent to the viewport. The row has to be
    // scrolled into view for them to hit it.
    static QPoint rowCentre(EntryListView* view, int row)
    {
        return view->visualRect(view->model()->index(row, 0)).center();
    }
    static void click(EntryListView* view, int row)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(view, row));
    }
    static void doubleClick(EntryListView* view, int row)
    {
        // A double-click by hand begins with an ordinary click, so the view gets to handle that
        // one first.
        click(view, row);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(view, row));
    }
    // A drop from another program, delivered the way the window system delivers it.
    static void drop(QWidget* target, const QString& text)
    {
        // May live on the stack, since sendEvent() returns only after the event has been handled.
        QMimeData data;
        data.setText(text);
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent dropEvent(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropEvent);
    }

    // The control that Tab moves the focus to from w.
    static QWidget* nextTabStop(QWidget* w)
    {
        // The focus chain is a ring, so the walk ends on returning to w, giving null if no other
        // widget qualifies. Hidden, disabled and click-only widgets are passed over.
        for (QWidget* next = w->nextInFocusChain(); next != w; next = next->nextInFocusChain()) {
            if ((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(w->window()) && next->isEnabled())
                return next;
        }
        return nullptr;
    }

    ClipTab& clipTab() { return *lists->clipTab(); }
    PadTab& padTab() { return *lists->padTab(); }
    TodoTab& todoTab() { return *lists->todoTab(); }
    QPushButton* button(const char* name)
    {
        return shell.main().findChild<QPushButton*>(QLatin1String(name));
    }
    QLabel* label(const char* name) { return shell.main().findChild<QLabel*>(QLatin1String(name)); }

    // Members are destroyed in reverse order: lists, then clipboard, then shell. Since lists was
    // given references to the other two, it must stay declared after them.
    TestShell shell;
    std::unique_ptr<QtClipboard> clipboard;
    std::unique_ptr<Lists> lists;
    QTabWidget* tabs = nullptr;
};

} // namespace lumarick::test
