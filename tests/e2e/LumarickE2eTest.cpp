// The built program on a private X server with a window manager and a tray host: real clicks on the
// tray icon, a real second program owning the clipboard, signals from outside, the SQLite store read
// back from disk.
#include "ChildProcess.h"
#include "StoreFile.h"
#include "X11Session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <iterator>
#include <signal.h>
#include <sstream>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace lumarick::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Upper bounds only: the machine may be busy building while the tests run.
constexpr auto kAppear = 30s;
constexpr auto kEnd = 20s;
// The toolkit's double-click time with no desktop settings (400 ms), and a margin.
constexpr auto kDoubleClickTime = 600ms;

const std::string kMainTitle = "Lumarick";
const std::string kStartHelpTitle = "General Starting Information on Lumarick";
const std::string kAbortedTitle = "Start of Lumarick aborted";
const std::string kTerminatedTitle = "Lumarick terminated by Task Manager";
// Debian's at-spi2-core: what offers the accessibility bus on the session bus, and its registry.
const char* const kBusLauncher = "/usr/libexec/at-spi-bus-launcher";
const char* const kRegistry = "/usr/libexec/at-spi2-registryd";

// The text of a stored value, "(missing)" when there is none: readable in a failure message.
std::string stored(const StoreFile& store, const std::string& section, const std::string& name)
{
    return store.value(section, name).value_or("(missing)");
}

std::string octal(fs::perms perms)
{
    char text[8];
    std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(perms & fs::perms::all));
    return text;
}

std::string programPath()
{
    const char* fromEnv = std::getenv("LUMARICK_E2E_PROGRAM");
    return fromEnv && *fromEnv ? fromEnv : LUMARICK_E2E_PROGRAM;
}

