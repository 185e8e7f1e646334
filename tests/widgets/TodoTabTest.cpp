#include "ListTabsFixture.h"
#include "core/EntryText.h"
#include "core/Prompt.h"
#include "lists/TodoTabNames.h"

#include <QAccessible>
#include <QStyleOptionViewItem>
#include <QToolButton>

namespace lumarick::test {
namespace {

namespace todo = names::todo;

class TodoTabTest : public ListTabsFixture {
protected:
    // Tasks as an earlier run stored them; a "+" in front marks a task completed.
    void seedTodo(std::initializer_list<const char*> tasks)
    {
        int n = 0;
        for (const char* task : tasks) {
            const QString section = QStringLiteral("ToDoEntry%1").arg(n++);
            const bool checked = task[0] == '+';
            ASSERT_TRUE(
                shell.settings().writeSetting(section, section, QLatin1String(task + (checked ? 1 : 0))));
            ASSERT_TRUE(
                shell.settings().writeSetting(section, QStringLiteral("Check"),
                                              checked ? QStringLiteral("True") : QStringLiteral("False")));
        }
    }
    void startOnTodo()
    {
        start();
        tabs->setCurrentWidget(lists->todoTab());
    }
    // The list as "text" words, "+text" for a completed task.
    QString tasks() const
    {
        // A blank inside a task looks the same as the border between two tasks, so "first buy
        // milk" may be two rows. Where that matters, count the rows as well.
        QStringList texts;
        for (int i = 0; i < lists->todo().rows(); ++i)
            texts << (lists->todo().isChecked(i) ? QStringLiteral("+") : QString()) + lists->todo().text(i);
        return texts.join(QLatin1Char(' '));
    }
    QString storedTasks()
    {
        QStringList texts;
        for (int n = 0; n <= 24; ++n) {
            const QString text = storedEntry("ToDoEntry", n);
            if (text.isEmpty() || text == QLatin1String("<none>"))
                continue;
            const QString check = shell.settings().readSetting(QStringLiteral("ToDoEntry%1").arg(n),
                                                               QStringLiteral("Check"), QString());
            texts << (check == QLatin1String("True") ? QStringLiteral("+") : QString()) + text;
        }
        return texts.join(QLatin1Char(' '));
    }
    QAbstractButton* todoButton(const char* name)
    {
        return todoTab().findChild<QAbstractButton*>(QLatin1String(name));
    }
    QString caption() { return todoTab().addButton()->text(); }
    QString word() { return todoTab().lengthLine()->caption(); }
    EntryTextEdit* box() { return todoTab().taskTextBox(); }
    void focusBox()
    {
        box()->setFocus(Qt::MouseFocusReason);
        // A widget gets the focus once its window is active, and the window system may grant that
        // late, so the helper waits for it.
        ASSERT_TRUE(QTest::qWaitFor([this] { return box()->hasFocus(); }));
    }
    void type(const QString& text)
    {
        // The cursor may stand elsewhere after the text was set from code. At the end, the keys
        // add to the text, as "b" typed after "bb" gives "bbb".
        box()->moveCursor(QTextCursor::End);
        QTest::keyClicks(box(), text);
    }
    // A click on the check box in front of a row.
    void tick(int row)
    {
        EntryListView* view = todoTab().list();
        QStyleOptionViewItem option;
        // Asks the view's style where the check box is drawn, since that differs from style to
        // style. The option has to say that the item has a check indicator, or the style sets no
        // place aside for it. visualRect() gives viewport coordinates, so the click goes to the
        // viewport.
        option.initFrom(view);
        option.rect = view->visualRect(view->model()->index(row, 0));
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    }
};

TEST_F(TodoTabTest, ReturnAddsAtTheBottomAndKeepsTheFocusInTheBox)
{
    seedTodo({"first"});
    startOnTodo();
    EXPECT_EQ(caption(), QStringLiteral("Add Entry"));
    EXPECT_FALSE(todoTab().addButton()->isEnabled());
    EXPECT_FALSE(todoTab().lengthLine()->isShown());
    EXPECT_EQ(todoTab().lengthLine()->tooltip(), QStringLiteral("Length of ClipBoard Entry"));

    focusBox();
    type(QStringLiteral("buy milk"));
    EXPECT_TRUE(todoTab().addButton()->isEnabled());
    EXPECT_EQ(word(), QStringLiteral("L: 8"));
    EXPECT_TRUE(todoTab().lengthLine()->isShown());
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(tasks(), QStringLiteral("first buy milk")) << "no line break in the task";
    EXPECT_EQ(todoTab().taskText(), QString());
    EXPECT_FALSE(todoTab().addButton()->isEnabled());
    // Runs what the add may have queued, so that a focus change arriving late would be caught by
    // the next check.
    QApplication::processEvents();
    EXPECT_TRUE(box()->hasFocus());
    EXPECT_EQ(word(), QStringLiteral("Added"));
    EXPECT_EQ(storedTasks(), QStringLiteral("first buy milk"));

    // Return in an empty box adds nothing; Ctrl+Return gives a task a second line.
    QTest::keyClick(box(), Qt::Key_Enter);
    // The keypad's Enter has a key code of its own and is tried here in place of Return. Two rows
    // also show that "first buy milk" above was two tasks.
    EXPECT_EQ(lists->todo().rows(), 2);
    type(QStringLiteral("call"));
    QTest::keyClick(box(), Qt::Key_Return, Qt::ControlModifier);
    type(QStringLiteral("Bob"));
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(lists->todo().text(2), QStringLiteral("call\nBob"));
    EXPECT_EQ(todoTab().lengthLine()->tooltip(),
              QStringLiteral("Length of ToDo-List Text (Added). ToDo-List Entries: 3/25."));
    EXPECT_TRUE(shell.prompt.calls.isEmpty());
}

TEST_F(TodoTabTest, AnEqualTextMovesToTheBottomUnmarked)
{
    seedTodo({"a", "+b", "c"});
    startOnTodo();
    EXPECT_EQ(tasks(), QStringLiteral("a +b c"));
    // The old equal entry is taken out and the new one goes to the end, so "a +b c" becomes "a c
    // b". The mark belonged to the old entry and goes with it.
    todoTab().setTaskText(QStringLiteral("b"));
    todoTab().onAddClicked();
    EXPECT_EQ(tasks(), QStringLiteral("a c b"));
    EXPECT_EQ(storedTasks(), QStringLiteral("a c b"));
    todoTab().setTaskText(QStringLiteral("A"));
    todoTab().onAddClicked();
    EXPECT_EQ(tasks(), QStringLiteral("a c b A")) << "the match is case-sensitive";
    EXPECT_TRUE(shell.prompt.calls.isEmpty());
}

TEST_F(TodoTabTest, AFullListAsksBeforeTheOldestTaskGoes)
{
    // The maximum is two, yet three seeded tasks come in whole: the limit is applied when a task
    // is added, not when the list is loaded.
    setting(store::keys::todoListMaximum, QStringLiteral("2"));
    seedTodo({"a", "b", "c"});
    startOnTodo();
    todoTab().setTaskText(QStringLiteral("d"));
    shell.prompt.answers = {Prompt::Answer::No};
    todoTab().onAddClicked();
    ASSERT_EQ(shell.prompt.calls.size(), 1);
    EXPECT_EQ(shell.prompt.calls[0].title, QStringLiteral("Too many Todo-Entries"));
    EXPECT_EQ(
        shell.prompt.calls[0].text,
        QStringLiteral("Sorry, but you have reached the maximum number of ToDo-List Entries. You have to "
                       "delete some Entries or increase the maximum number of Entries before you proceed. "
                       "Would you like to delete the oldest Entry now?"));
    EXPECT_EQ(shell.prompt.calls[0].icon, Prompt::Icon::Information);
    EXPECT_EQ(shell.prompt.calls[0].buttons, Prompt::Buttons::YesNo);
    EXPECT_EQ(tasks(), QStringLiteral("a b c"));
    EXPECT_EQ(todoTab().taskText(), QStringLiteral("d")) << "No keeps the text to add it later";
    EXPECT_EQ(word(), QStringLiteral("L: 1"));

    shell.prompt.answers = {Prompt::Answer::Yes};
    todoTab().onAddClicked();
    // One Yes takes out one task, the oldest at the top. The list stays at three, still above the
    // maximum of two, and no second question follows.
    EXPECT_EQ(tasks(), QStringLiteral("b c d"));
    EXPECT_EQ(word(), QStringLiteral("Added"));
    EXPECT_EQ(storedTasks(), QStringLiteral("b c d"));

    // An update takes its entry out first, so a full list never asks for it.
    click(todoTab().list(), 0);
    todoTab().setTaskText(QStringLiteral("b2"));
    todoTab().onAddClicked();
    EXPECT_EQ(shell.prompt.calls.size(), 2);
    EXPECT_EQ(tasks(), QStringLiteral("b2 c d"));
}

TEST_F(TodoTabTest, UpdateReplacesTheSelectedTaskInPlaceUnmarked)
{
    seedTodo({"a", "+bb", "c", "d"});
    startOnTodo();
    click(todoTab().list(), 1);
    EXPECT_EQ(todoTab().taskText(), QStringLiteral("bb"));
    EXPECT_EQ(caption(), QStringLiteral("Update Entry"));
    EXPECT_EQ(word(), QStringLiteral("L: 2"));
    EXPECT_TRUE(todoTab().lengthLine()->isShown());

    focusBox();
    // Going from the list to the box must not end the update, or Return would add a new task and
    // leave "bb" standing.
    EXPECT_EQ(caption(), QStringLiteral("Update Entry"));
    type(QStringLiteral("b"));
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(tasks(), QStringLiteral("a bbb c d"));
    EXPECT_EQ(word(), QStringLiteral("Updated"));
    EXPECT_EQ(caption(), QStringLiteral("Add Entry"));
    EXPECT_TRUE(todoTab().list()->selectedRows().isEmpty());
    EXPECT_EQ(storedTasks(), QStringLiteral("a bbb c d"));

    // An update to the text of another task leaves one task with that text, at the edited place,
    // or at the end when the edited task was the last one.
    click(todoTab().list(), 0);
    todoTab().setTaskText(QStringLiteral("c"));
    // The list is a, bbb, c, d with "a" selected. Both "a" and the older "c" go, and the new "c"
    // takes the place of "a" at the top.
    todoTab().onAddClicked();
    EXPECT_EQ(tasks(), QStringLiteral("c bbb d"));
    click(todoTab().list(), 2);
    todoTab().setTaskText(QStringLiteral("bbb"));
    // Here "d" in row 2 is the edited one. Without it and the older "bbb" just "c" is left, so row
    // 2 is past the end and the text is put last.
    todoTab().onAddClicked();
    EXPECT_EQ(tasks(), QStringLiteral("c bbb"));
}

TEST_F(TodoTabTest, DeleteRemovesTheSelectedTaskOrAfterTheQuestionAll)
{
    seedTodo({"a", "b", "c"});
    startOnTodo();
    click(todoTab().list(), 1);
    QTest::mouseClick(todoButton(todo::kDeleteButton), Qt::LeftButton);
    EXPECT_EQ(tasks(), QStringLiteral("a c"));
    EXPECT_EQ(todoTab().taskText(), QString());
    EXPECT_EQ(word(), QStringLiteral("Deleted"));
    EXPECT_TRUE(todoTab().lengthLine()->isShown());
    EXPECT_EQ(caption(), QStringLiteral("Add Entry"));
    EXPECT_EQ(storedTasks(), QStringLiteral("a c"));
    EXPECT_TRUE(shell.prompt.calls.isEmpty());

    // The status word still reads "Deleted" from the step before. It is set to something else by
    // hand, or a No that wrote "Deleted" all the same would go unnoticed.
    todoTab().lengthLine()->setCaption(QStringLiteral("L: 0"));
    shell.prompt.answers = {Prompt::Answer::No};
    todoTab().onDeleteClicked();
    ASSERT_EQ(shell.prompt.calls.size(), 1);
    EXPECT_EQ(shell.prompt.calls[0].title, QStringLiteral("No Entries selected"));
    EXPECT_EQ(
        shell.prompt.calls[0].text,
        QStringLiteral("You haven't selected any Entries to delete. Do you want to delete ALL Entries?"));
    EXPECT_EQ(tasks(), QStringLiteral("a c"));
    EXPECT_EQ(word(), QStringLiteral("L: 0")) << "No changes nothing";

    todoTab().setTaskText(QStringLiteral("half typed"));
    shell.prompt.answers = {Prompt::Answer::Yes};
    todoTab().onDeleteClicked();
    EXPECT_EQ(lists->todo().rows(), 0);
    EXPECT_EQ(todoTab().taskText(), QString());
    EXPECT_EQ(word(), QStringLiteral("Deleted"));
    EXPECT_EQ(storedTasks(), QString());
    EXPECT_EQ(storedEntry("ToDoEntry", 0), QStringLiteral("<none>"));
}

TEST_F(TodoTabTest, AnAccessibilityPressReturnsBeforeTheQuestionIsAnswered)
{
    seedTodo({"a"});
    startOnTodo();
    // Presses the button through Qt's accessibility interface, as a screen reader does. The
    // question must not open inside doAction(), because a modal one would hold the caller there
    // until somebody answers.
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(todoButton(todo::kDeleteButton));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->actionInterface(), nullptr);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Delete Entry"));
    ASSERT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    shell.prompt.answers = {Prompt::Answer::No};
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(shell.prompt.calls.isEmpty()) << "the screen reader's call came back first";
    // The question comes once the event loop runs, so the count is waited for and not checked at
    // once.
    WAIT_EQ(shell.prompt.calls.size(), 1);
    EXPECT_EQ(shell.prompt.calls[0].title, QStringLiteral("No Entries selected"));
    EXPECT_EQ(tasks(), QStringLiteral("a"));
}

TEST_F(TodoTabTest, RefreshSweepsOutTheCompletedTasks)
{
    seedTodo({"+t0", "t1", "t2", "+t3", "t4"});
    startOnTodo();
    // Marks set with the mouse and the keyboard reach the store only with the next save. Ticking
    // a box leaves the selection and the box as they were.
    tick(2);
    EXPECT_EQ(tasks(), QStringLiteral("+t0 t1 +t2 +t3 t4"));
    EXPECT_EQ(todoTab().taskText(), QString());
    EXPECT_EQ(storedTasks(), QStringLiteral("+t0 t1 t2 +t3 t4"));
    click(todoTab().list(), 3);
    // Space flips the mark of the selected row. t3 came in completed, so the first press takes its
    // mark off and the second sets it again, which leaves t0, t2 and t3 for Refresh to sweep out.
    QTest::keyClick(todoTab().list(), Qt::Key_Space);
    EXPECT_EQ(tasks(), QStringLiteral("+t0 t1 +t2 t3 t4"));
    QTest::keyClick(todoTab().list(), Qt::Key_Space);
    EXPECT_EQ(todoTab().taskText(), QStringLiteral("t3"));

    QTest::mouseClick(todoButton(todo::kRefreshButton), Qt::LeftButton);
    EXPECT_EQ(tasks(), QStringLiteral("t1 t4"));
    EXPECT_EQ(word(), QStringLiteral("Refreshed"));
    EXPECT_EQ(todoTab().taskText(), QString());
    EXPECT_TRUE(todoTab().list()->selectedRows().isEmpty());
    EXPECT_EQ(storedTasks(), QStringLiteral("t1 t4"));
    // Slot 2 held t2 before the sweep. The save has to free slots that are no longer needed, or a
    // swept task would be back at the next start.
    EXPECT_EQ(storedEntry("ToDoEntry", 2), QStringLiteral("<none>"));

    // Nothing marked: the list stays and is stored all the same.
    lists->todo().setText(0, QStringLiteral("renamed"));
    // The text was changed in the list directly, past the tab's own save, so it reaches the store
    // just because Refresh saves even with nothing to sweep out.
    todoTab().refreshToDoList();
    EXPECT_EQ(storedTasks(), QStringLiteral("renamed t4"));
}

TEST_F(TodoTabTest, ClearTextEmptiesTheBoxAndKeepsItsWordThroughTheFocusMove)
{
    seedTodo({"a"});
    startOnTodo();
    click(todoTab().list(), 0);
    QTest::mouseClick(todoButton(todo::kClearTextButton), Qt::LeftButton);
    EXPECT_EQ(todoTab().taskText(), QString());
    EXPECT_EQ(caption(), QStringLiteral("Add Entry"));
    EXPECT_TRUE(todoTab().list()->selectedRows().isEmpty());
    // The focus may reach the box after the click has returned. The word is therefore checked
    // after that move: it must still read "Cleared" and not the length of the empty box, and the
    // hold must have been let go by then.
    WAIT_TRUE(box()->hasFocus());
    EXPECT_EQ(word(), QStringLiteral("Cleared"));
    EXPECT_FALSE(lists->statusHold);
    EXPECT_TRUE(todoTab().lengthLine()->isShown());

    // Leaving the box, Delete Entry or Refresh hides the status line; the list's own focus shows it
    // again for its selection only.
    todoButton(todo::kRefreshButton)->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(todoTab().lengthLine()->isShown());
    todoTab().list()->setFocus(Qt::MouseFocusReason);
    // Nothing is selected at this point, so the focus on the list does not bring the line back.
    EXPECT_FALSE(todoTab().lengthLine()->isShown());
    EXPECT_EQ(todoTab().taskText(), QString());
}

TEST_F(TodoTabTest, TextDroppedOnTheListBecomesATask)
{
    seedTodo({"a", "b"});
    startOnTodo();
    // With a row selected, the Add button would replace that task. A drop has to add all the same
    // and leave "a" where it is.
    click(todoTab().list(), 0);
    drop(todoTab().list()->viewport(), QStringLiteral("dropped"));
    EXPECT_EQ(tasks(), QStringLiteral("a b dropped")) << "always an add, whatever was selected";
    EXPECT_EQ(word(), QStringLiteral("Added"));
    EXPECT_EQ(storedTasks(), QStringLiteral("a b dropped"));
    drop(todoTab().list()->viewport(), QStringLiteral("a"));
    // The rule for equal texts holds for drops too: the old "a" leaves the top, the new one comes
    // in at the end, and the list stays at three tasks.
    EXPECT_EQ(tasks(), QStringLiteral("b dropped a"));

    drop(todoTab().list()->viewport(), QString());
    EXPECT_EQ(tasks(), QStringLiteral("b dropped a"));
    EXPECT_EQ(word(), QStringLiteral("Cleared"));

    drop(todoTab().list()->viewport(), QString(1500, QLatin1Char('x')));
    // The fourth row takes 1000 of the 1500 characters, the same limit that the text box sets for
    // the user.
    EXPECT_EQ(lists->todo().text(3), QString(1000, QLatin1Char('x')));
}

TEST_F(TodoTabTest, TheBoxTakesAThousandCharactersFromTheUser)
{
    // Written past seedTodo(), which takes C strings, into slot 1 behind the "x" in slot 0. At
    // 1200 characters it is longer than the box lets a user type, and it has to be stored before
    // the start.
    QString stored = QString(1200, QLatin1Char('s'));
    seedTodo({"x"});
    ASSERT_TRUE(
        shell.settings().writeSetting(QStringLiteral("ToDoEntry1"), QStringLiteral("ToDoEntry1"), stored));
    startOnTodo();

    focusBox();
    // U+1F600 counts as one character; what does not fit of a paste is left out, a key refused.
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");
    todoTab().setTaskText(QString(998, QLatin1Char('a')));
    box()->moveCursor(QTextCursor::End);
    box()->insertPlainText(face + QStringLiteral("bc"));
    // 998 characters leave room for two, so the face and "b" fit and "c" is left out. The result
    // has 1001 UTF-16 units but counts as 1000 characters, which is what the status word shows.
    const QString full = QString(998, QLatin1Char('a')) + face + QStringLiteral("b");
    EXPECT_EQ(todoTab().taskText(), full);
    EXPECT_EQ(word(), QStringLiteral("L: 1000"));
    type(QStringLiteral("z"));
    EXPECT_EQ(todoTab().taskText(), full);

    QGuiApplication::clipboard()->setText(QStringLiteral("0123456789"));
    todoTab().setTaskText(QString(995, QLatin1Char('a')));
    // Pasting at the front shows which part is cut: 995 characters leave room for five, so "01234"
    // goes in and the text already there keeps its end.
    box()->moveCursor(QTextCursor::Start);
    box()->paste();
    EXPECT_EQ(todoTab().taskText(), QStringLiteral("01234") + QString(995, QLatin1Char('a')));

    todoTab().setTaskText(QString());
    drop(box()->viewport(), QString(1500, QLatin1Char('d')));
    EXPECT_EQ(todoTab().taskText(), QString(1000, QLatin1Char('d')));

    // A stored task longer than that is shown whole, so that an update never cuts it.
    click(todoTab().list(), 1);
    EXPECT_EQ(todoTab().taskText(), stored);
    focusBox();
    type(QStringLiteral("!"));
    EXPECT_EQ(todoTab().taskText(), stored) << "typing is refused";
    // Deleting must work above the limit, or a task of 1200 characters could not be shortened by
    // hand.
    QTest::keyClick(box(), Qt::Key_Backspace);
    EXPECT_EQ(todoTab().taskText().size(), 1199);
}

TEST_F(TodoTabTest, ControlsAreNamedReachableInOrderAndNotCutOff)
{
    seedTodo({"a"});
    startOnTodo();
    EXPECT_EQ(box()->accessibleName(), QStringLiteral("ToDo text"));
    EXPECT_EQ(todoTab().list()->accessibleName(), QStringLiteral("ToDo-List"));
    EXPECT_EQ(todoTab().list()->selectionMode(), QAbstractItemView::SingleSelection);
    // Add Entry is disabled while the box is empty, and Tab passes over a disabled button, so the
    // walk below needs some text.
    todoTab().setTaskText(QStringLiteral("enables Add"));
    const struct {
        const char* name;
        const char* caption;
        const char* tooltip;
    } buttons[] = {
        {todo::kClearTextButton, "Clear Text", "Clear the text above (New Entry)"},
        {todo::kAddButton, "Add Entry", "Add the text above to the ToDo-List"},
        {todo::kDeleteButton, "Delete Entry", "Delete the current ToDo-List Entry"},
        {todo::kRefreshButton, "Refresh", "Delete all Entries marked \"completed\""},
    };
    // The order of the table is the expected Tab order: the walk starts in the box, takes the four
    // buttons one by one and ends at the list.
    QWidget* previous = box();
    for (const auto& b : buttons) {
        QAbstractButton* control = todoButton(b.name);
        ASSERT_NE(control, nullptr) << b.name;
        EXPECT_EQ(control->text(), QLatin1String(b.caption));
        EXPECT_EQ(control->toolTip(), QLatin1String(b.tooltip));
        EXPECT_EQ(nextTabStop(previous), control) << b.name;
        previous = control;
    }
    EXPECT_EQ(nextTabStop(previous), todoTab().list());
    for (const char* name :
         {todo::kSeparator, todo::kLengthLeftLine, todo::kLengthRightLine, todo::kLengthLabel})
        EXPECT_NE(todoTab().findChild<QWidget*>(QLatin1String(name)), nullptr) << name;
    // Long texts make the tightest layout: "Update Entry" in place of "Add Entry", and
    // "Refreshed", the longest status word in these tests. The line has to be shown, or its label
    // would not be measured as the user sees it.
    todoTab().addButton()->setText(QStringLiteral("Update Entry"));
    todoTab().lengthLine()->setCaption(QStringLiteral("Refreshed"));
    todoTab().lengthLine()->showLine();
    // Qt recalculates layouts when posted events run, so the sizes are not up to date before this.
    QApplication::processEvents();
    expectNothingCutOff(&shell.main());
}

} // namespace
} // namespace lumarick::test
