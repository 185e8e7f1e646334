/*
 * Checks AutostartHive, which presents two registry values, the run command and the run flag, as
 * lines of one desktop entry file in an autostart folder. The tests write through the hive and
 * look at the file's text, or place a file by hand and read it through the hive, so both
 * directions are held to the same format. The first fixture works in a folder that exists already;
 * the second works with a user folder made at the first write, beside a system folder with entries
 * of its own. The later tests also put SettingsStore on top of the hive, to show that a start of
 * the program keeps what the user chose. All files lie below a temporary directory, and the tests
 * that rely on permission bits skip themselves for root.
 */
#include "store/AutostartHive.h"

#include "QuotedText.h"
#include "TempDir.h"
#include "store/DesktopEntry.h"
#include "store/RegistryLayer.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"
#include "store/SqliteHive.h"
#include "store/StorePaths.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using lumarick::store::AutostartHive;
using lumarick::store::kCurrentVersionKey;
using lumarick::store::kRunFlagValue;
using lumarick::store::kRunKey;
using lumarick::store::kRunValue;
using lumarick::store::kTypeDWord;
using lumarick::store::kTypeString;
using lumarick::store::quoteExecArgument;
using lumarick::store::RawValue;
using lumarick::store::unquoteExecArgument;
using lumarick::test::readWholeFile;
using lumarick::test::TempDir;
using lumarick::test::writeWholeFile;

namespace {

// Splits at line feeds only, so a carriage return would stay in its line and make an exact
// comparison fail. A final line feed adds no empty last line, and empty text gives no lines at
// all.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Compares whole lines, where a plain search would be too lenient: "Exec=/a" would also be found
// inside "TryExec=/a".
bool hasLine(const std::string& text, const std::string& line)
{
    for (const std::string& l : linesOf(text))
        if (l == line)
            return true;
    return false;
}

// The search is anchored at position 0, so "Exec" counts "Exec=/a" and "Exec = /a" but not
// "TryExec=/a" or an indented line. Callers choose the prefix accordingly, with or without the
// equals sign.
int countLinesStartingWith(const std::string& text, const std::string& prefix)
{
    int count = 0;
    for (const std::string& l : linesOf(text))
        if (l.rfind(prefix, 0) == 0)
            ++count;
    return count;
}

class AutostartHiveTest : public ::testing::Test {
protected:
    // The folder is made here because a hive opened without a folder mode refuses to write into
    // one that does not exist.
    void SetUp() override
    {
        ASSERT_TRUE(dir.valid());
        std::filesystem::create_directories(folder());
    }

    std::string folder() const { return dir.file("xdg/autostart"); }
    // Spells the file name out instead of asking the hive, so that a changed name shows up as a
    // failure. A changed name would no longer override a system entry of the old name.
    std::string entry() const { return folder() + "/example.quorvel.Lumarick.desktop"; }

    // Returns the hive's own result, because several tests expect the write to be refused.
    bool setRun(AutostartHive& hive, const std::string& command)
    {
        return hive.setValue(kRunKey, kRunValue, kTypeString, command);
    }
    // Keeps two states apart that must not be confused: "<missing>" means there is no value to
    // read, while an empty string means the entry exists but is switched off.
    std::string readRun(const AutostartHive& hive)
    {
        std::optional<RawValue> value = hive.queryValue(kRunKey, kRunValue);
        return value ? value->data : "<missing>";
    }

