// The command line against the running program: the built program on a private X server with
// openbox and trayer, and a private session bus of the test's own.
#include "ChildProcess.h"
#include "StoreFile.h"
#include "X11Session.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace lumarick::e2e {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The longest waits. kAppear bounds what has to start up or arrive, such as a window, the tray
// icon, the bus socket or a stored entry. kEnd bounds a single command and the effects expected of
// it.
constexpr auto kAppear = 30s;
constexpr auto kEnd = 20s;
const std::string kMainTitle = "Lumarick";
const std::string kStartHelpTitle = "General Starting Information on Lumarick";
// openbox runs this key's binding: `lumarick --toggle`.
const std::string kToggleKey = "F12";

// The environment variable wins over the path compiled in through the macro of the same name. A
// variable that is set but empty counts as not set.
std::string programPath()
{
    const char* fromEnv = std::getenv("LUMARICK_E2E_PROGRAM");
    return fromEnv && *fromEnv ? fromEnv : LUMARICK_E2E_PROGRAM;
}

// Binary mode keeps every byte, which matters for the exact output checks and for comparing PNG
// files. A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What one finished command left behind, with its two output streams kept apart so that a test can
// compare standard output exactly and only search standard error.
struct Outcome {
    int status = -1; // -1: killed at the timeout or ended by a signal
    std::string out;
    std::string err;
};

} // namespace