class LumarickE2E : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (auto& p : programs_) {
            p->kill();
        }
        if (HasFailure()) {
            std::cerr << "\nLogs of this test:\n" << session_.logs();
        }
    }

    void startSession(bool withTrayHost)
    {
        std::string error;
        ASSERT_TRUE(session_.start(withTrayHost, &error)) << error;
    }

    // Starts the program; its output goes to logs/<name>.log. Null (with a failure) when it cannot start.
    ChildProcess* launch(const std::string& name, const Environment& extra = {})
    {
        std::string error;
        Environment env = session_.programEnvironment();
        for (const auto& [variable, value] : extra)
            env[variable] = value;
        auto child = session_.spawn({programPath()}, env, name, &error);
        EXPECT_TRUE(child) << error;
        if (!child) {
            return nullptr;
        }
        programs_.push_back(std::move(child));
        return programs_.back().get();
    }

    std::optional<WindowInfo> waitForIcon(ChildProcess& p)
    {
        std::optional<WindowInfo> icon;
        waitUntil([&] { return (icon = session_.x().embeddedTrayIcon(p.pid())).has_value(); }, kAppear);
        return icon;
    }

    // A visible top-level window of `p` with this title and, when given, this _NET_WM_WINDOW_TYPE
    // (message boxes are dialogs, the main window is a normal window).
    std::optional<WindowInfo> waitForWindow(ChildProcess& p, const std::string& title,
                                            const std::string& type = {})
    {
        std::optional<WindowInfo> found;
        waitUntil(
            [&] {
                for (const auto& w : session_.x().visibleWindows(p.pid(), title)) {
                    if (type.empty() || std::find(w.types.begin(), w.types.end(), type) != w.types.end()) {
                        found = w;
                    }
                }
                return found.has_value();
            },
            kAppear);
        return found;
    }

    bool isVisible(ChildProcess& p, const std::string& title)
    {
        return !session_.x().visibleWindows(p.pid(), title).empty();
    }

    // A button press (and release) in the middle of the tray icon, as a user's mouse does it.
    // A second press of the same button at the same place within the double-click time is a
    // double click, on which the icon does nothing (by design), so a quick test waits that time out.
    void pressIcon(const WindowInfo& icon, int button)
    {
        if (button == lastIconButton_)
            std::this_thread::sleep_until(lastIconPress_ + kDoubleClickTime);
        lastIconButton_ = button;
        lastIconPress_ = std::chrono::steady_clock::now();
        const auto result =
            session_.xdotool({"mousemove", "--window", std::to_string(icon.id),
                              std::to_string(icon.width / 2), std::to_string(icon.height / 2), "mousedown",
                              std::to_string(button), "mouseup", std::to_string(button)});
        EXPECT_TRUE(result.ok()) << result.output;
    }

    bool hasState(xcb_window_t id, const std::string& state)
    {
        for (const auto& w : session_.x().windows())
            if (w.id == id)
                return std::find(w.states.begin(), w.states.end(), state) != w.states.end();
        return false;
    }

    // Opens the tray menu with a right press on the icon and picks an entry by its access letter.
    void chooseFromTrayMenu(ChildProcess& p, const WindowInfo& icon, const std::string& letter)
    {
        pressIcon(icon, 3);
        ASSERT_TRUE(waitUntil([&] { return !session_.x().visibleMenus(p.pid()).empty(); }, kAppear))
            << "right press on the icon did not open the tray menu";
        // The menu takes the keyboard only after it is mapped; a key sent in between goes elsewhere.
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(session_.xdotool({"key", letter}).ok());
        ASSERT_TRUE(waitUntil([&] { return session_.x().visibleMenus(p.pid()).empty(); }, kEnd))
            << "the menu stayed open after " << letter;
    }

    // Activates a top-level window through the window manager, then types `key`.
    bool pressKeyIn(const WindowInfo& window, const std::string& key)
    {
        const auto activate = session_.xdotool({"windowactivate", "--sync", std::to_string(window.id)});
        const auto press = session_.xdotool({"key", "--clearmodifiers", key});
        EXPECT_TRUE(activate.ok()) << "windowactivate: " << activate.output;
        EXPECT_TRUE(press.ok()) << "key: " << press.output;
        return activate.ok() && press.ok();
    }

    // The first start of a fresh store shows the start-help window; Escape closes it.
    void dismissStartHelp(ChildProcess& p)
    {
        const auto help = waitForWindow(p, kStartHelpTitle);
        ASSERT_TRUE(help) << "no start-help window on the first start";
        pressKeyIn(*help, "Escape");
        ASSERT_TRUE(waitUntil([&] { return !isVisible(p, kStartHelpTitle); }, kEnd)) << "Escape left it open";
    }

    StoreFile store() const
    {
        return StoreFile((session_.configHome() / "Quorvel" / "Lumarick.sqlite3").string());
    }

    bool waitForStoreValue(const std::string& section, const std::string& name, const std::string& expected)
    {
        return waitUntil([&] { return store().value(section, name) == expected; }, kAppear);
    }

    // Another program copies the text: xclip takes the clipboard and serves it in the background.
    void copy(const std::string& text)
    {
        const fs::path file = session_.root() / "copied.txt";
        {
            std::FILE* out = std::fopen(file.c_str(), "wb");
            ASSERT_TRUE(out);
            std::fwrite(text.data(), 1, text.size(), out);
            std::fclose(out);
        }
        // xclip stays behind as the owner; its output must not hold the command's pipe open.
        const auto result = runCommand(
            {"/bin/sh", "-c", "xclip -selection clipboard -i \"$1\" >/dev/null 2>&1", "sh", file.string()},
            session_.toolEnvironment(), kEnd);
        ASSERT_TRUE(result.ok()) << result.output;
    }

    // The stored Clip-List, slot 0 to 24.
    std::vector<std::string> clipEntries() const
    {
        std::vector<std::string> entries;
        for (int n = 0; n <= 24; ++n) {
            const std::string section = "ClipEntry" + std::to_string(n);
            entries.push_back(store().value(section, section).value_or("(missing)"));
        }
        return entries;
    }

    // Starts the program on a fresh store and waits until it watches the clipboard.
    ChildProcess* launchWatching(const std::string& name)
    {
        ChildProcess* p = launch(name);
        if (!p)
            return nullptr;
        dismissStartHelp(*p);
        EXPECT_TRUE(waitForIcon(*p)) << "no tray icon";
        return p;
    }

    // A session, the program on a fresh store, and a first text copied and stored.
    ChildProcess* launchWithFirstCopy(const std::string& first)
    {
        startSession(true);
        ChildProcess* p = launchWatching("lumarick");
        if (!p)
            return nullptr;
        copy(first);
        EXPECT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", first)) << "never stored: " << first;
        return p;
    }

    // The test helper clipowner with these arguments, once it owns the clipboard.
    std::unique_ptr<ChildProcess> startClipOwner(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv = {LUMARICK_E2E_CLIPOWNER};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string error;
        auto owner = session_.spawn(argv, session_.toolEnvironment(), "clipowner", &error);
        EXPECT_TRUE(owner) << error;
        EXPECT_TRUE(waitUntil([&] { return session_.logs().find("owned") != std::string::npos; }, kAppear))
            << "clipowner did not take the clipboard";
        return owner;
    }

    // Everything the store keeps on disk, the write-ahead log included.
    std::string storeBytes() const
    {
        std::string bytes;
        for (const std::string& path : {store().path(), store().path() + "-wal"}) {
            std::FILE* in = std::fopen(path.c_str(), "rb");
            if (!in)
                continue;
            char buffer[65536];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
                bytes.append(buffer, n);
            std::fclose(in);
        }
        return bytes;
    }

    // A left click at (x, y) inside a window, as a user's mouse does it.
    void clickIn(const WindowInfo& window, int x, int y)
    {
        const auto result = session_.xdotool({"mousemove", "--window", std::to_string(window.id),
                                              std::to_string(x), std::to_string(y), "click", "1"});
        EXPECT_TRUE(result.ok()) << result.output;
        // The click's events reach the program before the next step of the test.
        std::this_thread::sleep_for(300ms);
    }

    // Shows the main window from the tray icon and waits until it is active.
    std::optional<WindowInfo> showMainWindow(ChildProcess& p)
    {
        const auto icon = waitForIcon(p);
        EXPECT_TRUE(icon);
        if (!icon)
            return std::nullopt;
        pressIcon(*icon, 1);
        const auto window = waitForWindow(p, kMainTitle);
        EXPECT_TRUE(window);
        if (!window)
            return std::nullopt;
        EXPECT_TRUE(waitUntil([&] { return session_.x().activeWindow() == window->id; }, kEnd));
        return window;
    }

    // The sqlite3 shell takes the store's write lock, as another program may, and keeps it until
    // let go; letting go waits until it has ended.
    struct StoreHolder {
        std::unique_ptr<ChildProcess> shell;
        fs::path releaseFlag;

        bool letGo()
        {
            std::FILE* flag = std::fopen(releaseFlag.c_str(), "w");
            if (flag)
                std::fclose(flag);
            return flag && shell->waitForExit(kEnd).has_value();
        }
    };
    std::optional<StoreHolder> holdStore()
    {
        StoreHolder holder;
        holder.releaseFlag = session_.root() / "release-the-store";
        const std::string script =
            "{ printf '%s\\n' 'BEGIN EXCLUSIVE;' 'UPDATE vals SET data = data;';"
            "  while [ ! -e \"$2\" ]; do sleep 0.05; done; printf 'COMMIT;\\n'; } | sqlite3 \"$1\"";
        std::string error;
        holder.shell =
            session_.spawn({"/bin/sh", "-c", script, "sh", store().path(), holder.releaseFlag.string()},
                           session_.toolEnvironment(), "sqlite3", &error);
        EXPECT_TRUE(holder.shell) << error;
        if (!holder.shell || !waitUntil([&] { return store().heldByAnother(); }, kAppear, 20ms)) {
            ADD_FAILURE() << "sqlite3 did not take the store's lock";
            return std::nullopt;
        }
        return holder;
    }

    bool keys(const std::vector<std::string>& names)
    {
        std::vector<std::string> argv = {"key", "--delay", "150"};
        argv.insert(argv.end(), names.begin(), names.end());
        const bool ok = session_.xdotool(argv).ok();
        std::this_thread::sleep_for(300ms);
        return ok;
    }

    // The accessibility bus as a desktop session offers it: a session bus of the test's own, on which
    // at-spi-bus-launcher offers the accessibility bus (a bus daemon of its own, ended with it), and the
    // registry of the applications on that bus. Ended in the reverse order.
    struct Accessibility {
        std::unique_ptr<ChildProcess> sessionBus;
        std::unique_ptr<ChildProcess> launcher;
        std::unique_ptr<ChildProcess> registry;
        Environment env; // the two buses' addresses, for the program and the probe

        ~Accessibility()
        {
            for (auto* process : {&registry, &launcher, &sessionBus})
                if (*process)
                    (*process)->stop();
        }
    };
    std::unique_ptr<Accessibility> startAccessibility()
    {
        for (const char* daemon : {kBusLauncher, kRegistry})
            if (!fs::exists(daemon)) {
                ADD_FAILURE() << daemon << " is missing: scripts/bootstrap.sh installs at-spi2-core";
                return nullptr;
            }
        auto a = std::make_unique<Accessibility>();
        const fs::path socket = session_.runtimeDir() / "session-bus";
        Environment env = session_.toolEnvironment();
        env["XDG_RUNTIME_DIR"] = session_.runtimeDir().string(); // where the launcher puts its bus
        env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + socket.string();
        std::string error;
        a->sessionBus = session_.spawn(
            {"dbus-daemon", "--session", "--nofork", "--address=" + env["DBUS_SESSION_BUS_ADDRESS"]}, env,
            "dbus-session", &error);
        if (!a->sessionBus || !waitUntil([&] { return fs::exists(socket); }, kAppear)) {
            ADD_FAILURE() << "no session bus " << error;
            return nullptr;
        }
        a->launcher = session_.spawn({kBusLauncher}, env, "at-spi-bus-launcher", &error);
        const auto address = runCommand({LUMARICK_E2E_ATSPIPROBE, "address", "20"}, env, kAppear);
        if (!a->launcher || !address.ok()) {
            ADD_FAILURE() << "no accessibility bus " << error << address.output;
            return nullptr;
        }
        env["AT_SPI_BUS_ADDRESS"] = address.output.substr(0, address.output.find('\n'));
        a->registry = session_.spawn({kRegistry}, env, "at-spi2-registryd", &error);
        const auto registry = runCommand({LUMARICK_E2E_ATSPIPROBE, "registry", "20"}, env, kAppear);
        if (!a->registry || !registry.ok()) {
            ADD_FAILURE() << "no registry " << error << registry.output;
            return nullptr;
        }
        a->env = env;
        return a;
    }
    // One request of a screen reader or a voice-control tool (see tests/e2e/atspiprobe.cpp).
    CommandResult atspi(const Accessibility& a, std::vector<std::string> request)
    {
        request.insert(request.begin(), LUMARICK_E2E_ATSPIPROBE);
        return runCommand(request, a.env, kAppear);
    }
    // The text of the object with this accessible name, as a screen reader reads it.
    std::string accessibleText(const Accessibility& a, const std::string& name)
    {
        const auto result = atspi(a, {"text", name});
        return result.ok() ? result.output.substr(0, result.output.rfind('\n')) : "(unread) " + result.output;
    }

    X11Session session_;
    std::vector<std::unique_ptr<ChildProcess>> programs_;
    int lastIconButton_ = 0;
    std::chrono::steady_clock::time_point lastIconPress_;
};

