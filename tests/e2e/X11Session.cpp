/*
 * Builds a separate X11 desktop out of child processes and waits at each step until the next one
 * can rely on it. start() goes in a fixed order: Xvfb supplies the display number and the
 * connection x_, then openbox and, on request, trayer are spawned on that display and polled
 * through x_. x() may therefore be used only after Xvfb has come up. A step that fails returns
 * false and leaves earlier processes running for the destructor to stop. Each process writes to
 * its own log, whose tail goes into the timeout messages and logs().
 */
#include "X11Session.h"

#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace lumarick::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Variables of the calling session that must not leak into the private desktop.
const char* const kSessionVariables[] = {"DISPLAY",
                                         "WAYLAND_DISPLAY",
                                         "DBUS_SESSION_BUS_ADDRESS",
                                         "QT_QPA_PLATFORM",
                                         "SESSION_MANAGER",
                                         "XDG_SESSION_TYPE",
                                         "XAUTHORITY",
                                         "HOME",
                                         "XDG_CONFIG_HOME",
                                         "XDG_CONFIG_DIRS",
                                         "XDG_RUNTIME_DIR",
                                         "XDG_DATA_HOME",
                                         "XDG_CACHE_HOME",
                                         "XDG_STATE_HOME",
                                         "DESKTOP_SESSION",
                                         "XDG_CURRENT_DESKTOP"};

// A file that cannot be opened gives an empty string.
std::string tail(const fs::path& file, size_t maxLines)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::ostringstream out;
    // With 25 lines and maxLines 20 the output starts at index 5. The comparison comes first
    // because the unsigned subtraction would wrap for a shorter file.
    for (size_t i = lines.size() > maxLines ? lines.size() - maxLines : 0; i < lines.size(); ++i) {
        out << "    " << lines[i] << "\n";
    }
    return out.str();
}

} // namespace

// The condition is tested before the clock, so it runs at least once even with a timeout of zero,
// and once more after the last sleep. With 250 ms and an interval of 100 ms it is tried at about
// 0, 100, 200 and 300 ms, so the call can overrun its timeout.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (done()) {
            return true;
        }
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(interval);
    }
}

// The mode is 0700 throughout, which the XDG rules demand of a runtime folder. The logs folder has
// to exist before the first process starts, as logPath() only builds a name.
X11Session::X11Session() : dir_("lumarick-e2e")
{
    dir_.makeDir("home", fs::perms::owner_all);
    dir_.makeDir("config", fs::perms::owner_all);
    dir_.makeDir("xdg", fs::perms::owner_all);
    dir_.makeDir("runtime", fs::perms::owner_all);
    dir_.makeDir("logs", fs::perms::owner_all);
}

X11Session::~X11Session()
{
    // The connection is closed while its server still runs, and the server is stopped after its
    // clients. dir_ is the first member and so is destroyed last, when the processes no longer
    // need their folders.
    x_.reset();
    if (trayHost_) {
        trayHost_->stop();
    }
    if (windowManager_) {
        windowManager_->stop();
    }
    if (xvfb_) {
        xvfb_->stop();
    }
}

fs::path X11Session::logPath(const std::string& name) const
{
    return dir_.path() / "logs" / (name + ".log");
}

Environment X11Session::toolEnvironment() const
{
    Environment env = currentEnvironment();
    for (const char* name : kSessionVariables) {
        env.erase(name);
    }
    // DISPLAY and HOME are also in the list erased above, so they must be set after that loop.
    // display_ is empty until startXvfb() has read the number.
    env["DISPLAY"] = display_;
    env["HOME"] = (dir_.path() / "home").string();
    return env;
}

Environment X11Session::programEnvironment() const
{
    // Starts from the tools' environment, so the caller's session variables are already gone and
    // only the private folders and the Qt platform are added.
    Environment env = toolEnvironment();
    env["XDG_CONFIG_HOME"] = configHome().string();
    env["XDG_CONFIG_DIRS"] = configDirs().string();
    env["XDG_RUNTIME_DIR"] = runtimeDir().string();
    env["QT_QPA_PLATFORM"] = "xcb";
    return env;
}

// The caller owns the returned process; the session keeps no pointer to it. Reusing a log name
// means sharing the file name as well.
std::unique_ptr<ChildProcess> X11Session::spawn(const std::vector<std::string>& argv, const Environment& env,
                                                const std::string& logName, std::string* error)
{
    auto child = std::make_unique<ChildProcess>();
    SpawnOptions options;
    options.argv = argv;
    options.env = env;
    options.logPath = logPath(logName).string();
    if (!child->start(options, error)) {
        return nullptr;
    }
    return child;
}

