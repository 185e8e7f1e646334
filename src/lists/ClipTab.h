#pragma once

#include "lists/ClipboardWatcher.h"
#include "lists/ListTab.h"

#include <QScopedValueRollback>
#include <optional>

class QFrame;
class QPushButton;

namespace lumarick {

// The Clip tab: the current clipboard entry in an editable box, the Clip-List, Clear Board, Add to
// Pad and Delete Entry, and the length line.
class ClipTab : public ListTab, public ClipboardWatcher::View {
    Q_OBJECT
public:
    ClipTab(Lists& lists, QWidget* parent = nullptr);

    // Empties the clipboard and the current entry and saves (the tray menu's "Clear ClipBoard").
    void clearBoard();

    // The buttons and the double-click.
    void onClearClicked();
    void onAddToPadClicked();
    void onDeleteClicked();
    void onRowChosen() override;

    // ClipboardWatcher::View
    void showCurrentEntry(const QString& text) override;
    void showTakenIn() override;
    void rowsChanging(bool changing) override;

    EntryTextEdit* currentEntryBox() const { return entryText_; }

private:
    void buildControls();
    void connectHandlers();

    // Steps of Clear Board up to the watcher's restart.
    void clearTop();
    void putOnClipboard(const QString& text);
    // The box's text becomes the clipboard's and the top entry, the watcher standing aside.
    void putBoxTextOnTop(const QString& text);
    // An older entry equal to the box's text goes: the top entry stands for it.
    void dropOlderCopyOfBoxText();
    // Deletes the selected rows (the top one is cleared instead); false when none was selected.
    bool deleteSelectedRows();
    void deleteAllRows();

    QString rowText(int row) const override;
    void onTextChanged() override;
    void onTextFocusGained() override;
    void onTextFocusLost() override;
    void onSelectionChanged() override;
    void onListFocusGained() override;
    void onTextDropped(const QString& text) override;
    // The box has the user's text: it goes on top of the Clip-List and onto the clipboard.
    void takeBoxTextIn();
    void onBoxKeyStroke();

    QString tooltipFor(const QString& caption, const char* listName) const;

    EntryTextEdit* entryText_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* addToPadButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    EntryListView* clipList_ = nullptr;
    // A watcher's check rearranges the rows.
    std::optional<QScopedValueRollback<bool>> checkRearranging_;
};

} // namespace lumarick
