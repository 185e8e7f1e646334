#pragma once

#include "ChildProcess.h"
#include "TempDir.h"
#include "X11Display.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumarick::e2e {

// Polls `done` every `interval` until it is true or the timeout has passed.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval = std::chrono::milliseconds(100));

// A private desktop for one test: Xvfb on a free display number, openbox, and (optionally) the tray
// host trayer; plus a home, config, config-dirs and runtime folder of its own under one temporary
// folder. The destructor ends every process it started, in reverse order.
class X11Session {
public:
    X11Session();
    ~X11Session();
    X11Session(const X11Session&) = delete;
    X11Session& operator=(const X11Session&) = delete;

    bool start(bool withTrayHost, std::string* error);
    // openbox reads this configuration file (rc.xml) instead of the system's; set before start().
    void setWindowManagerConfig(const std::filesystem::path& rcXml) { windowManagerConfig_ = rcXml; }
    // Starts trayer and waits until it owns the tray selection.
    bool startTrayHost(std::string* error);
    void stopTrayHost();

    const std::string& display() const { return display_; }
    X11Display& x() { return *x_; }
    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path configHome() const { return dir_.path() / "config"; }
    std::filesystem::path configDirs() const { return dir_.path() / "xdg"; }
    std::filesystem::path runtimeDir() const { return dir_.path() / "runtime"; }
    std::filesystem::path logPath(const std::string& name) const;

    // For the program under test: its own HOME and XDG folders, the X11 tray (no session bus).
    Environment programEnvironment() const;
    // For helper tools (xdotool, xclip, openbox, trayer).
    Environment toolEnvironment() const;

    // Starts a process whose output goes to logs/<logName>.log.
    std::unique_ptr<ChildProcess> spawn(const std::vector<std::string>& argv, const Environment& env,
                                        const std::string& logName, std::string* error);
    CommandResult xdotool(const std::vector<std::string>& args,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The last lines of every log, for the report of a failed test.
    std::string logs() const;

private:
    bool startXvfb(std::string* error);

    TempDir dir_;
    std::filesystem::path windowManagerConfig_;
    std::string display_;
    std::unique_ptr<ChildProcess> xvfb_;
    std::unique_ptr<ChildProcess> windowManager_;
    std::unique_ptr<ChildProcess> trayHost_;
    std::unique_ptr<X11Display> x_;
};

} // namespace lumarick::e2e
