#pragma once

#include "widgets/SecondaryWindow.h"

#include <optional>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;
class QScrollBar;

namespace lumarick {

// What the dialog does to the main window beyond what every secondary window asks of it.
class MainWindowMover {
public:
    virtual ~MainWindowMover() = default;
    // Shows the main window (placed by the resize rule when it was hidden).
    virtual void showMainWindow() = 0;
    // Moves the main window; positions in twips.
    virtual void moveMainWindow(int leftTwips, int topTwips) = 0;
    // Whether "Save Window&Position" is enabled, that is the main window is shown.
    virtual bool saveEntryEnabled() const = 0;
};

// The window position dialog: sets the main window's saved position axis by axis, in
// twips, with two scroll bars; 0 on an axis means centred. Each axis value lives in its label, as
// a number of twips or "Centered".
class WinPosDialog : public SecondaryWindow {
    Q_OBJECT
public:
    WinPosDialog(Settings& settings, WindowOps& windows, MainWindowMover& mover, QWidget* parent = nullptr);

    // The scroll bar maximum on one axis: screen minus main window, in whole twips, kept inside the
    // range a scroll bar can hold (0 … 32767).
    static int scrollMaximum(double screenTwips, double windowTwips);

protected:
    void onLoad() override;
    void onUnload() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The frame with both axes, the step choice and the centre button (handed back for the tab
    // order that goes on from it).
    QGroupBox* makePositionFrame(QPushButton*& centre);
    // Every change of an axis label goes through here: "0" is shown as "Centered".
    void setAxisText(QLabel* label, const QString& text);
    // Sets a bar to the stored value of its axis when the value fits the bar.
    void loadAxis(QScrollBar* bar, const QString& stored);
    void setSteps(int single, int page);
    // The main window's target on one axis: the label's twips, or the centred place; nothing when
    // the label holds no number.
    static std::optional<int> axisTarget(const QString& text, int centred);
    // Shows the main window and moves it to (left, top); false, and no move, when an axis is not a
    // number.
    bool moveMainWindowTo(const QString& left, const QString& top);

    void okClicked();     // Command1: store, move, close
    void applyClicked();  // Command4: move without storing
    void cancelClicked(); // Command2: back to the stored place, close
    void centreClicked(); // Command3: both axes centred

    MainWindowMover& mover_;
    QLabel* xValue_;
    QLabel* yValue_;
    QScrollBar* xBar_;
    QScrollBar* yBar_;
};

} // namespace lumarick