// Places in the main window (pixels inside its client area, 361 x 425 at 96 DPI), measured on the
// pages as they are laid out with Debian's default fonts.
struct Place {
    int x;
    int y;
};
constexpr Place kCurrentEntryBox{170, 150}; // Text0, the upper part of the Clip page
constexpr Place kWatchButton{45, 192};
constexpr Place kActivateButton{180, 230};

// A picture of 1 x 1 pixel in PNG form.
const unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                              0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                              0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
                              0x0c, 0x49, 0x44, 0x41, 0x54, 0x08, 0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
                              0x00, 0x03, 0x01, 0x01, 0x00, 0x18, 0xdd, 0x8d, 0xb0, 0x00, 0x00, 0x00,
                              0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST_F(LumarickE2E, TrayIconShowsWindowOnLeftPressAndMenuExitEndsCleanly)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true));
    ChildProcess* lumarick = launch("lumarick");
    ASSERT_TRUE(lumarick);

    const auto icon = waitForIcon(*lumarick);
    ASSERT_TRUE(icon) << "the tray host never embedded an icon of the program";
    ASSERT_NO_FATAL_FAILURE(dismissStartHelp(*lumarick));
    EXPECT_FALSE(isVisible(*lumarick, kMainTitle)) << "the main window must stay hidden after start-up";

    pressIcon(*icon, 1);
    const auto window = waitForWindow(*lumarick, kMainTitle);
    ASSERT_TRUE(window) << "left press on the icon did not show the main window";
    EXPECT_TRUE(waitUntil([&] { return session_.x().activeWindow() == window->id; }, kEnd))
        << "the main window was shown but not made the active window";

    // "&Always on Top" is on by default: the window manager keeps the window above the others, and
    // switching it off in the menu takes it out of that band on the same window, not a new one.
    EXPECT_TRUE(hasState(window->id, "_NET_WM_STATE_ABOVE"));
    ASSERT_NO_FATAL_FAILURE(chooseFromTrayMenu(*lumarick, *icon, "a"));
    EXPECT_TRUE(waitUntil([&] { return !hasState(window->id, "_NET_WM_STATE_ABOVE"); }, kEnd))
        << "\"&Always on Top\" did not take the main window out of the topmost band";
    EXPECT_TRUE(isVisible(*lumarick, kMainTitle));
    EXPECT_EQ(stored(store(), "Intern", "AlwaysOnTop"), "2");
    ASSERT_NO_FATAL_FAILURE(chooseFromTrayMenu(*lumarick, *icon, "a"));
    EXPECT_TRUE(waitUntil([&] { return hasState(window->id, "_NET_WM_STATE_ABOVE"); }, kEnd));
    EXPECT_EQ(stored(store(), "Intern", "AlwaysOnTop"), "1");

    ASSERT_NO_FATAL_FAILURE(chooseFromTrayMenu(*lumarick, *icon, "x"));

    const auto status = lumarick->waitForExit(kEnd);
    ASSERT_TRUE(status) << "E&xit in the tray menu did not end the program";
    EXPECT_TRUE(status->cleanExit()) << status->describe();

    EXPECT_EQ(stored(store(), "Extern", "LumarickVMajor"), "3");
    EXPECT_EQ(stored(store(), "Extern", "LumarickVMinor"), "20");
    EXPECT_EQ(stored(store(), "Extern", "LumarickVRev"), "256");
    // The lists hold what users copy: nobody else may read the store.
    EXPECT_EQ(octal(fs::status(session_.configHome() / "Quorvel").permissions()), "700");
    EXPECT_EQ(octal(fs::status(store().path()).permissions()), "600");
}

TEST_F(LumarickE2E, SecondStartIsRefusedAndLeavesTheFirstWithItsIcon)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true));
    ChildProcess* first = launch("first");
    ASSERT_TRUE(first);
    const auto icon = waitForIcon(*first);
    ASSERT_TRUE(icon);
    ASSERT_NO_FATAL_FAILURE(dismissStartHelp(*first));

    ChildProcess* second = launch("second");
    ASSERT_TRUE(second);
    const auto refusal = waitForWindow(*second, kAbortedTitle);
    ASSERT_TRUE(refusal) << "no \"" << kAbortedTitle << "\" message from the second start";
    EXPECT_FALSE(session_.x().embeddedTrayIcon(second->pid())) << "the refused start added a tray icon";

    pressKeyIn(*refusal, "Return");
    const auto status = second->waitForExit(kEnd);
    ASSERT_TRUE(status) << "the refused start did not end after its message";
    EXPECT_TRUE(status->cleanExit()) << status->describe();

    EXPECT_TRUE(first->running());
    const auto iconAfter = session_.x().embeddedTrayIcon(first->pid());
    ASSERT_TRUE(iconAfter) << "the first instance lost its tray icon";
    EXPECT_EQ(iconAfter->id, icon->id);
}

TEST_F(LumarickE2E, SigtermShowsTheTaskManagerMessageThenEndsCleanly)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true));
    ChildProcess* lumarick = launch("lumarick");
    ASSERT_TRUE(lumarick);
    const auto icon = waitForIcon(*lumarick);
    ASSERT_TRUE(icon);
    ASSERT_NO_FATAL_FAILURE(dismissStartHelp(*lumarick));

    ASSERT_TRUE(lumarick->sendSignal(SIGTERM));
    const auto message = waitForWindow(*lumarick, kTerminatedTitle);
    ASSERT_TRUE(message) << "no \"" << kTerminatedTitle << "\" message after SIGTERM";
    // While the message waits, nothing of the store is held back: another reader sees it whole.
    EXPECT_EQ(stored(store(), "Extern", "LumarickVMajor"), "3");
    EXPECT_EQ(stored(store(), "Intern", "StartHelp"), "Yes");

    pressKeyIn(*message, "Return");
    const auto status = lumarick->waitForExit(kEnd);
    ASSERT_TRUE(status) << "Return on the message did not end the program";
    EXPECT_TRUE(status->cleanExit()) << status->describe();
}

TEST_F(LumarickE2E, SecondSigtermWhileTheMessageShowsEndsAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true));
    ChildProcess* lumarick = launch("lumarick");
    ASSERT_TRUE(lumarick);
    ASSERT_TRUE(waitForIcon(*lumarick));

    ASSERT_TRUE(lumarick->sendSignal(SIGTERM));
    ASSERT_TRUE(waitForWindow(*lumarick, kTerminatedTitle));
    ASSERT_TRUE(lumarick->sendSignal(SIGTERM));
    const auto status = lumarick->waitForExit(kEnd);
    ASSERT_TRUE(status) << "a second SIGTERM did not end the program";
    EXPECT_TRUE(status->cleanExit()) << status->describe();
}

class LumarickQuietSignal : public LumarickE2E, public ::testing::WithParamInterface<int> {};