bool X11Session::startXvfb(std::string* error)
{
    int fds[2];
    // O_CLOEXEC keeps the pipe from leaking into other children; the write end reaches Xvfb
    // through options.fd3, matching "-displayfd 3" below.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = "pipe failed";
        return false;
    }
    xvfb_ = std::make_unique<ChildProcess>();
    SpawnOptions options;
    options.argv = {"Xvfb",         "-displayfd", "3",  "-screen",   "0",
                    "1280x1024x24", "-dpi",       "96", "-nolisten", "tcp"};
    // toolEnvironment() would not fit here, because there is no display to name yet.
    options.env = currentEnvironment();
    options.logPath = logPath("xvfb").string();
    options.fd3 = fds[1];
    const bool started = xvfb_->start(options, error);
    // Our copy of the write end must be closed, or read() below would never see the end of the
    // pipe if Xvfb exits early.
    close(fds[1]);
    if (!started) {
        close(fds[0]);
        return false;
    }
    // Xvfb writes its display number followed by a newline once it accepts connections.
    std::string number;
    const auto deadline = Clock::now() + 20s;
    // The number may arrive in pieces, so the loop collects until the newline. The short poll of
    // 200 ms lets the deadline be checked when nothing arrives.
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd pfd{fds[0], POLLIN, 0};
        if (poll(&pfd, 1, 200) > 0) {
            char buffer[32];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            // End of pipe means Xvfb has gone without a complete answer; the newline test after
            // the loop reports that.
            if (n <= 0) {
                break;
            }
            number.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    if (number.find('\n') == std::string::npos) {
        *error = "Xvfb did not report a display number within 20 s:\n" + tail(logPath("xvfb"), 20);
        return false;
    }
    // The text "12\n" becomes ":12".
    display_ = ":" + number.substr(0, number.find('\n'));
    x_ = X11Display::connect(display_, error);
    return x_ != nullptr;
}

bool X11Session::start(bool withTrayHost, std::string* error)
{
    if (!dir_.valid()) {
        *error = "cannot create a temporary folder";
        return false;
    }
    if (!startXvfb(error)) {
        return false;
    }
    // openbox keeps the system's configuration folders, unlike the program under test.
    std::vector<std::string> openbox = {"openbox", "--sm-disable"};
    if (!windowManagerConfig_.empty()) {
        openbox.insert(openbox.end(), {"--config-file", windowManagerConfig_.string()});
    }
    windowManager_ = spawn(openbox, toolEnvironment(), "openbox", error);
    if (!windowManager_) {
        return false;
    }
    // A successful spawn only means that the process was started. Windows opened before openbox is
    // ready would not be managed yet.
    if (!waitUntil([this] { return x_->hasWindowManager(); }, 20s)) {
        *error = "openbox did not start within 20 s:\n" + tail(logPath("openbox"), 20);
        return false;
    }
    return !withTrayHost || startTrayHost(error);
}

// Needs display_ and x_, so Xvfb must be up. On a timeout trayHost_ stays set, and the destructor
// still stops the process.
bool X11Session::startTrayHost(std::string* error)
{
    trayHost_ = spawn({"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                       "24", "--SetDockType", "true", "--transparent", "false"},
                      toolEnvironment(), "trayer", error);
    if (!trayHost_) {
        return false;
    }
    if (!waitUntil([this] { return x_->trayOwner() != XCB_WINDOW_NONE; }, 20s)) {
        *error = "trayer did not take the tray selection within 20 s:\n" + tail(logPath("trayer"), 20);
        return false;
    }
    return true;
}

void X11Session::stopTrayHost()
{
    if (trayHost_) {
        trayHost_->stop();
    }
}

CommandResult X11Session::xdotool(const std::vector<std::string>& args, std::chrono::milliseconds timeout)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    // The tool environment directs the simulated input to the private display instead of the
    // caller's own desktop.
    return runCommand(argv, toolEnvironment(), timeout);
}

std::string X11Session::logs() const
{
    std::ostringstream out;
    std::error_code ignored;
    // With the error code a folder that cannot be opened yields no entries instead of an
    // exception. The order of the logs is unspecified.
    for (const auto& entry : fs::directory_iterator(dir_.path() / "logs", ignored)) {
        out << "--- " << entry.path().filename().string() << " (last lines)\n" << tail(entry.path(), 30);
    }
    return out.str();
}

} // namespace lumarick::e2e