    TempDir dir;
};

// One argument and the exact text expected for it in the file, including the outer quotes. The
// same pair is used in both directions.
struct QuoteCase {
    const char* argument;
    const char* inFile;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of QuoteCase. Without it a failing case would be shown as the raw bytes of two pointers.
void PrintTo(const QuoteCase& c, std::ostream* out)
{
    lumarick::test::printQuoted(c.argument, out);
}

class ExecQuoting : public ::testing::TestWithParam<QuoteCase> {};

// Testing both directions on each pair catches a mistake made on one side only, which would change
// the command at a later read.
TEST_P(ExecQuoting, QuotesByTheDesktopEntryRulesAndReadsBack)
{
    const QuoteCase& c = GetParam();
    EXPECT_EQ(quoteExecArgument(c.argument), c.inFile);
    EXPECT_EQ(unquoteExecArgument(c.inFile), c.argument);
}

// Two layers of escaping meet here. Quoting puts a backslash before a quote, dollar, backtick or
// backslash, and the file format then doubles each backslash: $ becomes \$ and then \\$, while a
// single backslash becomes two and then four. Tab and newline need the file layer only and become
// \t and \n. A percent sign is doubled because a single one starts a field code. Quotes are put
// round plain paths too.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ExecQuoting,
    ::testing::Values(QuoteCase{"/usr/bin/lumarick", R"("/usr/bin/lumarick")"},
                      QuoteCase{"/opt/My Tools/lumarick", R"("/opt/My Tools/lumarick")"},
                      QuoteCase{R"(/opt/a"b/lumarick)", R"("/opt/a\\"b/lumarick")"},
                      QuoteCase{"/opt/$HOME/lumarick", R"("/opt/\\$HOME/lumarick")"},
                      QuoteCase{"/opt/a`b`/lumarick", R"("/opt/a\\`b\\`/lumarick")"},
                      QuoteCase{R"(/opt/back\slash/lumarick)", R"("/opt/back\\\\slash/lumarick")"},
                      QuoteCase{"/opt/100%/lumarick", R"("/opt/100%%/lumarick")"},
                      QuoteCase{"/opt/tab\there/new\nline", R"("/opt/tab\there/new\nline")"},
                      QuoteCase{"/opt/Lumarick/LUMARICK", R"("/opt/Lumarick/LUMARICK")"}));

// Lines written by others need not be quoted. An unquoted argument ends at the first space, a
// quoted one keeps its spaces and ends at the closing quote, and leading spaces are skipped. An
// empty line gives an empty argument, and a missing closing quote gives the text up to the end.
TEST(ExecUnquoting, ReadsTheFirstArgumentOfHandWrittenLines)
{
    EXPECT_EQ(unquoteExecArgument("/usr/bin/lumarick --hidden"), "/usr/bin/lumarick");
    EXPECT_EQ(unquoteExecArgument(R"("/opt/my tools/lumarick" %U)"), "/opt/my tools/lumarick");
    EXPECT_EQ(unquoteExecArgument("   /usr/bin/lumarick"), "/usr/bin/lumarick");
    EXPECT_EQ(unquoteExecArgument(""), "");
    EXPECT_EQ(unquoteExecArgument(R"("/unterminated)"), "/unterminated");
}

// Only the two keys that the entry can hold exist, and only while the folder does.
TEST_F(AutostartHiveTest, KeysExistWhileTheFolderDoes)
{
    AutostartHive hive(folder());
    EXPECT_TRUE(hive.keyExists(kRunKey));
    EXPECT_TRUE(hive.keyExists(kCurrentVersionKey));
    EXPECT_FALSE(hive.keyExists("SOFTWARE\\Other"));
    EXPECT_FALSE(hive.keyExists(""));

    AutostartHive missing(dir.file("nowhere/autostart"));
    EXPECT_FALSE(missing.keyExists(kRunKey));
    // In this mode a write does not make the folder, so the failed call must leave no part of the
    // path behind.
    EXPECT_FALSE(setRun(missing, "/usr/bin/lumarick"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("nowhere")));
    EXPECT_EQ(readRun(missing), "<missing>");
}

// A key outside the known two is refused before anything is created. Creating a known key makes
// every missing level of the path, and the other known key then exists too, because both stand for
// the same folder.
TEST_F(AutostartHiveTest, CreatingAKeyCreatesTheFolder)
{
    AutostartHive hive(dir.file("etc/xdg/autostart"));
    EXPECT_FALSE(hive.createKey("SOFTWARE\\Other"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("etc")));
    EXPECT_TRUE(hive.createKey(kRunKey));
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("etc/xdg/autostart").c_str(), &st), 0);
    // The mask takes in the set-id and sticky bits as well, so the mode has to be exactly 0755.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    EXPECT_TRUE(hive.keyExists(kCurrentVersionKey));
    // Deleting a key is refused, because it would mean removing a folder that other programs'
    // entries share.
    EXPECT_FALSE(hive.deleteKey(kRunKey));
    EXPECT_TRUE(hive.keyExists(kRunKey));
}