TEST_P(LumarickQuietSignal, EndsCleanlyWithoutMessage)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true));
    ChildProcess* lumarick = launch("lumarick");
    ASSERT_TRUE(lumarick);
    ASSERT_TRUE(waitForIcon(*lumarick));
    ASSERT_NO_FATAL_FAILURE(dismissStartHelp(*lumarick));

    ASSERT_TRUE(lumarick->sendSignal(GetParam()));
    bool messageShown = false;
    const bool ended = waitUntil(
        [&] {
            messageShown = messageShown || isVisible(*lumarick, kTerminatedTitle);
            return !lumarick->running();
        },
        kEnd, 50ms);
    ASSERT_TRUE(ended) << "the program did not end";
    EXPECT_FALSE(messageShown);
    EXPECT_TRUE(lumarick->exitStatus()->cleanExit()) << lumarick->exitStatus()->describe();
    EXPECT_EQ(stored(store(), "Intern", "StartHelp"), "Yes");
}

INSTANTIATE_TEST_SUITE_P(Signals, LumarickQuietSignal, ::testing::Values(SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST_F(LumarickE2E, WithoutTrayHostShowsTheMainWindowAndALaterHostEmbedsTheIcon)
{
    ASSERT_NO_FATAL_FAILURE(startSession(false));
    ChildProcess* lumarick = launch("lumarick");
    ASSERT_TRUE(lumarick);

    // After a few seconds without a tray: the main window, and a message box with the same title.
    EXPECT_TRUE(waitForWindow(*lumarick, kMainTitle, "_NET_WM_WINDOW_TYPE_NORMAL"))
        << "without a tray the main window must show";
    const auto message = waitForWindow(*lumarick, kMainTitle, "_NET_WM_WINDOW_TYPE_DIALOG");
    ASSERT_TRUE(message) << "no message about the missing tray";
    pressKeyIn(*message, "Return");
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto left = session_.x().visibleWindows(lumarick->pid(), kMainTitle);
            return left.size() == 1 && left.front().id != message->id;
        },
        kEnd))
        << "Return must close the message and leave the main window open";
    EXPECT_TRUE(lumarick->running());

    std::string error;
    ASSERT_TRUE(session_.startTrayHost(&error)) << error;
    EXPECT_TRUE(waitForIcon(*lumarick)) << "a tray host that appeared later did not get the icon";
}

TEST_F(LumarickE2E, SigtermWhileAnotherMessageIsOpenStillEnds)
{
    ASSERT_NO_FATAL_FAILURE(startSession(false));
    ChildProcess* lumarick = launch("lumarick");
    ASSERT_TRUE(lumarick);
    // Without a tray the program opens a message of its own and waits for an answer.
    ASSERT_TRUE(waitForWindow(*lumarick, kMainTitle, "_NET_WM_WINDOW_TYPE_DIALOG"));

    ASSERT_TRUE(lumarick->sendSignal(SIGTERM));
    const auto message = waitForWindow(*lumarick, kTerminatedTitle);
    ASSERT_TRUE(message) << "SIGTERM during another message must still end the program";
    pressKeyIn(*message, "Return");
    const auto status = lumarick->waitForExit(kEnd);
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_TRUE(status->cleanExit()) << status->describe();
}

TEST_F(LumarickE2E, TasksTypedOnTheToDoTabAreStoredAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true));
    ChildProcess* lumarick = launch("lumarick");
    ASSERT_TRUE(lumarick);
    const auto icon = waitForIcon(*lumarick);
    ASSERT_TRUE(icon);
    ASSERT_NO_FATAL_FAILURE(dismissStartHelp(*lumarick));

    // The window is built at its first show with the focus on the tabs; it opens on "Clip",
    // Ctrl+Tab walks to "ToDo", and Tab goes on into its task box.
    pressIcon(*icon, 1);
    const auto window = waitForWindow(*lumarick, kMainTitle);
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitUntil([&] { return session_.x().activeWindow() == window->id; }, kEnd));
    ASSERT_TRUE(
        session_.xdotool({"key", "--delay", "100", "ctrl+Tab", "ctrl+Tab", "ctrl+Tab", "ctrl+Tab", "Tab"})
            .ok());
    for (const char* task : {"Buy bread", "Call Bob"}) {
        ASSERT_TRUE(session_.xdotool({"type", "--delay", "20", task}).ok());
        ASSERT_TRUE(session_.xdotool({"key", "Return"}).ok());
    }
    EXPECT_TRUE(waitForStoreValue("ToDoEntry0", "ToDoEntry0", "Buy bread"));
    EXPECT_TRUE(waitForStoreValue("ToDoEntry1", "ToDoEntry1", "Call Bob")) << "Return added no line break";
    EXPECT_EQ(stored(store(), "ToDoEntry1", "Check"), "False");

    ASSERT_NO_FATAL_FAILURE(chooseFromTrayMenu(*lumarick, *icon, "x"));
    const auto status = lumarick->waitForExit(kEnd);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->cleanExit()) << status->describe();
    EXPECT_EQ(stored(store(), "ToDoEntry0", "ToDoEntry0"), "Buy bread");
}

TEST_F(LumarickE2E, SettingsChosenFromTheTrayMenuAreStoredByTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true));
    // A fresh account has no autostart folder of its own: the start makes it.
    const fs::path autostart = session_.configHome() / "autostart";
    ChildProcess* lumarick = launch("lumarick");
    ASSERT_TRUE(lumarick);
    const auto icon = waitForIcon(*lumarick);
    ASSERT_TRUE(icon);
    ASSERT_NO_FATAL_FAILURE(dismissStartHelp(*lumarick));
    const fs::path entry = autostart / "example.quorvel.Lumarick.desktop";
    ASSERT_TRUE(waitUntil([&] { return fs::exists(entry); }, kAppear))
        << "the start writes the auto-start entry";

    ASSERT_NO_FATAL_FAILURE(chooseFromTrayMenu(*lumarick, *icon, "s"));
    const auto settings = waitForWindow(*lumarick, "Lumarick Settings");
    ASSERT_TRUE(settings) << "no settings dialog";
    ASSERT_TRUE(waitUntil([&] { return session_.x().activeWindow() == settings->id; }, kEnd));
    // The focus starts on the chosen option; Tab reaches the auto-start box, then the Clip-List size.
    ASSERT_TRUE(
        session_
            .xdotool({"key", "--delay", "100", "Tab", "space", "Tab", "Tab", "Tab", "Tab", "Tab", "ctrl+a"})
            .ok());
    ASSERT_TRUE(session_.xdotool({"type", "--delay", "20", "150"}).ok());
    ASSERT_TRUE(session_.xdotool({"key", "Return"}).ok());
    ASSERT_TRUE(waitUntil([&] { return !isVisible(*lumarick, "Lumarick Settings"); }, kEnd))
        << "Return left it open";

    EXPECT_TRUE(waitForStoreValue("Intern", "ClipEntriesMax", "99"));
    EXPECT_EQ(stored(store(), "Intern", "Insert"), "1");
    EXPECT_EQ(stored(store(), "Intern", "PermEntriesMax"), "24");
    std::string text;
    {
        std::ifstream in(entry);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(text.find("\nHidden=true\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nX-Lumarick-Run=No\n"), std::string::npos) << text;

    ASSERT_NO_FATAL_FAILURE(chooseFromTrayMenu(*lumarick, *icon, "x"));
    const auto status = lumarick->waitForExit(kEnd);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->cleanExit()) << status->describe();
}

