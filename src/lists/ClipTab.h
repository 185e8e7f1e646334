#pragma once

#include "lists/ClipboardWatcher.h"

#include <QWidget>

class QFrame;
class QPushButton;

namespace lumarick {

class EntryListView;
class EntryTextEdit;
class LengthLine;
class Lists;

// The Clip tab: the current clipboard entry in an editable box, the Clip-List, Clear Board, Add to
// Pad and Delete Entry, and the length line.
class ClipTab : public QWidget, public ClipboardWatcher::View {
    Q_OBJECT
public:
    ClipTab(Lists& lists, QWidget* parent = nullptr);

    // Deselects every row and leaves the list with no current row.
    void ClearList2();
    // Empties the clipboard and the current entry and saves (the tray menu's "Clear ClipBoard").
    void ClearBoard();

    // The buttons and the double-click.
    void Command000Click();
    void Command001Click();
    void Command003Click();
    void List2DblClick();

    // ClipboardWatcher::View
    void showCurrentEntry(const QString& text) override;
    void showTakenIn() override;
    void rowsChanging(bool changing) override;

    EntryTextEdit* currentEntryBox() const { return text0_; }
    EntryListView* list() const { return list2_; }
    LengthLine* lengthLine() const { return length_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectHandlers();

    // Steps of Clear Board up to the watcher's restart.
    void clearTop();
    void minimiseIfWanted();
    void putOnClipboard(const QString& text);

    void Text0Change();
    void takeBoxTextIn();
    void Text0KeyStroke();
    void Text0LostFocus();
    void List2Selection();
    void List2GotFocus();
    void textDropped(const QString& text);

    void setCaption(const QString& caption);
    QString tooltipFor(const QString& caption, const char* listName) const;

    Lists& lists_;
    EntryTextEdit* text0_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* addToPadButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QFrame* line2_ = nullptr;
    LengthLine* length_ = nullptr;
    EntryListView* list2_ = nullptr;
    // Rows are being rearranged by a handler: the list's own selection reactions wait.
    bool rearranging_ = false;
    bool rearrangingBeforeCheck_ = false;
    bool cutting_ = false;
};

} // namespace lumarick
