#pragma once

#include <memory>

class QApplication;

namespace lumarick {

// Puts the program together: the per-user store, the auto-start entry, the message box, the
// single-instance lock, the endings by signal and session, and the main window.
class Application {
public:
    // The command line asked for the window (--show, --toggle) while no instance ran.
    struct ShowRequest {
        bool wanted = false;
        int tab = -1;
    };

    explicit Application(QApplication& app);
    Application(QApplication& app, ShowRequest show);
    ~Application();

    // Starts the program and runs it until it ends; the process's exit code.
    int run();

private:
    struct Parts;
    QApplication& app_;
    ShowRequest show_;
    std::unique_ptr<Parts> parts_;
};

} // namespace lumarick