TEST_F(LumarickE2E, CopiedTextsLandInTheStoreNewestFirstWithoutDuplicates)
{
    startSession(true);
    ChildProcess* p = launchWatching("lumarick");
    ASSERT_TRUE(p);
    for (const char* text : {"first", "second", "third", "first"}) {
        copy(text);
        ASSERT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", text)) << "never stored: " << text;
    }
    const std::vector<std::string> entries = clipEntries();
    EXPECT_EQ(entries[0], "first");
    EXPECT_EQ(entries[1], "third");
    EXPECT_EQ(entries[2], "second");
    EXPECT_EQ(entries[3], "") << "the empty start entry went when the first text came";
}

TEST_F(LumarickE2E, TwoCopiesTwentyMillisecondsApartBothLandInOrder)
{
    startSession(true);
    ASSERT_TRUE(launchWatching("lumarick"));
    // A user name and then a password, taken from a password manager's two buttons.
    for (int trial = 0; trial < 5; ++trial) {
        const std::string user = "user " + std::to_string(trial);
        const std::string password = "password " + std::to_string(trial);
        ASSERT_NO_FATAL_FAILURE(copy(user));
        std::this_thread::sleep_for(20ms);
        ASSERT_NO_FATAL_FAILURE(copy(password));
        ASSERT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", password)) << "never stored: " << password;
        EXPECT_EQ(stored(store(), "ClipEntry1", "ClipEntry1"), user) << "trial " << trial;
    }
}

TEST_F(LumarickE2E, AClipboardOwnerThatNeverAnswersFreezesNothing)
{
    ChildProcess* p = launchWithFirstCopy("before");
    ASSERT_TRUE(p);
    auto silent = startClipOwner({"silent"});

    // A program blocked in a clipboard read would not react to the tray icon for many seconds.
    const auto icon = waitForIcon(*p);
    ASSERT_TRUE(icon);
    pressIcon(*icon, 1);
    EXPECT_TRUE(waitUntil([&] { return !session_.x().visibleWindows(p->pid(), kMainTitle).empty(); }, 8s))
        << "the main window did not show while the clipboard owner stayed silent";

    copy("after");
    EXPECT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", "after"));
    EXPECT_EQ(stored(store(), "ClipEntry1", "ClipEntry1"), "before");
}

TEST_F(LumarickE2E, AnOwnerThatAnswersOnlyLaterIsAskedAgain)
{
    ASSERT_TRUE(launchWithFirstCopy("before"));
    // Its first requests go unanswered past the reader's deadline.
    auto late = startClipOwner({"late", "1500", "answered late"});
    EXPECT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", "answered late"));
    EXPECT_EQ(stored(store(), "ClipEntry1", "ClipEntry1"), "before");
}

TEST_F(LumarickE2E, AnOwnerStillSilentWhenTheProgramStartsIsAskedAgainUntilItAnswers)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true));
    // A restart while the owner of the clipboard does not answer yet: the first readings fail, and
    // a request to read again that came while a reading was under way must not be lost.
    auto late = startClipOwner({"late", "2500", "answered after the start"});
    ChildProcess* p = launchWatching("lumarick");
    ASSERT_TRUE(p);
    EXPECT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", "answered after the start"))
        << "the top entry is " << stored(store(), "ClipEntry0", "ClipEntry0");
}

TEST_F(LumarickE2E, ATextBehindTenThousandTargetsIsTakenIn)
{
    ASSERT_TRUE(launchWithFirstCopy("before"));
    // UTF8_STRING is the last of 10000 forms: a reader that looks at the start of the list alone
    // finds no text and puts an empty entry on top, pushing out the oldest.
    auto owner = startClipOwner({"targets", "10000", "behind many targets"});
    EXPECT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", "behind many targets"))
        << "the top entry is " << stored(store(), "ClipEntry0", "ClipEntry0");
    EXPECT_EQ(stored(store(), "ClipEntry1", "ClipEntry1"), "before");
}

// The processor time a process has used so far (user and system), from /proc/PID/stat.
std::chrono::milliseconds cpuTime(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    // The command name in parentheses may hold blanks: the fields are counted after its end.
    const std::size_t end = stat.rfind(')');
    if (end == std::string::npos)
        return std::chrono::milliseconds::max();
    std::istringstream fields(stat.substr(end + 1));
    std::string skipped;
    for (int field = 3; field <= 13; ++field)
        fields >> skipped;
    long long user = 0;
    long long system = 0;
    fields >> user >> system;
    return std::chrono::milliseconds((user + system) * 1000 / ::sysconf(_SC_CLK_TCK));
}

// How many transfers clipowner's endless mode has begun so far.
int transfersBegun(const fs::path& log)
{
    std::ifstream in(log);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        count += line.rfind("transfer ", 0) == 0 ? 1 : 0;
    return count;
}

TEST_F(LumarickE2E, AnEndlessTransferIsTakenInCutAndCostsNothingWhileItsOwnerHoldsTheClipboard)
{
    ChildProcess* p = launchWithFirstCopy("before");
    ASSERT_TRUE(p);
    // Chunks of 4 KiB as fast as they are taken, for ever.
    auto owner = startClipOwner({"endless", "4096", "0"});
    const std::string cut(16362, 'x');
    EXPECT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", cut))
        << "the top entry holds " << stored(store(), "ClipEntry0", "ClipEntry0").size() << " bytes";
    EXPECT_EQ(stored(store(), "ClipEntry1", "ClipEntry1"), "before");

    // Once the entry's characters are there the transfer is left: the owner, still holding the
    // clipboard and ready to send more, costs the program nothing. Reading to the end (there is
    // none) or asking again took a fifth of a core and more. The bound is far above what the idle
    // program uses in 5 s (a few milliseconds), so that a busy test machine does not fail it.
    const auto before = cpuTime(p->pid());
    std::this_thread::sleep_for(5s);
    const auto used = cpuTime(p->pid()) - before;
    RecordProperty("processor_ms_in_5_s", static_cast<int>(used.count()));
    EXPECT_LT(used.count(), 100) << "ms of processor time in 5 s";
    EXPECT_EQ(transfersBegun(session_.logPath("clipowner")), 1) << "the owner was asked again";
}

TEST_F(LumarickE2E, AnOwnerWhoseTransferRanOutOfTimeIsAskedAgainOnlyWhenTheClipboardChanges)
{
    ASSERT_TRUE(launchWithFirstCopy("before"));
    // 16 bytes every 100 ms: the entry's characters would take over an hour, the transfer is given
    // up at its time limit (10 s), and asking again would only start the same again.
    auto owner = startClipOwner({"endless", "16", "100"});
    ASSERT_TRUE(waitUntil([&] { return transfersBegun(session_.logPath("clipowner")) >= 1; }, kAppear));
    std::this_thread::sleep_for(14s);
    EXPECT_EQ(transfersBegun(session_.logPath("clipowner")), 1) << "the owner was asked again";
    EXPECT_EQ(stored(store(), "ClipEntry0", "ClipEntry0"), "before");

    copy("after");
    EXPECT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", "after"));
}

TEST_F(LumarickE2E, APasswordManagersSecretIsNeverStored)
{
    ASSERT_TRUE(launchWithFirstCopy("public"));
    auto secret = startClipOwner({"secret", "hunter2-secret"});
    // Several watcher intervals with the secret on the clipboard.
    std::this_thread::sleep_for(1500ms);

    copy("later");
    ASSERT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", "later"));
    const std::vector<std::string> entries = clipEntries();
    EXPECT_EQ(entries[1], "public");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "hunter2-secret"), 0);
    const std::string bytes = storeBytes();
    EXPECT_NE(bytes.find("public"), std::string::npos) << "the store's files were not read";
    EXPECT_EQ(bytes.find("hunter2-secret"), std::string::npos) << "the secret is in the store's files";
}