// Each test gets its own X session, bus and store. SetUp brings up the session and then the bus; a
// test starts the long-running program with launch() or launchInTray() and talks to it through
// run(), which starts a second, short-lived process on the same bus. Effects are then checked from
// outside: on the X server, in the clipboard, in the store file or by the exit status.
class RemoteCommandE2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key binding a user would write into openbox's rc.xml; the command also names the
        // bus, since openbox itself runs outside it here.
        const fs::path rc = session_.root() / "rc.xml";
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the window manager is started with it.
        std::ofstream(rc)
            << "<?xml version=\"1.0\"?>\n"
               "<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><keyboard>\n"
               "<keybind key=\""
            << kToggleKey
            << "\"><action name=\"Execute\"><startupnotify><enabled>yes</enabled></startupnotify>"
               "<command>env DBUS_SESSION_BUS_ADDRESS="
            << busAddress() << " XDG_RUNTIME_DIR=" << session_.runtimeDir().string() << " " << programPath()
            << " --toggle</command></action></keybind>\n"
            << "</keyboard></openbox_config>\n";
        // Has to come before start(), which brings up the window manager that reads the file.
        session_.setWindowManagerConfig(rc);
        std::string error;
        ASSERT_TRUE(session_.start(true, &error)) << error;
        // With --nofork the daemon stays the very process spawned here, so bus_ can stop it in
        // TearDown.
        bus_ = session_.spawn(
            {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + busAddress()},
            session_.toolEnvironment(), "dbus-daemon", &error);
        ASSERT_TRUE(bus_) << error;
        // The spawn returns before the daemon listens. Its socket file is the sign that programs
        // can connect.
        ASSERT_TRUE(waitUntil([&] { return fs::exists(busSocket()); }, kAppear)) << "no bus socket";
    }

    void TearDown() override
    {
        // The programs go before the bus, so none of them sees its bus vanish while still running.
        for (auto& p : programs_)
            p->kill();
        if (bus_)
            bus_->stop();
        if (HasFailure())
            std::cerr << "\nLogs of this test:\n" << session_.logs();
    }

    fs::path busSocket() const { return session_.root() / "bus"; }
    // Used for the daemon, the programs and the key binding alike, so all of them meet on one bus.
    std::string busAddress() const { return "unix:path=" + busSocket().string(); }

    Environment environment() const
    {
        Environment env = session_.programEnvironment();
        // Puts the private bus in place of whatever address the environment held, so commands
        // cannot reach an instance on another session bus.
        env["DBUS_SESSION_BUS_ADDRESS"] = busAddress();
        return env;
    }

    // Runs `lumarick ARGS` to its end: exit status, standard output and standard error apart.
    Outcome run(const std::vector<std::string>& args, const Environment& env)
    {
        // Both files are reused by each run and truncated by the shell, so an Outcome holds copies
        // of the text and two runs must not overlap in one test.
        const fs::path out = session_.root() / "command.out";
        const fs::path err = session_.root() / "command.err";
        // The shell only redirects. The word after the script becomes $0, so "$@" starts at the
        // program path and arguments pass through unquoted and unsplit. With exec the program
        // replaces the shell, so the exit status or signal seen is its own.
        std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$@\" >\"$OUT\" 2>\"$ERR\"", "sh",
                                         programPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        Environment withFiles = env;
        withFiles["OUT"] = out.string();
        withFiles["ERR"] = err.string();
        const CommandResult result = runCommand(argv, withFiles, kEnd);
        Outcome outcome;
        // Only a normal exit yields a code; otherwise status keeps its -1, which no expected
        // status matches.
        if (result.status && result.status->exited)
            outcome.status = result.status->code;
        outcome.out = readFile(out);
        outcome.err = readFile(err);
        return outcome;
    }
    Outcome run(const std::vector<std::string>& args) { return run(args, environment()); }

    // Starts the program without waiting for its end, unlike run(). Returns null after recording a
    // failure, so callers check the pointer first.
    ChildProcess* launch(const std::vector<std::string>& args = {})
    {
        std::vector<std::string> argv = {programPath()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::string error;
        auto child = session_.spawn(argv, environment(), "lumarick", &error);
        EXPECT_TRUE(child) << error;
        if (!child)
            return nullptr;
        // The fixture owns the child. Growth of the vector moves only the unique_ptr, so pointers
        // returned earlier stay valid until the fixture is destroyed.
        programs_.push_back(std::move(child));
        return programs_.back().get();
    }

    // Polls until the process shows a window of that title and returns the first match, or nothing
    // once kAppear has passed. The result of waitUntil can be dropped because found already tells
    // the two apart.
    std::optional<WindowInfo> waitForWindow(ChildProcess& p, const std::string& title)
    {
        std::optional<WindowInfo> found;
        waitUntil(
            [&] {
                const auto windows = session_.x().visibleWindows(p.pid(), title);
                if (!windows.empty())
                    found = windows.front();
                return found.has_value();
            },
            kAppear);
        return found;
    }

    bool isVisible(ChildProcess& p, const std::string& title)
    {
        return !session_.x().visibleWindows(p.pid(), title).empty();
    }

    // The main window shown and holding the focus.
    bool mainWindowActive(ChildProcess& p)
    {
        const auto windows = session_.x().visibleWindows(p.pid(), kMainTitle);
        const xcb_window_t active = session_.x().activeWindow();
        for (const auto& w : windows)
            if (w.id == active)
                return true;
        return false;
    }

    // A fresh store shows the start-help window first; Escape closes it.
    ChildProcess* launchInTray()
    {
        ChildProcess* p = launch();
        if (!p)
            return nullptr;
        const auto help = waitForWindow(*p, kStartHelpTitle);
        EXPECT_TRUE(help) << "no start-help window on the first start";
        if (!help)
            return nullptr;
        // Key presses go to the focused window, so the help window has to be active before Escape
        // is sent.
        session_.xdotool({"windowactivate", "--sync", std::to_string(help->id)});
        session_.xdotool({"key", "Escape"});
        EXPECT_TRUE(waitUntil([&] { return !isVisible(*p, kStartHelpTitle); }, kEnd));
        EXPECT_TRUE(waitUntil([&] { return session_.x().embeddedTrayIcon(p->pid()).has_value(); }, kAppear));
        // `--list` also succeeds from the store when nothing runs, so it proves little alone; the
        // owned bus name shows that later commands will reach this instance.
        EXPECT_TRUE(waitUntil([&] { return run({"--list"}).status == 0 && instanceAnswers(); }, kAppear))
            << "the instance never took its name on the bus";
        return p;
    }

    // Asks the bus daemon whether the name has an owner, so the answer comes even if the instance
    // is busy or absent.
    bool instanceAnswers()
    {
        const CommandResult names = runCommand(
            {"dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
             "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:example.quorvel.Lumarick"},
            environment(), kEnd);
        return names.output.find("boolean true") != std::string::npos;
    }

    // Opens a new view of the store on each call, so a polling caller sees what the program has
    // written since.
    StoreFile store() const
    {
        return StoreFile((session_.configHome() / "Quorvel" / "Lumarick.sqlite3").string());
    }

    // Another program copies the text, and the program has taken it in.
    void copy(const std::string& text)
    {
        const fs::path file = session_.root() / "copied.txt";
        std::ofstream(file, std::ios::binary) << text;
        // xclip stays in the background to serve the selection. Sending its output to /dev/null
        // keeps that process from holding on to the output stream of the finished command. The
        // text travels by file, so line breaks and tabs need no quoting.
        const auto result = runCommand(
            {"/bin/sh", "-c", "xclip -selection clipboard -i \"$1\" >/dev/null 2>&1", "sh", file.string()},
            session_.toolEnvironment(), kEnd);
        ASSERT_TRUE(result.ok()) << result.output;
        // Waiting for the text to become the stored current entry keeps several copies in order:
        // the next one cannot replace the clipboard before the program has seen this one.
        ASSERT_TRUE(waitUntil([&] { return store().value("ClipEntry0", "ClipEntry0") == text; }, kAppear))
            << "never stored: " << text;
    }

    // Asks the present owner of the clipboard for its text, so after `--copy` it shows what other
    // programs would paste.
    std::string pasted()
    {
        return runCommand({"xclip", "-selection", "clipboard", "-o"}, session_.toolEnvironment(), kEnd)
            .output;
    }

    // Declared first and so destroyed last, after the bus and the programs that live in the
    // session.
    X11Session session_;
    std::unique_ptr<ChildProcess> bus_;
    std::vector<std::unique_ptr<ChildProcess>> programs_;
};

