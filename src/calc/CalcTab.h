#pragma once

#include "calc/CalcEngine.h"

#include <QWidget>
#include <functional>

class QDragMoveEvent;
class QDropEvent;
class QFocusEvent;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QPushButton;

namespace lumarick {

class Clipboard;
class ClickableLabel;
class Settings;
class WindowOps;

namespace UserFocus {
class FocusRule;
}

// The "Calc" tab of the main window: the display Text7, the calculator's buttons, the clipboard
// buttons and the converter labels "D", "H" and "O". The calculation itself is CalcEngine's; this
// page forwards clicks, keys, focus changes and drops to it and shows its state.
class CalcTab : public QWidget {
    Q_OBJECT
public:
    CalcTab(Settings& settings, WindowOps& windows, Clipboard& clipboard, QWidget* parent = nullptr);

    // At start-up: "MR" and "MC" are enabled when a memory other than 0 is stored.
    void restoreMemoryButtons();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildDisplay();
    void buildMemoryRow();
    void buildKeypad();
    void buildUnitRow();
    void buildClipboardRow();
    void onGetNumberClicked();
    QPushButton* addButton(const char* name, const QString& caption, int column, int row,
                           std::function<void()> rule);
    void placeTwips(QWidget* w, double left, double top, double width, double height);
    void buildConverter();

    // Runs a rule of the engine and shows the state it leaves.
    void run(const std::function<void()>& rule);
    void showState();
    void onDisplayEdited(const QString& text);
    bool displayKeyPress(QKeyEvent* event);
    void displayFocusIn(QFocusEvent* event);
    void displayDragMove(QDragMoveEvent* drag);
    void displayDrop(QDropEvent* drop);
    // A character typed into the display: the keyboard rules first, then the text box.
    void typeCharacter(QChar key);
    bool isConverterKey(const QKeyEvent* event, CalcEngine::Base* base = nullptr) const;
    void switchBase(CalcEngine::Base base);

    WindowOps& windows_;
    Clipboard& clipboard_;
    CalcEngine engine_;

    QWidget* pad_ = nullptr; // the calculator at its fixed size, centred on the page
    QLineEdit* display_ = nullptr;
    UserFocus::FocusRule* displayFocus_ = nullptr;
    QPushButton* memoryRecall_ = nullptr;
    QPushButton* memoryClear_ = nullptr;
    QFrame* shape_ = nullptr;
    QList<QFrame*> dividers_;
    QList<ClickableLabel*> baseLabels_; // "D", "H", "O"
    QList<QWidget*> tabOrder_;
    bool showing_ = false; // the display's text is being set from the engine
};

} // namespace lumarick
