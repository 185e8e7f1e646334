#pragma once

#include <QWidget>

class QFrame;
class QHBoxLayout;
class QToolButton;

namespace lumarick {

class EntryListView;
class EntryTextEdit;
class LengthLine;
class Lists;

// The ToDo tab: tasks with a completed mark, the box in which a task is typed or edited, and
// Clear Text, Add/Update Entry, Delete Entry and Refresh.
class TodoTab : public QWidget {
    Q_OBJECT
public:
    // The longest task the box takes, in characters.
    static constexpr int kMaxTaskLength = 1000;

    TodoTab(Lists& lists, QWidget* parent = nullptr);

    // Removes the tasks marked completed, resets the tab and stores the list.
    void RefreshToDoList();
    // Leaves the list with no selected and no current row.
    void ClearList3();
    // "Update Entry" while a task is selected, "Add Entry" otherwise.
    void captionBySelection();

    void setTaskText(const QString& text);
    QString taskText() const;

    // The buttons and the drop.
    void Command2Click();
    void Command3Click();
    void Command4Click();
    void textDropped(const QString& text);

    EntryTextEdit* taskTextBox() const { return text1_; }
    EntryListView* list() const { return list3_; }
    LengthLine* lengthLine() const { return length_; }
    QToolButton* addButton() const { return addButton_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void connectHandlers();
    // The four buttons share one row: captions that do not fit it get a smaller font.
    void fitButtonRow();

    // The selected row (the list takes one at a time), or -1.
    int selectedRow() const;
    void setAddCaption(bool update);
    void setCaption(const QString& caption);

    void Text1Change();
    void Text1GotFocus();
    void List3Click();
    void List3GotFocus();

    Lists& lists_;
    EntryTextEdit* text1_ = nullptr;
    QToolButton* clearButton_ = nullptr;
    QToolButton* addButton_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
    QToolButton* refreshButton_ = nullptr;
    QFrame* line10_ = nullptr;
    LengthLine* length_ = nullptr;
    EntryListView* list3_ = nullptr;
    QHBoxLayout* buttonRow_ = nullptr;
    int captionPadding_ = 0;
    bool rearranging_ = false;
};

} // namespace lumarick
