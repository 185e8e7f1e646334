#pragma once

#include "widgets/SecondaryWindow.h"

class QAbstractButton;
class QGroupBox;
class QLineEdit;

namespace lumarick {

class Lists;
class WrappingCheckBox;
class WrappingRadioButton;

// The settings dialog: the tools' options, auto-start and the three list sizes. It
// reads everything when it loads and writes everything at once on OK, which also cuts the lists
// to their new sizes and loads them again; Cancel and Escape write nothing.
class SettingsDialog : public SecondaryWindow {
    Q_OBJECT
public:
    SettingsDialog(Settings& settings, WindowOps& windows, Lists& lists, QWidget* parent = nullptr);

    // A list size as typed, brought into 3 … 100: the whole part of the number the text begins
    // with (none: 0), raised to 3 or lowered to 100.
    static int listSize(const QString& text);

    // OK, Default and Cancel.
    void onOkClicked();
    void onDefaultClicked();
    void onCancelClicked();

protected:
    void onLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The dialog's three frames, each with its controls.
    QGroupBox* makeDoubleClickChoice();
    QGroupBox* makeOtherOptions();
    QGroupBox* makeListSizes();
    void fillFromStore();
    // The range rule of one size box.
    static void bringIntoRange(QLineEdit* box);
    // Writes the three maxima at once; false when the store did not keep them.
    bool writeMaxima();
    void fitSize(bool laidOut);

    Lists& lists_;
    WrappingRadioButton* exchangeOnDoubleClick_;
    WrappingRadioButton* slideOnDoubleClick_;
    WrappingCheckBox* runAtStartup_;
    WrappingCheckBox* padEntryToTop_;
    WrappingCheckBox* minimizeOnNewClip_;
    WrappingCheckBox* refreshToDoOnExit_;
    WrappingCheckBox* alwaysWarnLarge_;
    QLineEdit* clipListSize_;
    QLineEdit* padListSize_;
    QLineEdit* toDoListSize_;
};

} // namespace lumarick
