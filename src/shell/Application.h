#pragma once

#include <memory>

class QApplication;

namespace lumarick {

// Puts the program together: the per-user store, the auto-start entry, the message box, the
// single-instance lock, the endings by signal and session, and the main window.
class Application {
public:
    explicit Application(QApplication& app);
    ~Application();

    // Starts the program and runs it until it ends; the process's exit code.
    int run();

private:
    struct Parts;
    QApplication& app_;
    std::unique_ptr<Parts> parts_;
};

} // namespace lumarick
