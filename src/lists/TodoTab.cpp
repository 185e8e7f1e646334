#include "lists/TodoTab.h"

#include "lists/EntryListView.h"
#include "core/EntryText.h"
#include "lists/EntryTextEdit.h"
#include "lists/LengthLine.h"
#include "lists/Lists.h"
#include "widgets/TabControls.h"
#include "core/Prompt.h"
#include "widgets/UserFocus.h"
#include "store/SettingKeys.h"

#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace lumarick {

namespace {

const QString kAdd = QStringLiteral("Add Entry");
const QString kUpdate = QStringLiteral("Update Entry");

} // namespace

TodoTab::TodoTab(Lists& lists, QWidget* parent) : QWidget(parent), lists_(lists)
{
    buildControls();
    connectHandlers();
}

void TodoTab::buildControls()
{
    text1_ = new EntryTextEdit(EntryTextEdit::Drops::InsertedByTheBox, this);
    text1_->setObjectName(QStringLiteral("Text1"));
    text1_->setAccessibleName(QStringLiteral("ToDo text"));
    text1_->setMaxCharacters(kMaxTaskLength);

    clearButton_ =
        MakePictureButton("Command4", QStringLiteral("Clear Text"),
                          QStringLiteral("Clear the text above (New Entry)"), Artwork::Tool::Clear, this);
    addButton_ = MakePictureButton("Command2", kAdd, QStringLiteral("Add the text above to the ToDo-List"),
                                   Artwork::Tool::Add, this);
    deleteButton_ =
        MakePictureButton("Command3", QStringLiteral("Delete Entry"),
                          QStringLiteral("Delete the current ToDo-List Entry"), Artwork::Tool::Delete, this);
    refreshButton_ = MakePictureButton("Command5", QStringLiteral("Refresh"),
                                       QStringLiteral("Delete all Entries marked \"completed\""),
                                       Artwork::Tool::Sweep, this);
    addButton_->setEnabled(false);
    for (QToolButton* b : {clearButton_, addButton_, deleteButton_, refreshButton_})
        b->setIconSize(QSize(16, 16));
    captionPadding_ = clearButton_->sizeHint().width() -
                      clearButton_->fontMetrics().horizontalAdvance(clearButton_->text());

    line10_ = MakeSeparatorLine("Line10", this);
    length_ = new LengthLine(
        "Label12", "Line11", "Line12",
        [this](const QString& caption) {
            return QStringLiteral("Length of ToDo-List Text (%1). ToDo-List Entries: %2/%3.")
                .arg(caption, QString::number(lists_.todo().rows()),
                     QString::number(lists_.storage().maximum(store::keys::ToDoEntriesMax) + 1));
        },
        QStringLiteral("Length of ClipBoard Entry"), this);

    list3_ = new EntryListView(this);
    list3_->setObjectName(QStringLiteral("List3"));
    list3_->setAccessibleName(QStringLiteral("ToDo-List"));
    list3_->setSelectionMode(QAbstractItemView::SingleSelection);
    list3_->setModel(&lists_.todo());

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (QToolButton* b : {clearButton_, addButton_, deleteButton_, refreshButton_})
        buttons->addWidget(b);
    buttonRow_ = buttons;

    auto* separator = new QHBoxLayout;
    separator->setSpacing(2);
    separator->addWidget(line10_, 1);
    separator->addWidget(length_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(4);
    layout->addWidget(text1_, 2);
    layout->addLayout(buttons);
    layout->addLayout(separator);
    layout->addWidget(list3_, 5);

    setTabOrder(text1_, clearButton_);
    setTabOrder(clearButton_, addButton_);
    setTabOrder(addButton_, deleteButton_);
    setTabOrder(deleteButton_, refreshButton_);
    setTabOrder(refreshButton_, list3_);
}

void TodoTab::connectHandlers()
{
    connect(addButton_, &QToolButton::clicked, this, &TodoTab::Command2Click);
    connect(deleteButton_, &QToolButton::clicked, this, &TodoTab::Command3Click);
    connect(clearButton_, &QToolButton::clicked, this, &TodoTab::Command4Click);
    connect(refreshButton_, &QToolButton::clicked, this, &TodoTab::RefreshToDoList);
    deleteButton_->installEventFilter(this);
    refreshButton_->installEventFilter(this);

    text1_->installEventFilter(this);
    connect(text1_, &EntryTextEdit::changed, this, &TodoTab::Text1Change);
    connect(text1_, &EntryTextEdit::focusGained, this, &TodoTab::Text1GotFocus);
    connect(text1_, &EntryTextEdit::focusLost, length_, &LengthLine::hideLine);

    connect(list3_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TodoTab::List3Click);
    connect(list3_, &QAbstractItemView::clicked, this, &TodoTab::List3Click);
    connect(list3_, &EntryListView::focusGained, this, &TodoTab::List3GotFocus);
    connect(list3_, &EntryListView::focusLost, length_, &LengthLine::hideLine);
    connect(list3_, &EntryListView::textDropped, this, &TodoTab::textDropped);
}

void TodoTab::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitButtonRow();
}

void TodoTab::fitButtonRow()
{
    const QMargins margins = layout()->contentsMargins();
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
    QFont font = this->font();
    while (needed(font) > room && font.pointSizeF() > 6)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    for (QToolButton* b : {clearButton_, addButton_, deleteButton_, refreshButton_}) {
        if (b->font() != font)
            b->setFont(font);
    }
    addButton_->setMinimumWidth(QFontMetrics(font).horizontalAdvance(kUpdate) + captionPadding_);
}

