#include "lists/TodoTab.h"

#include "core/EntryText.h"
#include "lists/EntryListView.h"
#include "lists/EntryTextEdit.h"
#include "lists/LengthLine.h"
#include "lists/Lists.h"
#include "lists/TodoList.h"
#include "lists/TodoTabNames.h"
#include "store/SettingKeys.h"
#include "widgets/TabControls.h"
#include "widgets/UserFocus.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace lumarick {

namespace {

const QString kAdd = QStringLiteral("Add Entry");
// Also serves as state: onAddClicked compares the button's text with it to tell an update from an
// addition.
const QString kUpdate = QStringLiteral("Update Entry");

} // namespace

TodoTab::TodoTab(Lists& lists, QWidget* parent) : ListTab(lists, parent)
{
    buildControls();
    connectHandlers();
}

void TodoTab::buildButtons()
{
    clearButton_ =
        makePictureButton(names::todo::kClearTextButton, QStringLiteral("Clear Text"),
                          QStringLiteral("Clear the text above (New Entry)"), Artwork::Tool::Clear, this);
    addButton_ =
        makePictureButton(names::todo::kAddButton, kAdd,
                          QStringLiteral("Add the text above to the ToDo-List"), Artwork::Tool::Add, this);
    deleteButton_ =
        makePictureButton(names::todo::kDeleteButton, QStringLiteral("Delete Entry"),
                          QStringLiteral("Delete the current ToDo-List Entry"), Artwork::Tool::Delete, this);
    refreshButton_ = makePictureButton(names::todo::kRefreshButton, QStringLiteral("Refresh"),
                                       QStringLiteral("Delete all Entries marked \"completed\""),
                                       Artwork::Tool::Sweep, this);
    addButton_->setEnabled(false);
    for (QToolButton* b : {clearButton_, addButton_, deleteButton_, refreshButton_})
        b->setIconSize(QSize(16, 16));
    captionPadding_ = clearButton_->sizeHint().width() -
                      clearButton_->fontMetrics().horizontalAdvance(clearButton_->text());
}

void TodoTab::buildControls()
{
    taskText_ = makeTextBox(EntryTextEdit::Drops::InsertedByTheBox, names::todo::kTaskBox,
                            QStringLiteral("ToDo text"));
    taskText_->setMaxCharacters(kMaxTaskLength);
    buildButtons();

    QFrame* line = makeSeparatorLine(names::todo::kSeparator, this);
    lengthLine_ = new LengthLine(
        names::todo::kLengthLabel, names::todo::kLengthLeftLine, names::todo::kLengthRightLine,
        [this](const QString& caption) {
            return QStringLiteral("Length of ToDo-List Text (%1). ToDo-List Entries: %2/%3.")
                .arg(caption, QString::number(lists_.todo().rows()),
                     QString::number(lists_.storage().maximum(store::keys::todoListMaximum) + 1));
        },
        QStringLiteral("Length of ClipBoard Entry"), this);

    todoList_ = makeList(names::todo::kList, QStringLiteral("ToDo-List"), &lists_.todo());
    todoList_->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (QToolButton* b : {clearButton_, addButton_, deleteButton_, refreshButton_})
        buttons->addWidget(b);
    buttonRow_ = buttons;

    QHBoxLayout* separator = makeSeparatorRow(line);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(4);
    layout->addWidget(taskText_, 2);
    layout->addLayout(buttons);
    layout->addLayout(separator);
    layout->addWidget(todoList_, 5);

    setTabOrder(taskText_, clearButton_);
    setTabOrder(clearButton_, addButton_);
    setTabOrder(addButton_, deleteButton_);
    setTabOrder(deleteButton_, refreshButton_);
    setTabOrder(refreshButton_, todoList_);
}

void TodoTab::connectHandlers()
{
    connect(addButton_, &QToolButton::clicked, this, &TodoTab::onAddClicked);
    connect(deleteButton_, &QToolButton::clicked, this, &TodoTab::onDeleteClicked);
    connect(clearButton_, &QToolButton::clicked, this, &TodoTab::onClearClicked);
    connect(refreshButton_, &QToolButton::clicked, this, &TodoTab::refreshToDoList);
    hideLineOnFocusOut({deleteButton_, refreshButton_});

    taskText_->installEventFilter(this);
    connectCommonHandlers(taskText_, todoList_);
}

void TodoTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitButtonRow();
}

