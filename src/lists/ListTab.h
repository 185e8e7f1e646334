#pragma once

#include "lists/EntryTextEdit.h"

#include <QWidget>
#include <initializer_list>

class QAbstractButton;
class QAbstractItemModel;
class QFrame;
class QHBoxLayout;

namespace lumarick {

class EntryListView;
class LengthLine;
class Lists;

// What the Clip, Pad and ToDo tabs share: a text box, a list, and the length line that follows the
// user's focus and the list's selection with a character count or a status word.
class ListTab : public QWidget {
    Q_OBJECT
public:
    // Leaves the list with no selected and no current row.
    void clearListSelection();

    EntryListView* list() const { return list_; }
    // Selects the row as the first click of a double click does, then runs the double click's
    // handling: how the command line copies an entry.
    void chooseRow(int row);
    LengthLine* lengthLine() const { return lengthLine_; }

protected:
    ListTab(Lists& lists, QWidget* parent);

    // The tab's controls, each with its object name and the name a screen reader says.
    EntryTextEdit* makeTextBox(EntryTextEdit::Drops drops, const char* name, const QString& accessibleName);
    EntryListView* makeList(const char* name, const QString& accessibleName, QAbstractItemModel* model);
    // The separator line between box and list, with the length line at its right end.
    QHBoxLayout* makeSeparatorRow(QFrame* line) const;

    // Each tab calls this once its controls (the length line included) exist: the box's and the
    // list's signals reach the handlers below.
    void connectCommonHandlers(EntryTextEdit* box, EntryListView* list);
    // The user's focus leaving one of these buttons takes the length line with it.
    void hideLineOnFocusOut(std::initializer_list<QAbstractButton*> buttons);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The whole text of a row.
    virtual QString rowText(int row) const = 0;
    virtual void onTextChanged() = 0;
    virtual void onTextFocusGained() = 0;
    virtual void onTextFocusLost();
    virtual void onSelectionChanged() = 0;
    virtual void onListFocusGained() = 0;
    // A double-click or Return on a row.
    virtual void onRowChosen() {}
    virtual void onTextDropped(const QString& text) = 0;

    // A status word ("Added", "Deleted" …) in the length line, shown.
    void showStatus(const QString& word);
    // The character count of the text as the length line's caption.
    void showLengthOf(const QString& text);
    // The box took the focus: its length is shown, unless a handler's status word is to stay once.
    void showBoxLengthUnlessHeld(const QString& text);
    // The length of the row's text, shown; the line hidden (and false) without a row.
    bool showRowLength(int row);
    // The characters of these rows together.
    int lengthOfRows(const QList<int>& rows) const;
    // The box's text cut to an entry's length, the box taking the cut too. False while the box
    // reports that cut, which is no edit of the user's.
    bool readCutBoxText(QString& text);

    // Delete finds nothing selected: whether the user wants the whole list deleted.
    bool askDeleteAll();
    // The list is full: whether the user lets its oldest entry go.
    bool askDropOldest(const char* listName, const QString& title);
    void minimiseIfWanted();

    Lists& lists_;
    // Rows are being rearranged by a handler: the list's own selection reactions wait.
    bool rearranging_ = false;
    LengthLine* lengthLine_ = nullptr;

private:
    EntryTextEdit* box_ = nullptr;
    EntryListView* list_ = nullptr;
    bool cutting_ = false;
};

} // namespace lumarick