TEST_F(RemoteCommandE2E, WithoutAnInstanceOnlyTheStoreIsReadAndTheRestSaysWhy)
{
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out; // exact
        std::string err; // contained
    } cases[] = {
        {{"--version"}, 0, "lumarick 3.20.256\n", ""},
        // As the program loads the lists: the Clip-List always has its current entry, empty here.
        {{"--list"}, 0, "0\t\n", ""},
        {{"--print", "0"}, 0, "", ""},
        {{"--print", "1"}, 2, "", "entry 1 is out of range: the Clip-List has entries 0 to 0"},
        {{"--copy", "1"}, 1, "", "nobody would own the clipboard"},
        {{"--quit"}, 1, "", "Lumarick does not run"},
        {{"--toggle", "now"}, 2, "", "too many arguments for --toggle"},
        {{"--bogus"}, 2, "", "unknown option '--bogus'"},
    };
    // No program was launched, so each command stands alone. Status 2 marks arguments that cannot
    // be met, 1 a command that needs an instance. `--copy 1` gives 1 although entry 1 is out of
    // range too: the absent instance is what it reports.
    for (const Case& c : cases) {
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, c.status) << c.args.front() << ": " << outcome.err;
        EXPECT_EQ(outcome.out, c.out) << c.args.front();
        EXPECT_NE(outcome.err.find(c.err), std::string::npos) << c.args.front() << ": " << outcome.err;
    }
    EXPECT_NE(run({"--help"}).out.find("--copy [clip|pad] N"), std::string::npos);

    // An address whose socket was never made, unlike the working bus of the other cases.
    Environment noBus = environment();
    noBus["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + (session_.root() / "no-bus").string();
    const Outcome withoutBus = run({"--show"}, noBus);
    EXPECT_EQ(withoutBus.status, 1);
    EXPECT_NE(withoutBus.err.find("no session bus"), std::string::npos) << withoutBus.err;
    // Reading made no store.
    EXPECT_FALSE(fs::exists(store().path()));
}

