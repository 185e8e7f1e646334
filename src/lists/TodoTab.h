#pragma once

#include "lists/ListTab.h"

class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QToolButton;

namespace lumarick {

class TodoList;

// The ToDo tab: tasks with a completed mark, the box in which a task is typed or edited, and
// Clear Text, Add/Update Entry, Delete Entry and Refresh.
class TodoTab : public ListTab {
    Q_OBJECT
public:
    // The longest task the box takes, in characters.
    static constexpr int kMaxTaskLength = 1000;

    TodoTab(Lists& lists, QWidget* parent = nullptr);

    // Removes the tasks marked completed, resets the tab and stores the list.
    void refreshToDoList();
    // "Update Entry" while a task is selected, "Add Entry" otherwise.
    void captionBySelection();

    void setTaskText(const QString& text);
    QString taskText() const;

    // The buttons and the drop.
    void onAddClicked();
    void onDeleteClicked();
    void onClearClicked();
    void onTextDropped(const QString& text) override;

    EntryTextEdit* taskTextBox() const { return taskText_; }
    QToolButton* addButton() const { return addButton_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildButtons();
    void connectHandlers();
    // The four buttons share one row: captions that do not fit it get a smaller font.
    void fitButtonRow();
    // Return in the task box adds the task; Ctrl+Return starts a second line. False for other keys.
    bool handleReturn(QKeyEvent* key);

    // The selected row (the list takes one at a time), or -1.
    int selectedRow() const;
    void setAddCaption(bool update);
    // Puts the task in the list: the edited task back to its row, a new one at the end. False when
    // the list was full and the user kept its oldest task.
    bool placeTask(const QString& text, int edited);

    QString rowText(int row) const override;
    void onTextChanged() override;
    void onTextFocusGained() override;
    void onSelectionChanged() override;
    void onListFocusGained() override;

    EntryTextEdit* taskText_ = nullptr;
    QToolButton* clearButton_ = nullptr;
    QToolButton* addButton_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
    QToolButton* refreshButton_ = nullptr;
    EntryListView* todoList_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;
    int captionPadding_ = 0;
};

} // namespace lumarick