TEST_F(LumarickE2E, CopiesAndASettingMadeWhileAnotherProgramHoldsTheStoreLandWhenItLetsGo)
{
    ChildProcess* p = launchWithFirstCopy("before");
    ASSERT_TRUE(p);
    const auto icon = waitForIcon(*p);
    ASSERT_TRUE(icon);
    auto holder = holdStore();
    ASSERT_TRUE(holder);

    for (const char* text : {"held 1", "held 2", "held 3"}) {
        copy(text);
        // The watcher takes a change in at its next tick, 250 ms at most.
        std::this_thread::sleep_for(400ms);
    }
    // The program answers meanwhile: the window shows, and "Always on Top" is switched off.
    pressIcon(*icon, 1);
    ASSERT_TRUE(waitForWindow(*p, kMainTitle)) << "the main window did not show while the store was held";
    ASSERT_NO_FATAL_FAILURE(chooseFromTrayMenu(*p, *icon, "a"));
    EXPECT_TRUE(store().heldByAnother());
    EXPECT_EQ(stored(store(), "ClipEntry0", "ClipEntry0"), "before");

    ASSERT_TRUE(holder->letGo());
    EXPECT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", "held 3"));
    EXPECT_TRUE(waitForStoreValue("Intern", "AlwaysOnTop", "2"));
    const std::vector<std::string> entries = clipEntries();
    EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.begin() + 5),
              (std::vector<std::string>{"held 3", "held 2", "held 1", "before", ""}));
    EXPECT_TRUE(p->running());
}

TEST_F(LumarickE2E, AStoreHeldAtStartIsTakenInOnceFreeWithoutLosingWhatItHolds)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true));
    // An earlier run's store, written without a write-ahead log by another program, which is in a
    // transaction on it when the program starts: nothing of it can be read.
    fs::create_directories(store().path().substr(0, store().path().rfind('/')));
    const auto made = runCommand(
        {"sqlite3", store().path(),
         "CREATE TABLE keys(path TEXT PRIMARY KEY);"
         "CREATE TABLE vals(path TEXT, name TEXT, type INTEGER, data BLOB, PRIMARY KEY(path, name));"
         "INSERT INTO keys VALUES('Software\\Quorvel\\Lumarick\\ClipEntry0'),"
         " ('Software\\Quorvel\\Lumarick\\Intern');"
         "INSERT INTO vals VALUES('Software\\Quorvel\\Lumarick\\ClipEntry0', 'ClipEntry0', 1, 'stored "
         "before'),"
         " ('Software\\Quorvel\\Lumarick\\Intern', 'StartHelp', 1, 'No');"},
        currentEnvironment(), kEnd);
    ASSERT_TRUE(made.ok()) << made.output;
    auto holder = holdStore();
    ASSERT_TRUE(holder);

    ChildProcess* p = launch("lumarick");
    ASSERT_TRUE(p);
    ASSERT_TRUE(waitForIcon(*p));
    // On the defaults meanwhile: the start-help window shows, and the start-up resets its setting
    // as for settings of an older version. That reset must not reach the store.
    ASSERT_TRUE(waitForWindow(*p, kStartHelpTitle));
    copy("copied while the store was held");
    std::this_thread::sleep_for(400ms);

    ASSERT_TRUE(holder->letGo());
    EXPECT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", "copied while the store was held"));
    EXPECT_EQ(stored(store(), "ClipEntry1", "ClipEntry1"), "stored before");
    EXPECT_EQ(stored(store(), "Intern", "StartHelp"), "No") << "a default was written over the user's choice";
    EXPECT_EQ(stored(store(), "Extern", "LumarickVMajor"), "3");
}

// A copied text of the fast-copy tests: its number, a body whose length depends on it, and an end
// mark, so that a stored entry cut short shows.
std::string numbered(int n)
{
    return "copy " + std::to_string(n) + ":" + std::string(static_cast<size_t>(n % 97) * 13, 'a' + n % 26) +
           ":end " + std::to_string(n);
}

// A stored Clip-List slot is free ("") or one of the copied texts, whole. Copies come faster than
// the watcher's ticks, so it may have taken fewer texts in than the list has slots.
bool isFreeOrWholeCopy(const std::string& entry)
{
    if (entry.empty())
        return true;
    const auto colon = entry.find(':');
    if (entry.rfind("copy ", 0) != 0 || colon == std::string::npos)
        return false;
    const int n = std::atoi(entry.c_str() + 5);
    return entry == numbered(n);
}

TEST_F(LumarickE2E, FastCopiesAndAKillInTheMiddleLeaveTheListsWhole)
{
    startSession(true);
    ChildProcess* p = launchWatching("lumarick");
    ASSERT_TRUE(p);

    // As fast as a script can copy.
    for (int n = 0; n < 300; ++n)
        ASSERT_NO_FATAL_FAILURE(copy(numbered(n)));
    ASSERT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", numbered(299)));
    std::vector<std::string> entries = clipEntries();
    for (const std::string& entry : entries)
        EXPECT_TRUE(isFreeOrWholeCopy(entry)) << entry.substr(0, 40);
    std::vector<std::string> sorted;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(sorted),
                 [](const std::string& entry) { return !entry.empty(); });
    // Each copy is checked in turn, so the list holds the latest ones, newest first.
    for (size_t i = 0; i + 1 < sorted.size(); ++i)
        EXPECT_GT(std::atoi(sorted[i].c_str() + 5), std::atoi(sorted[i + 1].c_str() + 5)) << "slot " << i;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "an entry stands twice";

    // Killed without warning while the copies go on.
    for (int n = 300; n < 500; ++n) {
        ASSERT_NO_FATAL_FAILURE(copy(numbered(n)));
        if (n == 400)
            p->kill();
    }
    ASSERT_TRUE(p->waitForExit(kEnd));

    const auto integrity =
        runCommand({"sqlite3", store().path(), "PRAGMA integrity_check"}, currentEnvironment(), kEnd);
    EXPECT_EQ(integrity.output, "ok\n");
    const std::vector<std::string> afterKill = clipEntries();
    for (const std::string& entry : afterKill)
        EXPECT_TRUE(isFreeOrWholeCopy(entry)) << entry.substr(0, 40);

    // The next start loads them and, at its own exit, stores them again unchanged but for the
    // clipboard's current text coming on top.
    ChildProcess* again = launch("lumarick-again");
    ASSERT_TRUE(again);
    const auto icon = waitForIcon(*again);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", numbered(499)));
    chooseFromTrayMenu(*again, *icon, "x");
    ASSERT_TRUE(again->waitForExit(kEnd));
    const std::vector<std::string> reloaded = clipEntries();
    for (const std::string& entry : reloaded)
        EXPECT_TRUE(isFreeOrWholeCopy(entry)) << entry.substr(0, 40);
    for (size_t i = 1; i < reloaded.size(); ++i)
        EXPECT_EQ(reloaded[i], afterKill[i - 1]) << "slot " << i;
}