TEST_F(RemoteCommandE2E, ListPrintCopyAndQuitReachTheRunningInstance)
{
    ChildProcess* p = launchInTray();
    ASSERT_TRUE(p);
    const std::string twoLines = "second line\nwith\ttab";
    copy("first");
    copy(twoLines);
    copy("third");

    Outcome listed = run({"--list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    // The newest copy is entry 0, so the three copies come out in reverse. The line break and the
    // tab inside an entry appear as symbols, which keeps one entry to a line and leaves the real
    // tab as the separator after the number.
    EXPECT_EQ(listed.out, "0\tthird\n1\tsecond line\u21B5with\u21E5tab\n2\tfirst\n");
    const Outcome printed = run({"--print", "clip", "1"});
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out, twoLines) << "byte for byte, no line break added";
    // Three entries have the numbers 0 to 2, so 3 is the first one out of range.
    const Outcome beyond = run({"--print", "3"});
    EXPECT_EQ(beyond.status, 2);
    EXPECT_NE(beyond.err.find("the Clip-List has entries 0 to 2"), std::string::npos) << beyond.err;
    EXPECT_EQ(run({"--list", "pad"}).out, "");

    // As a double click on the third row: it swaps places with the current entry.
    EXPECT_EQ(run({"--copy", "clip", "2"}).status, 0);
    EXPECT_TRUE(waitUntil([&] { return pasted() == "first"; }, kEnd)) << pasted();
    listed = run({"--list"});
    EXPECT_EQ(listed.out, "0\tfirst\n1\tsecond line\u21B5with\u21E5tab\n2\tthird\n");
    // Read once, without waiting: the swap has to be in the store by now, not just in the list
    // that the instance reports.
    EXPECT_EQ(store().value("ClipEntry2", "ClipEntry2"), "third");
    const Outcome refused = run({"--copy", "pad", "0"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("the Pad-List is empty"), std::string::npos) << refused.err;

    // --quit returns once the instance is gone, its lists stored; --list then reads the store.
    const Outcome quit = run({"--quit"});
    EXPECT_EQ(quit.status, 0) << quit.err;
    const auto status = p->waitForExit(kEnd);
    ASSERT_TRUE(status) << "still running after --quit returned";
    EXPECT_TRUE(status->cleanExit()) << status->describe();
    // The instance has exited by now, so this answer can only come from the store and has to equal
    // the last list it gave while running.
    EXPECT_EQ(run({"--list"}).out, listed.out);
    EXPECT_EQ(run({"--print", "1"}).out, twoLines);
}

TEST_F(RemoteCommandE2E, ShowOpensTheNamedTabWithTheFocusAndToggleMinimises)
{
    ChildProcess* p = launchInTray();
    ASSERT_TRUE(p);
    // The upper part of the main window: its title area and the tab bar, where the chosen tab
    // stands out; nothing there blinks or ticks.
    auto tabBar = [&](const std::string& name) {
        const auto window = waitForWindow(*p, kMainTitle);
        EXPECT_TRUE(window);
        if (!window)
            return std::string();
        std::optional<QRect> frame = session_.x().outerFrame(window->id);
        EXPECT_TRUE(frame);
        if (!frame)
            return std::string();
        // Crops from the bottom while the top edge stays: a frame 600 high becomes 140, one 100
        // high stays 100.
        frame->setHeight(std::min(frame->height(), 140));
        const fs::path file = session_.root() / (name + ".png");
        std::string error;
        EXPECT_TRUE(session_.x().saveScreenshot(file.string(), &error, *frame)) << error;
        return readFile(file);
    };
    auto showAndLook = [&](const std::string& tab) {
        EXPECT_EQ(run({"--show", tab}).status, 0);
        EXPECT_TRUE(waitUntil([&] { return mainWindowActive(*p); }, kEnd))
            << "--show " << tab << ": no focus";
        // Focus can arrive before the new tab is painted, and there is no outside sign of that to
        // poll for.
        std::this_thread::sleep_for(500ms);
        return tabBar(tab);
    };
    const std::string calc = showAndLook("calc");
    const std::string pad = showAndLook("pad");
    // The second look at the same tab is the control: if the pictures differed for some reason
    // other than the tab, these two would differ as well.
    const std::string calcAgain = showAndLook("calc");
    // tabBar() returns an empty string on failure, and two failed looks would compare equal below.
    EXPECT_FALSE(calc.empty());
    EXPECT_NE(calc, pad) << "--show pad did not change the tab";
    EXPECT_EQ(calc, calcAgain) << "--show calc did not bring the Calc tab back";

    // The window is shown and focused here, so the first toggle hides it and the second has to
    // bring it back with the focus.
    EXPECT_EQ(run({"--toggle"}).status, 0);
    EXPECT_TRUE(waitUntil([&] { return !isVisible(*p, kMainTitle); }, kEnd)) << "--toggle left it shown";
    EXPECT_EQ(run({"--toggle"}).status, 0);
    EXPECT_TRUE(waitUntil([&] { return mainWindowActive(*p); }, kEnd)) << "--toggle did not bring it back";
}

TEST_F(RemoteCommandE2E, AKeyBoundInTheWindowManagerTogglesTheWindow)
{
    ChildProcess* p = launchInTray();
    ASSERT_TRUE(p);
    // Makes sure the first key press has something to show; from a visible window it would test
    // the opposite direction.
    ASSERT_FALSE(isVisible(*p, kMainTitle));
    EXPECT_TRUE(session_.xdotool({"key", kToggleKey}).ok());
    EXPECT_TRUE(waitUntil([&] { return mainWindowActive(*p); }, kEnd))
        << "the key did not show it with the focus";
    // Lets the first toggle settle, so the second press is a separate one on a window already in
    // place.
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(session_.xdotool({"key", kToggleKey}).ok());
    EXPECT_TRUE(waitUntil([&] { return !isVisible(*p, kMainTitle); }, kEnd))
        << "the second press left it shown";
}

TEST_F(RemoteCommandE2E, ShowStartsTheProgramWhenNoneRuns)
{
    // Started with launch() and not run(), because this process becomes the instance itself and
    // would not end within the limit of a command.
    ChildProcess* p = launch({"--show", "todo"});
    ASSERT_TRUE(p);
    // On a fresh store the start-help window may come first, so either window counts as a sign of
    // life; the main window is then required on its own.
    EXPECT_TRUE(waitUntil([&] { return mainWindowActive(*p) || isVisible(*p, kStartHelpTitle); }, kAppear));
    EXPECT_TRUE(waitForWindow(*p, kMainTitle)) << "started without its window";
    // `--quit` finds the instance over the bus. Sent before the name is taken, it would end with
    // status 1, as when nothing runs.
    EXPECT_TRUE(waitUntil([&] { return instanceAnswers(); }, kAppear));
    EXPECT_EQ(run({"--quit"}).status, 0);
    const auto status = p->waitForExit(kEnd);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->cleanExit()) << status->describe();
}

TEST_F(RemoteCommandE2E, AnotherUsersBusIsOutOfReach)
{
    // Only root may switch users with runuser, so elsewhere the test is skipped and does not fail.
    if (geteuid() != 0 || !findExecutable("runuser"))
        GTEST_SKIP() << "needs root to act as another user";
    if (runCommand({"id", "-u", "lumarick-e2e"}, currentEnvironment(), kEnd).output.empty() ||
        !runCommand({"id", "-u", "lumarick-e2e"}, currentEnvironment(), kEnd).ok())
        GTEST_SKIP() << "no user lumarick-e2e (scripts/unprivileged-user.sh makes it)";
    ChildProcess* p = launchInTray();
    ASSERT_TRUE(p);
    copy("mine only");
    // The other user may even reach the socket: the bus itself refuses whoever is not its owner.
    fs::permissions(session_.root(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    // On Linux, connecting to a Unix socket takes write permission on it, and the directory needs
    // execute permission to be passed through. With both added, file permissions here no longer
    // explain a refusal.
    fs::permissions(busSocket(), fs::perms::all, fs::perm_options::add);
    Environment env = environment();
    // The other user gets directories it can use in place of those of the session's owner, while
    // the bus address stays that of the running instance.
    env["XDG_RUNTIME_DIR"] = "/tmp";
    env["HOME"] = "/tmp";
    const std::vector<std::string> asOther = {"runuser", "-u", "lumarick-e2e", "--", programPath()};
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--list"}, {"--copy", "0"}, {"--quit"}}) {
        std::vector<std::string> argv = asOther;
        argv.insert(argv.end(), args.begin(), args.end());
        const CommandResult result = runCommand(argv, env, kEnd);
        ASSERT_TRUE(result.status) << args.front();
        EXPECT_EQ(result.status->code, 1) << args.front() << ": " << result.output;
        // The message shows that the program itself ran and failed at the bus, since the status
        // alone could have another cause. The copied text must not turn up in any output.
        EXPECT_NE(result.output.find("no session bus"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("mine only"), std::string::npos);
    }
    // The refused `--quit` must have had no effect on the instance.
    EXPECT_TRUE(p->running());
}

} // namespace lumarick::e2e
