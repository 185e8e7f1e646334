#pragma once

#include "widgets/SecondaryWindow.h"

class QCloseEvent;
class QKeyEvent;
class QTabWidget;

namespace lumarick {

class WrappingCheckBox;

// The start-help window: six pages on the main window's tools, and the choice whether
// the window opens by itself at start-up ("StartHelp").
class StartHelpWindow : public SecondaryWindow {
    Q_OBJECT
public:
    explicit StartHelpWindow(Settings& settings, WindowOps& windows, QWidget* parent = nullptr);

protected:
    void onLoad() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Stores the box as "Yes" or "No".
    void storeChoice();

    QTabWidget* tabs_;
    WrappingCheckBox* showAtStart_;
};

} // namespace lumarick