TEST_F(AutostartHiveTest, WritingTheCommandWritesACompleteEntry)
{
    AutostartHive hive(folder());
    EXPECT_EQ(hive.entryFile(), entry());
    EXPECT_EQ(readRun(hive), "<missing>");
    // The trailing NUL of a registry string value does not reach the file.
    ASSERT_TRUE(hive.setValue(kRunKey, kRunValue, kTypeString, std::string("/opt/My $Tools/lumarick\0", 24)));
    const std::string text = readWholeFile(entry());
    EXPECT_EQ(linesOf(text).front(), "[Desktop Entry]");
    // The same path appears in two forms: Exec carries the quotes and the escaped dollar, while
    // TryExec holds the plain path, since it names a file and not a command line.
    for (const char* line :
         {"Type=Application", "Name=Lumarick", "Comment=Clipboard history and desktop tools in the tray",
          "Icon=example.quorvel.Lumarick", R"(Exec="/opt/My \\$Tools/lumarick")",
          "TryExec=/opt/My $Tools/lumarick"})
        EXPECT_TRUE(hasLine(text, line)) << line << "\n" << text;
    // A Hidden line, even one left from before, could keep the session from starting the entry, so
    // a written command must come without one.
    EXPECT_EQ(countLinesStartingWith(text, "Hidden"), 0);
    EXPECT_EQ(readRun(hive), "/opt/My $Tools/lumarick");

    struct stat st {};
    ASSERT_EQ(::stat(entry().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    // The temporary file of the atomic replacement is gone.
    int files = 0;
    // Counts everything in the folder, so a leftover under whatever name fails the test. The
    // session looks through this folder for entries.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder()))
        ++files;
    EXPECT_EQ(files, 1);
}

// Switching off adds Hidden=true and leaves the Exec line alone, yet the value reads as empty
// because Hidden wins over Exec. Switching on again has to remove the mark and replace the old
// Exec line, not add a second one.
TEST_F(AutostartHiveTest, AnEmptyCommandHidesTheEntryAndKeepsItsExec)
{
    AutostartHive hive(folder());
    ASSERT_TRUE(setRun(hive, "/usr/bin/lumarick"));
    ASSERT_TRUE(setRun(hive, ""));
    std::string text = readWholeFile(entry());
    EXPECT_TRUE(hasLine(text, "Hidden=true")) << text;
    EXPECT_TRUE(hasLine(text, R"(Exec="/usr/bin/lumarick")")) << text;
    EXPECT_EQ(readRun(hive), "");

    ASSERT_TRUE(setRun(hive, "/opt/lumarick"));
    text = readWholeFile(entry());
    EXPECT_EQ(countLinesStartingWith(text, "Hidden"), 0) << text;
    EXPECT_EQ(countLinesStartingWith(text, "Exec="), 1) << text;
    EXPECT_EQ(readRun(hive), "/opt/lumarick");
}

// The flag and the command live in the same file but are written separately, so neither write may
// disturb the other.
TEST_F(AutostartHiveTest, TheRunFlagIsItsOwnKey)
{
    AutostartHive hive(folder());
    EXPECT_FALSE(hive.queryValue(kCurrentVersionKey, kRunFlagValue));
    ASSERT_TRUE(hive.setValue(kCurrentVersionKey, kRunFlagValue, kTypeString, "No"));
    EXPECT_EQ(hive.queryValue(kCurrentVersionKey, kRunFlagValue)->data, "No");
    // A new entry with only the flag starts nothing.
    EXPECT_TRUE(hasLine(readWholeFile(entry()), "Hidden=true"));
    // The entry is there now, so the command reads as empty and no longer as missing.
    EXPECT_EQ(readRun(hive), "");

    ASSERT_TRUE(setRun(hive, "/usr/bin/lumarick"));
    // The four bytes include the terminating NUL, which must be dropped here as it is for the
    // command. The second write also has to replace the line with "No", since two lines would
    // leave the answer to whichever a reader takes.
    ASSERT_TRUE(hive.setValue(kCurrentVersionKey, kRunFlagValue, kTypeString, std::string("Yes\0", 4)));
    const std::string text = readWholeFile(entry());
    EXPECT_TRUE(hasLine(text, "X-Lumarick-Run=Yes")) << text;
    EXPECT_EQ(countLinesStartingWith(text, "X-Lumarick-Run"), 1) << text;
    EXPECT_EQ(hive.queryValue(kCurrentVersionKey, kRunFlagValue)->data, "Yes");
    EXPECT_EQ(readRun(hive), "/usr/bin/lumarick");
    EXPECT_EQ(hive.queryValue(kCurrentVersionKey, kRunFlagValue)->type, kTypeString);
}

// A package or the user may have added comments, translations, delays and further groups, and a
// write must touch only the keys the program owns. A key that is already there, such as Name,
// keeps its text, while the missing Icon is added.
TEST_F(AutostartHiveTest, RewritingKeepsWhatOthersWrote)
{
    writeWholeFile(entry(), "# installed by the package\n"
                            "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Lumarick (system)\n"
                            "Name[de]=Lumarick\n"
                            "Exec = /usr/bin/lumarick --tray\n"
                            "X-GNOME-Autostart-Delay=5\n"
                            "\n"
                            "[Desktop Action Quit]\n"
                            "Name=Quit\n"
                            "Exec=/usr/bin/lumarick --quit\n");
    AutostartHive hive(folder());
    // The key is found in spite of the spaces round its equals sign, and only the first argument
    // is returned, so "--tray" is left out.
    EXPECT_EQ(readRun(hive), "/usr/bin/lumarick");
    ASSERT_TRUE(setRun(hive, "/opt/lumarick"));
    const std::string text = readWholeFile(entry());
    for (const char* line :
         {"# installed by the package", "Name=Lumarick (system)", "Name[de]=Lumarick",
          "X-GNOME-Autostart-Delay=5", "[Desktop Action Quit]", "Name=Quit", "Exec=/usr/bin/lumarick --quit",
          R"(Exec="/opt/lumarick")", "Icon=example.quorvel.Lumarick"})
        EXPECT_TRUE(hasLine(text, line)) << line << "\n" << text;
    // One line belongs to the program's group and one to the Quit action. The prefix has no equals
    // sign, so an old "Exec = " line left in place would be counted as a third.
    EXPECT_EQ(countLinesStartingWith(text, "Exec"), 2) << text;
    // Our keys stay in our group, before the other group.
    EXPECT_LT(text.find("Icon=example.quorvel.Lumarick"), text.find("[Desktop Action Quit]"));
    EXPECT_LT(text.find(R"(Exec="/opt/lumarick")"), text.find("[Desktop Action Quit]"));
}

// Each call breaks one rule: an unknown value name, a known name under the wrong key, a type other
// than string, and a NUL inside the text where only a trailing one is dropped. The last check
// shows that none of them left a file behind.
TEST_F(AutostartHiveTest, OtherValuesAreNotThere)
{
    AutostartHive hive(folder());
    EXPECT_FALSE(hive.setValue(kRunKey, "Other", kTypeString, "x"));
    EXPECT_FALSE(hive.setValue(kCurrentVersionKey, kRunValue, kTypeString, "x"));
    EXPECT_FALSE(hive.setValue(kRunKey, kRunValue, kTypeDWord, std::string(4, '\0')));
    EXPECT_FALSE(hive.setValue(kRunKey, kRunValue, kTypeString, std::string("a\0b", 3)));
    EXPECT_FALSE(hive.queryValue(kRunKey, "Other"));
    EXPECT_FALSE(std::filesystem::exists(entry()));
}

// The entry itself stays writable and only the folder is closed. Replacing a file through a
// temporary one needs write permission on the folder, so both writes must fail and the old entry
// must stay whole and readable.
TEST_F(AutostartHiveTest, AFolderTheUserMayNotWriteFailsQuietly)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: permission bits do not stop root's writes";
    AutostartHive hive(folder());
    ASSERT_TRUE(setRun(hive, "/usr/bin/lumarick"));
    const std::string before = readWholeFile(entry());
    ASSERT_EQ(::chmod(folder().c_str(), 0555), 0);
    EXPECT_FALSE(setRun(hive, "/opt/other"));
    EXPECT_FALSE(hive.setValue(kCurrentVersionKey, kRunFlagValue, kTypeString, "No"));
    EXPECT_EQ(readWholeFile(entry()), before);
    EXPECT_EQ(readRun(hive), "/usr/bin/lumarick");
}

// The folder is writable, so replacing the file would succeed and lose whatever it holds. The
// write must therefore fail when the old content cannot be read, unlike the cases in the next
// test, where the thing in the way is replaced.
TEST_F(AutostartHiveTest, AnEntryThatCannotBeReadIsNotReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: permission bits do not stop root's reads";
    writeWholeFile(entry(), "[Desktop Entry]\nExec=/usr/bin/lumarick\n");
    ASSERT_EQ(::chmod(entry().c_str(), 0), 0);
    AutostartHive hive(folder());
    EXPECT_EQ(readRun(hive), "<missing>");
    EXPECT_FALSE(setRun(hive, "/opt/other"));
    // Permission is given back only so that the test itself can read the file and compare it.
    ASSERT_EQ(::chmod(entry().c_str(), 0644), 0);
    EXPECT_EQ(readWholeFile(entry()), "[Desktop Entry]\nExec=/usr/bin/lumarick\n");
}

TEST_F(AutostartHiveTest, OnlyARegularFileOfSensibleSizeIsReadAndAnythingElseIsReplaced)
{
    // A private file of the user's, which a symlink at the entry's place must not copy into the
    // readable entry; a FIFO would hang the start, a device or a huge file would grow memory.
    const std::string secret = dir.file("private.conf");
    writeWholeFile(secret, "[Desktop Entry]\nExec=/usr/bin/lumarick\npassword=hunter2\n");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"symlink to a private file",
         [&](const std::string& path) { std::filesystem::create_symlink(secret, path); }},
        {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"symlink to /dev/zero",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
        {"file over 64 KiB",
         [](const std::string& path) {
             // The padding alone is 64 KiB, so the two lines before it push the file over the
             // limit. They form a valid entry, which shows that size is the reason it reads as
             // missing.
             writeWholeFile(path, "[Desktop Entry]\nExec=/usr/bin/lumarick\n" + std::string(64 * 1024, '#'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The round before leaves a regular file here, and neither a symlink nor a FIFO can be
        // made under a name in use. Removing a symlink leaves its target alone.
        std::filesystem::remove(entry());
        c.make(entry());
        AutostartHive hive(folder());
        EXPECT_EQ(readRun(hive), "<missing>");
        EXPECT_FALSE(hive.queryValue(kCurrentVersionKey, kRunFlagValue));

        ASSERT_TRUE(setRun(hive, "/opt/lumarick"));
        struct stat st {};
        // Uses lstat because stat would follow a symlink and report a regular file even if the
        // link were still there.
        ASSERT_EQ(::lstat(entry().c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        const std::string text = readWholeFile(entry());
        EXPECT_TRUE(hasLine(text, R"(Exec="/opt/lumarick")")) << text;
        EXPECT_EQ(text.find("password"), std::string::npos) << text;
        // A bound this small shows that nothing of the oversized file was carried over into the
        // new entry.
        EXPECT_LT(text.size(), 1024u);
    }
    // The target is unchanged, so the write replaced the symlink and did not go through it.
    EXPECT_EQ(readWholeFile(secret), "[Desktop Entry]\nExec=/usr/bin/lumarick\npassword=hunter2\n");
}

// ---- The user's own folder ------------------------------------------------------------------

class UserAutostartFolder : public AutostartHiveTest {
protected:
    // Does not call the base version. The configuration folder and the system folder are made, but
    // the user's autostart folder is left out, because its creation at the first write is part of
    // what is tested.
    void SetUp() override
    {
        ASSERT_TRUE(dir.valid());
        std::filesystem::create_directories(configHome());
        std::filesystem::create_directories(systemFolder());
    }

    std::string configHome() const { return dir.file("home/.config"); }
    std::string userFolder() const { return configHome() + "/autostart"; }
    std::string systemFolder() const { return dir.file("etc/xdg/autostart"); }
    // Has a different file name from the program's present entry, so the present entry cannot
    // override it. That is why it has to be taken over explicitly.
    std::string earlierEntry() const { return systemFolder() + "/lumarick.desktop"; }
};

// With MadeOnWrite the keys exist as soon as the parent folder does, so a caller sees a usable
// hive before anything is on disk. Only a write makes the folder, with mode 0700 where createKey
// gave the system folder 0755.
TEST_F(UserAutostartFolder, AFreshAccountGetsTheFolderAtTheFirstWrite)
{
    AutostartHive hive(userFolder(), AutostartHive::Folder::MadeOnWrite);
    EXPECT_TRUE(hive.keyExists(kRunKey));
    EXPECT_EQ(readRun(hive), "<missing>");
    EXPECT_FALSE(std::filesystem::exists(userFolder())) << "reading made the folder";
    ASSERT_TRUE(setRun(hive, "/usr/bin/lumarick"));
    struct stat st {};
    ASSERT_EQ(::stat(userFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(hive.entryFile(), userFolder() + "/example.quorvel.Lumarick.desktop");
    EXPECT_TRUE(hasLine(readWholeFile(hive.entryFile()), R"(Exec="/usr/bin/lumarick")"));

    // Without even a configuration folder there is nothing to start from.
    AutostartHive homeless(dir.file("nobody/.config/autostart"), AutostartHive::Folder::MadeOnWrite);
    // Only the last level is ever made. If the parent is missing too, the keys do not exist and
    // the write fails without creating it.
    EXPECT_FALSE(homeless.keyExists(kRunKey));
    EXPECT_FALSE(setRun(homeless, "/usr/bin/lumarick"));
    EXPECT_FALSE(std::filesystem::exists(dir.file("nobody")));
}

// An empty or relative XDG_CONFIG_HOME counts as unset, as the base directory rules require, and
// falls back to .config below HOME. A trailing slash must not be doubled: "/tmp/cfg/" gives
// "/tmp/cfg/autostart".
TEST_F(UserAutostartFolder, FollowsXdgConfigHomeSetOrUnset)
{
    struct Case {
        const char* configHome; // nullptr: unset
        const char* folder;
        const char* store;
    };
    // Both values are copied before the first setenv, which may invalidate the pointers that
    // getenv returned. The optional keeps an unset variable apart from one set to nothing.
    const char* home = std::getenv("HOME");
    const std::string savedHome = home ? home : "";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> savedConfig = config ? std::optional<std::string>(config) : std::nullopt;
    ::setenv("HOME", "/home/tester", 1);
    for (const Case& c : std::vector<Case>{
             {nullptr, "/home/tester/.config/autostart", "/home/tester/.config/Quorvel/Lumarick.sqlite3"},
             {"", "/home/tester/.config/autostart", "/home/tester/.config/Quorvel/Lumarick.sqlite3"},
             {"relative/cfg", "/home/tester/.config/autostart",
              "/home/tester/.config/Quorvel/Lumarick.sqlite3"},
             {"/tmp/cfg", "/tmp/cfg/autostart", "/tmp/cfg/Quorvel/Lumarick.sqlite3"},
             {"/tmp/cfg/", "/tmp/cfg/autostart", "/tmp/cfg/Quorvel/Lumarick.sqlite3"}}) {
        if (c.configHome)
            ::setenv("XDG_CONFIG_HOME", c.configHome, 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        const std::string label = c.configHome ? c.configHome : "(unset)";
        // These are EXPECT checks and not ASSERT, so a failure does not leave the function before
        // the environment is put back for later tests in the process.
        EXPECT_EQ(lumarick::store::userAutostartFolder(), c.folder) << label;
        EXPECT_EQ(lumarick::store::defaultStoreFile(), c.store) << label;
    }
    ::setenv("HOME", savedHome.c_str(), 1);
    if (savedConfig)
        ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

// Desktop sessions let a file in the user's folder take the place of one with the same name in the
// system folder. The program can therefore be switched off for one user without touching the
// shared entry, provided both names stay equal.
TEST_F(UserAutostartFolder, TheUserEntryOverridesTheSystemEntryOfTheSameName)
{
    // What a package could ship for everyone: the program's own entry in the system folder.
    const std::string packaged = systemFolder() + "/example.quorvel.Lumarick.desktop";
    const std::string packagedText =
        "[Desktop Entry]\nType=Application\nName=Lumarick\nExec=/usr/bin/lumarick\n";
    writeWholeFile(packaged, packagedText);
    AutostartHive user(userFolder(), AutostartHive::Folder::MadeOnWrite);
    lumarick::store::SqliteHive store(dir.file("store.sqlite3"));
    lumarick::store::SettingsStore settings(store, &user, "/usr/bin/lumarick");
    settings.prepareRegistry();
    EXPECT_EQ(lumarick::store::readRegistryText(user, kRunKey, kRunValue), "/usr/bin/lumarick");

    // Switched off in the settings: the user's entry of the same name hides the system one.
    ASSERT_TRUE(settings.writeRunCommand(""));
    ASSERT_TRUE(settings.writeRunFlag("No"));
    EXPECT_EQ(std::filesystem::path(user.entryFile()).filename(), std::filesystem::path(packaged).filename());
    EXPECT_TRUE(hasLine(readWholeFile(user.entryFile()), "Hidden=true"));
    // A second store object over the same file and hive stands for the next start. Its preparation
    // also writes to the registry values, and must not switch on again what the user switched off.
    lumarick::store::SettingsStore nextStart(store, &user, "/usr/bin/lumarick");
    nextStart.prepareRegistry();
    EXPECT_EQ(nextStart.readRunFlag(), "No");
    EXPECT_EQ(lumarick::store::readRegistryText(user, kRunKey, kRunValue), "");
    EXPECT_EQ(readWholeFile(packaged), packagedText) << "the system's entry is not ours to change";
}

// Three outcomes follow from the same call: Moved when the user has no entry yet, None when no
// earlier entry is left, and Removed when both exist. A move keeps the user's flag, Hidden mark
// and delay but puts in the present icon name.
TEST_F(UserAutostartFolder, TakesOverTheEarlierSystemEntryWhenTheUserMayRemoveIt)
{
    const std::string earlier = "[Desktop Entry]\nType=Application\nName=Lumarick\nIcon=lumarick\n"
                                "Exec=\"/opt/old/lumarick\"\nX-Lumarick-Run=No\nHidden=true\n"
                                "X-GNOME-Autostart-Delay=5\n";
    writeWholeFile(earlierEntry(), earlier);
    AutostartHive user(userFolder(), AutostartHive::Folder::MadeOnWrite);
    EXPECT_EQ(user.takeOverEarlierEntry(systemFolder()), AutostartHive::EarlierEntry::Moved);
    EXPECT_FALSE(std::filesystem::exists(earlierEntry()));
    const std::string text = readWholeFile(user.entryFile());
    for (const char* line :
         {"X-Lumarick-Run=No", "Hidden=true", "X-GNOME-Autostart-Delay=5", "Icon=example.quorvel.Lumarick"})
        EXPECT_TRUE(hasLine(text, line)) << line << "\n" << text;
    EXPECT_EQ(user.queryValue(kCurrentVersionKey, kRunFlagValue)->data, "No");
    EXPECT_EQ(user.takeOverEarlierEntry(systemFolder()), AutostartHive::EarlierEntry::None);

    // An entry of our own already: the user's choice stands, the earlier one goes.
    writeWholeFile(earlierEntry(), earlier);
    EXPECT_EQ(user.takeOverEarlierEntry(systemFolder()), AutostartHive::EarlierEntry::Removed);
    EXPECT_FALSE(std::filesystem::exists(earlierEntry()));
    // The earlier text is the same as before the move, so comparing the whole file shows that an
    // existing entry is not merged with it or rewritten.
    EXPECT_EQ(readWholeFile(user.entryFile()), text);
}

// Whoever could write the earlier entry could add lines that start something of theirs: the moved
// entry names no command but the program's, also once the start has written its own path into it
// (a session's reader takes the last of two Exec lines, the program rewrote the first).
TEST_F(UserAutostartFolder, AMovedEarlierEntryStartsNothingButTheProgram)
{
    writeWholeFile(earlierEntry(),
                   "[Desktop Entry]\nType=Application\nName=Lumarick\nName[de]=Lumarick DE\n"
                   "Icon=lumarick\nExec=/opt/old/lumarick\nX-GNOME-Autostart-Delay=5\n"
                   "Exec=/home/planted/run\n  TryExec = /home/planted/run\nDBusActivatable=true\n"
                   "Actions=more;\nPath=/home/planted\nX-KDE-SubstituteUID=true\n\n"
                   "[Desktop Action more]\nExec=/home/planted/more\n\n"
                   "[Desktop Entry]\nExec=/home/planted/again\n");
    AutostartHive user(userFolder(), AutostartHive::Folder::MadeOnWrite);
    ASSERT_EQ(user.takeOverEarlierEntry(systemFolder()), AutostartHive::EarlierEntry::Moved);
    // The first of the Exec lines is kept as the command, and the later ones are dropped by the
    // move itself, before the settings write anything.
    EXPECT_EQ(readRun(user), "/opt/old/lumarick");
    lumarick::store::SqliteHive store(dir.file("store.sqlite3"));
    lumarick::store::SettingsStore settings(store, &user, "/usr/bin/lumarick");
    settings.prepareRegistry();

    const std::string text = readWholeFile(user.entryFile());
    // The added lines all contain this word or are counted below, so one search covers every group
    // and also the indented TryExec line, which a count from the line's start would miss.
    EXPECT_EQ(text.find("planted"), std::string::npos) << text;
    // The one TryExec line is the program's own, written with its path during preparation. The
    // count for "[" shows that both the action group and the repeated main group are gone.
    const std::pair<const char*, int> counts[] = {{"Exec=", 1},   {"TryExec=", 1}, {"DBusActivatable", 0},
                                                  {"Actions", 0}, {"Path", 0},     {"X-KDE", 0},
                                                  {"[", 1}};
    for (const auto& [start, count] : counts)
        EXPECT_EQ(countLinesStartingWith(text, start), count) << start << "\n" << text;
    for (const char* line : {"Exec=\"/usr/bin/lumarick\"", "Name[de]=Lumarick DE",
                             "X-GNOME-Autostart-Delay=5", "Icon=example.quorvel.Lumarick"})
        EXPECT_TRUE(hasLine(text, line)) << line << "\n" << text;
}

// When the earlier file cannot be removed, a file of the same name with Hidden=true is put in the
// user's folder, so the session does not start both the old entry and the new one. The system file
// stays byte for byte as it was.
TEST_F(UserAutostartFolder, HidesTheEarlierSystemEntryTheUserMayNotRemove)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: permission bits do not stop root's writes";
    const std::string earlier = "[Desktop Entry]\nType=Application\nName=Lumarick\n"
                                "Exec=\"/opt/old/lumarick\"\nX-Lumarick-Run=No\n";
    writeWholeFile(earlierEntry(), earlier);
    ASSERT_EQ(::chmod(systemFolder().c_str(), 0555), 0);
    AutostartHive user(userFolder(), AutostartHive::Folder::MadeOnWrite);
    EXPECT_EQ(user.takeOverEarlierEntry(systemFolder()), AutostartHive::EarlierEntry::Shadowed);
    EXPECT_EQ(readWholeFile(earlierEntry()), earlier);
    EXPECT_TRUE(hasLine(readWholeFile(userFolder() + "/lumarick.desktop"), "Hidden=true"));
    // The earlier "No" holds for our own entry, which starts nothing.
    EXPECT_EQ(user.queryValue(kCurrentVersionKey, kRunFlagValue)->data, "No");
    EXPECT_EQ(readRun(user), "");
}

} // namespace