TEST_F(LumarickE2E, AClickOnWatchKeepsTheHoursOfTheNextQuarter)
{
    startSession(true);
    ChildProcess* p = launchWatching("lumarick");
    ASSERT_TRUE(p);
    const auto window = showMainWindow(*p);
    ASSERT_TRUE(window);
    ASSERT_TRUE(keys({"ctrl+Tab", "ctrl+Tab", "ctrl+Tab"})); // Clip, Pad, Calc, Timer
    const std::time_t before = std::time(nullptr);
    clickIn(*window, kWatchButton.x, kWatchButton.y);
    // The disabled "Watch" passed the focus on to the hours box; copying its text shows it.
    ASSERT_TRUE(keys({"ctrl+a", "ctrl+c"}));
    const std::time_t after = std::time(nullptr);
    auto hourOf = [](std::time_t t) {
        std::tm local{};
        localtime_r(&t, &local);
        // The next full quarter: at 45 minutes or later it lies in the next hour.
        return std::to_string(local.tm_min >= 45 ? (local.tm_hour + 1) % 24 : local.tm_hour);
    };
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto top = store().value("ClipEntry0", "ClipEntry0");
            return top == hourOf(before) || top == hourOf(after);
        },
        kAppear))
        << "the hours box holds " << stored(store(), "ClipEntry0", "ClipEntry0");
    clickIn(*window, kActivateButton.x, kActivateButton.y);
    EXPECT_TRUE(isVisible(*p, kMainTitle));
}

TEST_F(LumarickE2E, TheMainWindowIsCentredWithItsFrameOnEveryShow)
{
    startSession(true);
    const QSize screen = session_.x().screenSize();
    auto expectCentred = [&](const QRect& frame, const char* when) {
        EXPECT_LE(std::abs(frame.x() - (screen.width() - frame.width()) / 2), 1) << when;
        EXPECT_LE(std::abs(frame.y() - (screen.height() - frame.height()) / 2), 1) << when;
    };
    // The window manager's frame is known only once it has framed the window: the first show of a
    // start without the start-help window (the second start) is the one that lacked it.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start" : "second start");
        // The start-help window shows on the first start only.
        ChildProcess* p = start == 0 ? launchWatching("lumarick") : launch("lumarick-again");
        ASSERT_TRUE(p);
        const auto window = showMainWindow(*p);
        ASSERT_TRUE(window);
        std::optional<QRect> first;
        ASSERT_TRUE(
            waitUntil([&] { return (first = session_.x().outerFrame(window->id)).has_value(); }, kEnd));
        std::this_thread::sleep_for(300ms); // a second placement, if any, has happened
        first = session_.x().outerFrame(window->id);
        ASSERT_TRUE(first);
        expectCentred(*first, "first show");

        ASSERT_TRUE(keys({"Escape"})); // presses "Minimize"
        ASSERT_TRUE(waitUntil([&] { return !isVisible(*p, kMainTitle); }, kEnd)) << "not hidden to the tray";
        const auto again = showMainWindow(*p);
        ASSERT_TRUE(again);
        std::this_thread::sleep_for(300ms);
        const std::optional<QRect> second = session_.x().outerFrame(again->id);
        ASSERT_TRUE(second);
        EXPECT_EQ(*second, *first) << "the second show moved the window";

        p->stop();
        ASSERT_TRUE(p->exitStatus().has_value());
    }
}

TEST_F(LumarickE2E, APlaceSavedOnTheRightMonitorComesBackThere)
{
    startSession(true);
    // Two monitors side by side on the one screen, as the program's toolkit sees them at its start.
    const QSize screen = session_.x().screenSize();
    const int half = screen.width() / 2;
    // Millimetres of a 96 DPI screen, as Xvfb's own.
    auto mm = [](int pixels) { return std::to_string(pixels * 254 / 960); };
    const std::string size = std::to_string(half) + "/" + mm(half) + "x" + std::to_string(screen.height()) +
                             "/" + mm(screen.height());
    for (const auto& [name, offset, output] :
         {std::tuple{"left", 0, "screen"}, std::tuple{"right", half, "none"}}) {
        const auto made =
            runCommand({"xrandr", "--setmonitor", name, size + "+" + std::to_string(offset) + "+0", output},
                       session_.toolEnvironment(), kEnd);
        ASSERT_TRUE(made.ok()) << made.output;
    }

    ChildProcess* p = launchWatching("lumarick");
    ASSERT_TRUE(p);
    const auto window = showMainWindow(*p);
    ASSERT_TRUE(window);
    ASSERT_TRUE(
        session_.xdotool({"windowmove", std::to_string(window->id), std::to_string(half + 100), "150"}).ok());
    std::optional<QRect> saved;
    ASSERT_TRUE(waitUntil(
        [&] {
            saved = session_.x().outerFrame(window->id);
            return saved && saved->x() > half;
        },
        kEnd))
        << "the window did not move onto the right monitor";
    const auto icon = waitForIcon(*p);
    ASSERT_TRUE(icon);
    ASSERT_NO_FATAL_FAILURE(chooseFromTrayMenu(*p, *icon, "p")); // Save Window&Position
    ASSERT_NO_FATAL_FAILURE(chooseFromTrayMenu(*p, *icon, "x"));
    ASSERT_TRUE(p->waitForExit(kEnd));

    ChildProcess* again = launch("lumarick-again");
    ASSERT_TRUE(again);
    const auto shown = showMainWindow(*again);
    ASSERT_TRUE(shown);
    std::this_thread::sleep_for(300ms);
    const std::optional<QRect> restored = session_.x().outerFrame(shown->id);
    ASSERT_TRUE(restored);
    EXPECT_LE((restored->topLeft() - saved->topLeft()).manhattanLength(), 2)
        << "saved at " << saved->x() << "," << saved->y() << ", shown at " << restored->x() << ","
        << restored->y();
}

TEST_F(LumarickE2E, AnImageAndASecretOnTheClipboardSurviveTheClipTabAndAClickIntoTheBox)
{
    ChildProcess* p = launchWithFirstCopy("older top");
    ASSERT_TRUE(p);
    const auto window = showMainWindow(*p);
    ASSERT_TRUE(window);
    // The box had the focus when the page was left: coming back gives it to the box again.
    clickIn(*window, kCurrentEntryBox.x, kCurrentEntryBox.y);

    const fs::path picture = session_.root() / "picture.png";
    {
        std::ofstream out(picture, std::ios::binary);
        out.write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    }
    ASSERT_TRUE(keys({"ctrl+Tab"}));
    const xcb_window_t textOwner = session_.x().selectionOwner("CLIPBOARD");
    ASSERT_TRUE(
        runCommand({"/bin/sh", "-c", "xclip -selection clipboard -t image/png -i \"$1\" >/dev/null 2>&1",
                    "sh", picture.string()},
                   session_.toolEnvironment(), kEnd)
            .ok());
    // xclip takes the clipboard in the child it leaves behind, after its own start has returned.
    xcb_window_t imageOwner = XCB_WINDOW_NONE;
    ASSERT_TRUE(waitUntil(
        [&] {
            imageOwner = session_.x().selectionOwner("CLIPBOARD");
            return imageOwner != XCB_WINDOW_NONE && imageOwner != textOwner;
        },
        kAppear))
        << "xclip did not take the clipboard";
    std::this_thread::sleep_for(600ms); // the watcher has seen it
    ASSERT_TRUE(keys({"ctrl+shift+Tab"}));
    clickIn(*window, kCurrentEntryBox.x, kCurrentEntryBox.y);
    EXPECT_EQ(session_.x().selectionOwner("CLIPBOARD"), imageOwner) << "the image was replaced";
    const auto targets = runCommand({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"},
                                    session_.toolEnvironment(), kEnd);
    EXPECT_NE(targets.output.find("image/png"), std::string::npos) << targets.output;

    ASSERT_TRUE(keys({"ctrl+Tab"}));
    auto secret = startClipOwner({"secret", "hunter2-secret"});
    const xcb_window_t secretOwner = session_.x().selectionOwner("CLIPBOARD");
    std::this_thread::sleep_for(600ms);
    ASSERT_TRUE(keys({"ctrl+shift+Tab"}));
    clickIn(*window, kCurrentEntryBox.x, kCurrentEntryBox.y);
    EXPECT_EQ(session_.x().selectionOwner("CLIPBOARD"), secretOwner) << "the secret was replaced";
    EXPECT_FALSE(secret->waitForExit(0ms)) << "the secret's owner lost the clipboard";
    // The picture stands as the empty top entry; the secret was never taken in.
    EXPECT_EQ(stored(store(), "ClipEntry0", "ClipEntry0"), "");
    EXPECT_EQ(stored(store(), "ClipEntry1", "ClipEntry1"), "older top");
    EXPECT_EQ(storeBytes().find("hunter2-secret"), std::string::npos);
}

// One process spinning on every core for as long as it lives: a busy machine, on which the program's
// own clipboard writes are answered late.
class BusyCores {
public:
    explicit BusyCores(X11Session& session)
    {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned n = 0; n < cores; ++n) {
            std::string error;
            auto spinner = session.spawn({"/bin/sh", "-c", "while :; do :; done"}, session.toolEnvironment(),
                                         "busy", &error);
            EXPECT_TRUE(spinner) << error;
            if (spinner)
                spinners_.push_back(std::move(spinner));
        }
    }
    ~BusyCores()
    {
        for (auto& spinner : spinners_)
            spinner->kill();
    }

private:
    std::vector<std::unique_ptr<ChildProcess>> spinners_;
};