bool TodoTab::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == text1_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Return adds the task; Ctrl+Return is the way to a second line.
            if (key->modifiers() & Qt::ControlModifier)
                text1_->textCursor().insertText(QStringLiteral("\n"));
            else
                Command2Click();
            return true;
        }
    } else if (watched != text1_ && event->type() == QEvent::FocusOut &&
               UserFocus::isUsersAct(static_cast<QFocusEvent*>(event))) {
        length_->hideLine();
    }
    return QWidget::eventFilter(watched, event);
}

void TodoTab::setTaskText(const QString& text)
{
    text1_->setText(text);
}

QString TodoTab::taskText() const
{
    return text1_->text();
}

int TodoTab::selectedRow() const
{
    const QList<int> selected = list3_->selectedRows();
    return selected.isEmpty() ? -1 : selected.first();
}

void TodoTab::ClearList3()
{
    Rearranging rearranging(rearranging_);
    list3_->clearSelectionAndCurrent();
}

void TodoTab::setAddCaption(bool update)
{
    addButton_->setText(update ? kUpdate : kAdd);
}

void TodoTab::captionBySelection()
{
    setAddCaption(selectedRow() >= 0);
}

void TodoTab::setCaption(const QString& caption)
{
    length_->setCaption(caption);
}

void TodoTab::Command2Click()
{
    const QString text = taskText();
    if (text.isEmpty())
        return;
    TodoList& todo = lists_.todo();
    const int maximum = lists_.storage().maximum(store::keys::ToDoEntriesMax);
    const int edited = addButton_->text() == kUpdate ? selectedRow() : -1;
    const bool updating = edited >= 0;
    bool added = true;
    {
        Rearranging rearranging(rearranging_);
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
        } else {
            const int answer = lists_.prompt().ask(
                QStringLiteral(
                    "Sorry, but you have reached the maximum number of ToDo-List Entries. You have "
                    "to delete some Entries or increase the maximum number of Entries before you "
                    "proceed. Would you like to delete the oldest Entry now?"),
                mb::Information | mb::YesNo, QStringLiteral("Too many Todo-Entries"));
            if (answer == mb::IdYes) {
                todo.removeTask(0);
                todo.appendTask(text);
            } else {
                added = false;
                // No keeps everything as it was, the entry being edited included.
                if (updating) {
                    todo.insertTask(edited, editedText, editedChecked);
                    list3_->selectOnly(edited);
                }
            }
        }
    }
    if (added) {
        ClearList3();
        setTaskText(QString());
        setAddCaption(false);
        lists_.statusHold = true;
        UserFocus::moveLater(text1_);
        setCaption(updating ? QStringLiteral("Updated") : QStringLiteral("Added"));
        length_->showLine();
    }
    lists_.storage().AktualisiereCle3();
}

void TodoTab::Command3Click()
{
    TodoList& todo = lists_.todo();
    const int row = selectedRow();
    if (row < 0) {
        const int answer = lists_.prompt().ask(
            QStringLiteral("You haven't selected any Entries to delete. Do you want to delete ALL Entries?"),
            mb::Information | mb::YesNo, QStringLiteral("No Entries selected"));
        if (answer != mb::IdYes)
            return;
        {
            Rearranging rearranging(rearranging_);
            todo.removeAll();
        }
        setTaskText(QString());
    } else {
        {
            Rearranging rearranging(rearranging_);
            todo.removeTask(row);
        }
        setTaskText(QString());
        ClearList3();
    }
    setAddCaption(false);
    setCaption(QStringLiteral("Deleted"));
    length_->showLine();
    lists_.storage().AktualisiereCle3();
}

void TodoTab::Command4Click()
{
    setTaskText(QString());
    lists_.statusHold = true;
    UserFocus::moveLater(text1_);
    ClearList3();
    setCaption(QStringLiteral("Cleared"));
    length_->showLine();
    setAddCaption(false);
}

void TodoTab::RefreshToDoList()
{
    {
        Rearranging rearranging(rearranging_);
        lists_.todo().removeCompleted();
    }
    ClearList3();
    setTaskText(QString());
    setAddCaption(false);
    setCaption(QStringLiteral("Refreshed"));
    length_->showLine();
    lists_.storage().AktualisiereCle3();
}

void TodoTab::textDropped(const QString& text)
{
    Command4Click();
    // A drop gets what typing could give the box, no more.
    QString task = text;
    CutToCharacters(task, kMaxTaskLength);
    if (!task.isEmpty())
        setTaskText(task);
    Command2Click();
}

void TodoTab::Text1Change()
{
    const QString text = taskText();
    addButton_->setEnabled(!text.isEmpty());
    setCaption(LengthCaption(CharacterCount(text)));
    captionBySelection();
}

void TodoTab::Text1GotFocus()
{
    if (lists_.statusHold)
        lists_.statusHold = false;
    else
        setCaption(LengthCaption(CharacterCount(taskText())));
    length_->showLine();
    captionBySelection();
}

void TodoTab::List3Click()
{
    if (rearranging_)
        return;
    const int row = selectedRow();
    if (row < 0) {
        length_->hideLine();
        setAddCaption(false);
        return;
    }
    const QString text = lists_.todo().text(row);
    setTaskText(text);
    setCaption(LengthCaption(CharacterCount(text)));
    length_->showLine();
    setAddCaption(true);
}

void TodoTab::List3GotFocus()
{
    const int row = selectedRow();
    if (row < 0) {
        length_->hideLine();
        setAddCaption(false);
        return;
    }
    setCaption(LengthCaption(CharacterCount(lists_.todo().text(row))));
    length_->showLine();
    setAddCaption(true);
}

} // namespace lumarick
