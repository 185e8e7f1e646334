// The lists' current row is the user's choice: focus that reaches a list by the keyboard or by the
// toolkit (Tab, the window coming back to the front) must not make one of its rows current.

#include "ListTabsFixture.h"
#include "core/Prompt.h"
#include "lists/ClipTabNames.h"
#include "lists/PadTabNames.h"

#include <QToolButton>
#include <functional>

namespace lumarick::test {
namespace {

namespace pad = names::pad;

namespace clip = names::clip;

class ListFocusTest : public ListTabsFixture {
protected:
    void seedTodo(std::initializer_list<const char*> tasks)
    {
        int n = 0;
        for (const char* task : tasks) {
            const QString section = QStringLiteral("ToDoEntry%1").arg(n++);
            ASSERT_TRUE(shell.settings().writeSetting(section, section, QLatin1String(task)));
            ASSERT_TRUE(
                shell.settings().writeSetting(section, QStringLiteral("Check"), QStringLiteral("False")));
        }
    }

    // Presses Tab in whatever has the focus until the list has it.
    static void tabInto(EntryListView* list)
    {
        for (int n = 0; n < 8 && !list->hasFocus(); ++n)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(list->hasFocus());
    }

    // Another window in front and the main window back: the list gets the focus again from the toolkit.
    void otherWindowInFront()
    {
        QWidget front;
        ASSERT_TRUE(showActive(&front));
        front.hide();
        ASSERT_TRUE(showActive(&shell.main()));
    }
};

TEST_F(ListFocusTest, FocusArrivingWithoutTheUserMakesNoRowCurrentAndAnArrowKeyStillChoosesOne)
{
    const struct {
        const char* name;
        std::function<void()> arrange; // fills the list and leaves the focus before it, no row current
        std::function<EntryListView*()> list;
        std::function<void()> withoutRow; // what the tab shows and does with no row chosen
        std::function<void()> withRowZero;
    } cases[] = {
        {"Pad",
         [&] {
             seedPad({"second saved", "first saved"});
             start();
             tabs->setCurrentWidget(lists->padTab());
             QTest::mouseClick(button(pad::kClearButton), Qt::LeftButton); // Clear
             WAIT_TRUE(padTab().padTextBox()->hasFocus());
             QTest::keyClicks(padTab().padTextBox(), QStringLiteral("brand new entry"));
         },
         [&] { return padTab().list(); },
         [&] {
             EXPECT_EQ(padTab().addButton()->text(), QStringLiteral("Add"));
             EXPECT_FALSE(padTab().lengthLine()->isShown());
             QTest::mouseClick(button(pad::kAddButton), Qt::LeftButton);
             WAIT_TRUE(padTab().padTextBox()->hasFocus());
             EXPECT_EQ(rows(lists->pad()), QStringLiteral("brand new entry second saved first saved"));
             EXPECT_EQ(storedEntry("PermEntry", 1), QStringLiteral("second saved"));
         },
         [&] {
             EXPECT_EQ(padTab().addButton()->text(), QStringLiteral("Update"));
             EXPECT_EQ(padTab().padText(), QStringLiteral("brand new entry"));
             EXPECT_EQ(padTab().lengthLine()->caption(), QStringLiteral("L: 15"));
         }},
        {"Clip",
         [&] {
             seedClip({"abcdef", "older1"});
             seedPad({});
             start();
             tabs->setCurrentWidget(lists->clipTab());
             QTest::mouseClick(clipTab().currentEntryBox()->viewport(), Qt::LeftButton);
             WAIT_TRUE(clipTab().currentEntryBox()->hasFocus());
         },
         [&] { return clipTab().list(); },
         [&] {
             EXPECT_FALSE(clipTab().lengthLine()->isShown());
             QTest::mouseClick(button(clip::kAddToPadButton), Qt::LeftButton); // Add to Pad
             ASSERT_EQ(shell.prompt.calls.size(), 1);
             EXPECT_EQ(shell.prompt.calls[0].title, QStringLiteral("No Entries selected"));
             EXPECT_EQ(lists->pad().rows(), 0);
         },
         [&] {
             EXPECT_TRUE(clipTab().lengthLine()->isShown());
             EXPECT_EQ(clipTab().lengthLine()->caption(), QStringLiteral("L: 6"));
         }},
        {"ToDo",
         [&] {
             seedTodo({"task one", "task two"});
             start();
             tabs->setCurrentWidget(lists->todoTab());
             QTest::mouseClick(todoTab().taskTextBox()->viewport(), Qt::LeftButton);
             WAIT_TRUE(todoTab().taskTextBox()->hasFocus());
         },
         [&] { return todoTab().list(); },
         [&] {
             EXPECT_EQ(todoTab().addButton()->text(), QStringLiteral("Add Entry"));
             // Space ticks the current row's box.
             QTest::keyClick(todoTab().list(), Qt::Key_Space);
             EXPECT_FALSE(lists->todo().isChecked(0));
             EXPECT_FALSE(lists->todo().isChecked(1));
         },
         [&] {
             EXPECT_EQ(todoTab().addButton()->text(), QStringLiteral("Update Entry"));
             EXPECT_EQ(todoTab().taskText(), QStringLiteral("task one"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shell.prompt.calls.clear();
        c.arrange();
        EntryListView* list = c.list();
        ASSERT_EQ(list->currentRow(), -1);
        tabInto(list);
        EXPECT_EQ(list->currentRow(), -1) << "Tab";
        otherWindowInFront();
        ASSERT_TRUE(list->hasFocus());
        EXPECT_EQ(list->currentRow(), -1) << "the window back in front";
        c.withoutRow();

        tabInto(list);
        QTest::keyClick(list, Qt::Key_Down);
        EXPECT_EQ(list->currentRow(), 0);
        EXPECT_EQ(list->selectedRows(), QList<int>{0});
        c.withRowZero();
    }
}

} // namespace
} // namespace lumarick::test