// Keys as fast as a fast typist's roll-over, a text expander or a loaded machine sends them: the
// clipboard follows the box key by key, and no write of the program's own comes back as a copy of
// somebody else's, however late its reading is answered.
TEST_F(LumarickE2E, FastTypingInTheCurrentEntryBoxEndsAsTypedWithNoOtherRows)
{
    ChildProcess* p = launchWithFirstCopy("older entry");
    ASSERT_TRUE(p);
    copy("top entry");
    ASSERT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", "top entry"));
    const auto window = showMainWindow(*p);
    ASSERT_TRUE(window);
    std::vector<std::string> expectedRows = clipEntries();
    ASSERT_EQ(expectedRows[1], "older entry");

    const std::string typed = "abcdefghijklmnopqrstuvwxyz0123";
    for (const int delayMs : {1, 4, 8}) {
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("a key every " + std::to_string(delayMs) + " ms, round " + std::to_string(round));
            const std::string start(1, static_cast<char>('X' + round));
            {
                BusyCores busy(session_);
                clickIn(*window, kCurrentEntryBox.x, kCurrentEntryBox.y);
                ASSERT_TRUE(session_.xdotool({"key", "ctrl+a"}).ok());
                ASSERT_TRUE(session_.xdotool({"type", start}).ok());
                ASSERT_TRUE(session_.xdotool({"type", "--delay", std::to_string(delayMs), typed}).ok());
                // Late readings of the program's own writes come back while the machine is busy.
                std::this_thread::sleep_for(500ms);
            }
            // Leaving the box stores the list.
            ASSERT_TRUE(keys({"Tab"}));
            const std::string expected = start + typed;
            EXPECT_TRUE(waitForStoreValue("ClipEntry0", "ClipEntry0", expected))
                << "stored top entry: " << stored(store(), "ClipEntry0", "ClipEntry0");
            const auto pasted =
                runCommand({"xclip", "-selection", "clipboard", "-o"}, session_.toolEnvironment(), kEnd);
            EXPECT_EQ(pasted.output, expected);
            expectedRows[0] = expected;
            EXPECT_EQ(clipEntries(), expectedRows);
        }
    }
}

// A screen reader's or a voice-control tool's focus request acts for the user, as a click does: the
// focus rules of the box it leaves and of the box it enters run. A page the tool asks for hands the
// focus on as the toolkit does, which runs none.
TEST_F(LumarickE2E, FocusAskedForOverTheAccessibilityBusRunsTheFocusRules)
{
    ASSERT_NO_FATAL_FAILURE(startSession(true));
    const auto accessibility = startAccessibility();
    ASSERT_TRUE(accessibility);
    // The program finds the accessibility bus as on a desktop, through the session bus: given
    // AT_SPI_BUS_ADDRESS instead, Qt 6.4 connects to that bus but, measured here, offers nothing on it.
    ChildProcess* p =
        launch("lumarick", {{"DBUS_SESSION_BUS_ADDRESS", accessibility->env.at("DBUS_SESSION_BUS_ADDRESS")},
                            {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}});
    ASSERT_TRUE(p);
    ASSERT_NO_FATAL_FAILURE(dismissStartHelp(*p));
    const auto icon = waitForIcon(*p);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(showMainWindow(*p));
    ASSERT_TRUE(atspi(*accessibility, {"wait", "Calculator display", "20"}).ok()) << "not on the bus";

    const std::string padSize = "Maximum Number of Entries in the Pad-List:";
    const struct {
        const char* what;
        std::vector<std::string> request;
        std::string box; // whose text is then read, when given
        const char* text;
    } steps[] = {
        {"into the Clip page's box", {"focus", "Current clipboard entry"}, {}, nullptr},
        {"to the Calc page: the display takes the focus unasked",
         {"press", "Calc", "page tab"},
         "Calculator display",
         "0"},
        {"out of the display", {"focus", "CE"}, "Calculator display", "0"},
        {"into the display: ready for a new number",
         {"focus", "Calculator display"},
         "Calculator display",
         ""},
        {"out of it: an empty display shows 0", {"focus", "CE"}, "Calculator display", "0"},
        {"to the Timer page", {"press", "Timer", "page tab"}, "Hours", "0"},
        {"into a time box: emptied", {"focus", "Hours"}, "Hours", ""},
        {"on to the next box: the hours written out", {"focus", "Minutes"}, "Hours", "0"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const auto result = atspi(*accessibility, step.request);
        ASSERT_TRUE(result.ok()) << result.output;
        if (!step.box.empty()) {
            EXPECT_EQ(accessibleText(*accessibility, step.box), step.text);
        }
    }

    // A list size out of range is brought into it when the tool moves on, as when the user does.
    ASSERT_NO_FATAL_FAILURE(chooseFromTrayMenu(*p, *icon, "s"));
    const auto settings = waitForWindow(*p, "Lumarick Settings");
    ASSERT_TRUE(settings);
    ASSERT_TRUE(waitUntil([&] { return session_.x().activeWindow() == settings->id; }, kEnd));
    ASSERT_TRUE(atspi(*accessibility, {"focus", padSize}).ok());
    ASSERT_TRUE(atspi(*accessibility, {"set-text", padSize, "500"}).ok());
    ASSERT_TRUE(atspi(*accessibility, {"focus", "OK"}).ok());
    EXPECT_EQ(accessibleText(*accessibility, padSize), "100");
    ASSERT_TRUE(pressKeyIn(*settings, "Escape"));
    ASSERT_TRUE(waitUntil([&] { return !isVisible(*p, "Lumarick Settings"); }, kEnd));

    ASSERT_NO_FATAL_FAILURE(chooseFromTrayMenu(*p, *icon, "x"));
    const auto status = p->waitForExit(kEnd);
    ASSERT_TRUE(status) << "the program did not end";
    EXPECT_TRUE(status->cleanExit()) << status->describe();
}

} // namespace
} // namespace lumarick::e2e