void TodoTab::fitButtonRow()
{
    const QMargins margins = layout()->contentsMargins();
    // Four buttons leave three gaps. At a width of 300 with side margins of 4 and a spacing of 2,
    // the captions get 300 - 8 - 6 = 286 pixels.
    const int room = width() - margins.left() - margins.right() - 3 * buttonRow_->spacing();
    // "Add Entry" is measured as "Update Entry", so the row keeps its place when it switches.
    const QString captions[] = {clearButton_->text(), kUpdate, deleteButton_->text(), refreshButton_->text()};
    auto needed = [&](const QFont& font) {
        const QFontMetrics metrics(font);
        int sum = 0;
        for (const QString& caption : captions)
            sum += metrics.horizontalAdvance(caption) + captionPadding_;
        return sum;
    };
    // Starts from the tab's own font, not from the buttons' current one, so that the captions grow
    // back when the tab gets wider.
    QFont font = this->font();
    // Goes down in half points and stops at 6 even if the row is still too wide: from 9 points
    // that is six steps at most. A font sized in pixels reports -1 here and stays as it is.
    while (needed(font) > room && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    for (QToolButton* b : {clearButton_, addButton_, deleteButton_, refreshButton_}) {
        if (b->font() != font)
            b->setFont(font);
    }
    // Reserves the width of the longer caption, so that switching to "Add Entry" does not shift
    // the buttons beside it.
    addButton_->setMinimumWidth(QFontMetrics(font).horizontalAdvance(kUpdate) + captionPadding_);
}

bool TodoTab::handleReturn(QKeyEvent* key)
{
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // Return adds the task; Ctrl+Return is the way to a second line.
    if (key->modifiers() & Qt::ControlModifier)
        taskText_->textCursor().insertText(QStringLiteral("\n"));
    else
        onAddClicked();
    return true;
}

bool TodoTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != taskText_)
        return ListTab::eventFilter(watched, event);
    // Returning true keeps the key from the box, which would otherwise insert a line break of its
    // own.
    if (event->type() == QEvent::KeyPress && handleReturn(static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

QString TodoTab::rowText(int row) const
{
    return lists_.todo().text(row);
}

void TodoTab::setTaskText(const QString& text)
{
    taskText_->setText(text);
}

QString TodoTab::taskText() const
{
    return taskText_->text();
}

int TodoTab::selectedRow() const
{
    const QList<int> selected = todoList_->selectedRows();
    return selected.isEmpty() ? -1 : selected.first();
}

void TodoTab::setAddCaption(bool update)
{
    addButton_->setText(update ? kUpdate : kAdd);
}

void TodoTab::captionBySelection()
{
    setAddCaption(selectedRow() >= 0);
}

bool TodoTab::placeTask(const QString& text, int edited)
{
    QScopedValueRollback rearranging(rearranging_, true);
    TodoList& todo = lists_.todo();
    const int maximum = lists_.storage().maximum(store::keys::todoListMaximum);
    const bool updating = edited >= 0;
    const QString editedText = todo.text(edited);
    const bool editedChecked = todo.isChecked(edited);
    if (updating)
        todo.removeTask(edited);
    // The edited entry goes back to its place; when an equal entry below it went too, that
    // place may lie past the end, and the end it is.
    auto place = [&] {
        if (updating)
            todo.insertTask(std::min(edited, todo.rows()), text);
        else
            todo.appendTask(text);
    };
    const int found = todo.findLast(text);
    if (found >= 0) {
        todo.removeTask(found);
        place();
    } else if (maximum >= todo.rows()) {
        place();
    } else if (askDropOldest("ToDo-List", QStringLiteral("Too many Todo-Entries"))) {
        todo.removeTask(0);
        todo.appendTask(text);
    } else {
        // No keeps everything as it was, the entry being edited included.
        if (updating) {
            todo.insertTask(edited, editedText, editedChecked);
            todoList_->selectOnly(edited);
        }
        return false;
    }
    return true;
}

void TodoTab::onAddClicked()
{
    const QString text = taskText();
    if (text.isEmpty())
        return;
    // Must be read before the selection and caption are reset below.
    const int edited = addButton_->text() == kUpdate ? selectedRow() : -1;
    if (placeTask(text, edited)) {
        clearListSelection();
        setTaskText(QString());
        setAddCaption(false);
        lists_.statusHold = true;
        UserFocus::moveLater(taskText_);
        showStatus(edited >= 0 ? QStringLiteral("Updated") : QStringLiteral("Added"));
    }
    // Also reached after a refusal, when the box keeps its text.
    lists_.storage().saveTodoList();
}

void TodoTab::onDeleteClicked()
{
    TodoList& todo = lists_.todo();
    const int row = selectedRow();
    // Without a selected row the button means the whole list, which is why it asks first.
    if (row < 0) {
        if (!askDeleteAll())
            return;
        {
            QScopedValueRollback rearranging(rearranging_, true);
            todo.removeAll();
        }
        setTaskText(QString());
    } else {
        {
            // Removing the selected row can make the view select a neighbour, whose text would
            // then be loaded into the box. The guard ends with this block, before the tab is
            // reset.
            QScopedValueRollback rearranging(rearranging_, true);
            todo.removeTask(row);
        }
        setTaskText(QString());
        clearListSelection();
    }
    setAddCaption(false);
    showStatus(QStringLiteral("Deleted"));
    lists_.storage().saveTodoList();
}

// Resets the tab only; the tasks and their stored copy stay untouched.
void TodoTab::onClearClicked()
{
    setTaskText(QString());
    lists_.statusHold = true;
    UserFocus::moveLater(taskText_);
    clearListSelection();
    showStatus(QStringLiteral("Cleared"));
    setAddCaption(false);
}

void TodoTab::refreshToDoList()
{
    {
        QScopedValueRollback rearranging(rearranging_, true);
        lists_.todo().removeCompleted();
    }
    clearListSelection();
    setTaskText(QString());
    setAddCaption(false);
    showStatus(QStringLiteral("Refreshed"));
    lists_.storage().saveTodoList();
}

void TodoTab::onTextDropped(const QString& text)
{
    onClearClicked();
    // A drop gets what typing could give the box, no more.
    QString task = text;
    cutToCharacters(task, kMaxTaskLength);
    if (!task.isEmpty())
        setTaskText(task);
    onAddClicked();
}

void TodoTab::onTextChanged()
{
    const QString text = taskText();
    addButton_->setEnabled(!text.isEmpty());
    showLengthOf(text);
    captionBySelection();
}

void TodoTab::onTextFocusGained()
{
    showBoxLengthUnlessHeld(taskText());
    captionBySelection();
}

void TodoTab::onSelectionChanged()
{
    if (rearranging_)
        return;
    const int row = selectedRow();
    // Losing the selection leaves the box alone, so typed text survives it.
    if (row >= 0)
        setTaskText(lists_.todo().text(row));
    setAddCaption(showRowLength(row));
}

void TodoTab::onListFocusGained()
{
    setAddCaption(showRowLength(selectedRow()));
}

} // namespace lumarick
