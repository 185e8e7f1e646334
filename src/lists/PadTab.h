#pragma once

#include <QWidget>

class QFrame;
class QPushButton;

namespace lumarick {

class EntryListView;
class EntryTextEdit;
class LengthLine;
class Lists;

// The Pad tab: saved texts in the Pad-List, the Pad text box in which an entry is written or
// edited, and Insert, Clear, Get, Add/Update and Delete.
class PadTab : public QWidget {
    Q_OBJECT
public:
    PadTab(Lists& lists, QWidget* parent = nullptr);

    // Deselects every row and leaves the list with no current row.
    void ClearList1();
    // The Add button's caption by the rule of the Pad text: "Update" for an edited entry.
    void captionByRule();
    void setPadText(const QString& text);
    QString padText() const;

    // Puts the text on top of the Pad-List: an equal entry moves there, a full list asks whether
    // its oldest entry may go. False when the user said No.
    bool addToTop(const QString& text);

    // The buttons, the double-click and the drop.
    void Command101Click();
    void Command102Click();
    void Command103Click();
    void Command104Click();
    void Command105Click();
    void List1DblClick();

    EntryTextEdit* padTextBox() const { return text101_; }
    EntryListView* list() const { return list1_; }
    LengthLine* lengthLine() const { return length_; }
    QPushButton* addButton() const { return addButton_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectHandlers();

    void setAddCaption(bool update);
    void setCaption(const QString& caption);

    void Text101Change();
    void Text101GotFocus();
    void List1Selection();
    void List1GotFocus();
    void textDropped(const QString& text);

    Lists& lists_;
    QPushButton* insertButton_ = nullptr;
    QPushButton* clearButton_ = nullptr;
    QPushButton* getButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    EntryTextEdit* text101_ = nullptr;
    QFrame* line3_ = nullptr;
    LengthLine* length_ = nullptr;
    EntryListView* list1_ = nullptr;
    bool rearranging_ = false;
    bool cutting_ = false;
};

} // namespace lumarick
