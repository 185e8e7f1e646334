#pragma once

#include "lists/ListTab.h"

class QFrame;
class QPushButton;

namespace lumarick {

// The Pad tab: saved texts in the Pad-List, the Pad text box in which an entry is written or
// edited, and Insert, Clear, Get, Add/Update and Delete.
class PadTab : public ListTab {
    Q_OBJECT
public:
    PadTab(Lists& lists, QWidget* parent = nullptr);

    // The Add button's caption by the rule of the Pad text: "Update" for an edited entry.
    void captionByRule();
    void setPadText(const QString& text);
    QString padText() const;

    // Puts the text on top of the Pad-List: an equal entry moves there, a full list asks whether
    // its oldest entry may go. False when the user said No.
    bool addToTop(const QString& text);

    // The buttons and the double-click.
    void onAddClicked();
    void onInsertClicked();
    void onGetClicked();
    void onClearClicked();
    void onDeleteClicked();
    void onRowChosen() override;

    EntryTextEdit* padTextBox() const { return padText_; }
    QPushButton* addButton() const { return addButton_; }

private:
    void buildControls();
    void buildButtons();
    void connectHandlers();

    void setAddCaption(bool update);
    // The entry as the clipboard's text, the watcher standing aside, and the window minimised
    // when the user wants that.
    void putOnClipboard(const QString& text);
    // Whether an entry put on the clipboard goes to the top of the list.
    bool lastUsedOnTop() const;
    // Moves the row to the top of the list.
    void moveToTop(int row);

    QString rowText(int row) const override;
    void onTextChanged() override;
    void onTextFocusGained() override;
    void onSelectionChanged() override;
    void onListFocusGained() override;
    void onTextDropped(const QString& text) override;

    QPushButton* insertButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* getButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    EntryTextEdit* padText_ = nullptr;
    EntryListView* padList_ = nullptr;
};

} // namespace lumarick
