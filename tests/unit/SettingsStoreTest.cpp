/*
 * Exercises the settings store from the registry functions upwards: plain reads and writes on a
 * hive, SettingsStore on top of them, the takeover of an earlier version's settings, the
 * auto-start entry and the places where the files live. Tests often write through one layer and
 * check through another, since a default, a dropped NUL or a waiting write shows at one layer and
 * not at the next. A start of the program is played by building a SettingsStore on a user hive and
 * an optional machine hive and calling prepareRegistry. The takeover comes after that call,
 * because it goes by the first-run mark the call sets.
 */
#include "store/SettingsStore.h"

#include "TempDir.h"
#include "store/AutostartHive.h"
#include "store/RegistryLayer.h"
#include "store/SettingKeys.h"
#include "store/SqliteHive.h"
#include "store/StorePaths.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace store = lumarick::store;
using lumarick::test::readWholeFile;
using lumarick::test::TempDir;
using lumarick::test::writeWholeFile;
using store::kTypeDWord;
using store::kTypeString;
using store::RawValue;
using store::SettingsStore;
using store::SqliteHive;

namespace {

// A std::string, so that tests can append a section to it with +.
const std::string kProduct = store::kProductKey;
// The area the takeover reads and then deletes. Its parent key is shared with other programs, so
// only this last level may go.
const std::string kLegacyRoot = "Software\\VB and VBA Program Settings\\Lumarick";

// The fixture only hands out paths. Tests open the hives themselves, because some have to prepare
// a file or folder first and others open the same file twice.
class SettingsStoreTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on paths below a
    // folder that is not there.
    void SetUp() override { ASSERT_TRUE(dir.valid()); }

    std::string userFile() const { return dir.file("config/Quorvel/Lumarick.sqlite3"); }
    std::string legacyFile() const { return dir.file("legacy.sqlite3"); }
    // The folder is not created here: one test needs it missing, and those that need it create it
    // first.
    std::string autostartFolder() const { return dir.file("xdg/autostart"); }

    // The raw value under the product key, or nullopt when missing.
    static std::optional<RawValue> raw(const store::Hive& hive, const std::string& section,
                                       const std::string& name)
    {
        // Goes round SettingsStore, so that neither a default nor the dropping of a NUL hides what
        // was stored.
        return hive.queryValue(kProduct + '\\' + section, name);
    }

    TempDir dir;
};

// ---- Registry layer ------------------------------------------------------------------------

TEST_F(SettingsStoreTest, ReadRegistryTextDropsOneTrailingNul)
{
    SqliteHive hive(userFile());
    ASSERT_TRUE(hive.createKey("K"));
    struct Case {
        std::string stored;
        std::string read;
    };
    // Texts with a NUL inside are given with their size, since a plain literal would end at the
    // NUL. Of the five bytes of "abc\0\0" four are left, so just one NUL goes; in "a\0c" the NUL
    // is not the last byte and stays.
    const std::vector<Case> cases = {
        {"", ""},
        {std::string(1, '\0'), ""},
        {"abc", "abc"},
        {std::string("abc\0", 4), "abc"},
        {std::string("abc\0\0", 5), std::string("abc\0", 4)},
        {std::string("a\0c", 3), std::string("a\0c", 3)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(hive.setValue("K", "V", kTypeString, c.stored));
        EXPECT_TRUE(store::readRegistryText(hive, "K", "V") == c.read) << c.stored.size();
    }
}

TEST_F(SettingsStoreTest, ReadRegistryTextByType)
{
    SqliteHive hive(userFile());
    ASSERT_TRUE(hive.createKey("K"));
    // A DWORD is kept as four bytes, the lowest first: 78 56 34 12 is 0x12345678, which is
    // 305419896 in decimal.
    ASSERT_TRUE(hive.setValue("K", "Dword", kTypeDWord, std::string("\x78\x56\x34\x12", 4)));
    // With all bits set the text must be 4294967295 and not -1: the number is read as unsigned.
    ASSERT_TRUE(hive.setValue("K", "DwordMax", kTypeDWord, std::string("\xff\xff\xff\xff", 4)));
    ASSERT_TRUE(hive.setValue("K", "DwordZero", kTypeDWord, std::string(4, '\0')));
    // One byte is too short for a DWORD and reads as empty, not as 1.
    ASSERT_TRUE(hive.setValue("K", "DwordShort", kTypeDWord, "\x01"));
    // Values of types other than text and DWORD read as empty, so "%PATH%" is neither expanded nor
    // handed back as it stands.
    ASSERT_TRUE(hive.setValue("K", "Binary", 3, "abc"));
    ASSERT_TRUE(hive.setValue("K", "Expand", 2, "%PATH%"));
    EXPECT_EQ(store::readRegistryText(hive, "K", "Dword"), "305419896");
    EXPECT_EQ(store::readRegistryText(hive, "K", "DwordMax"), "4294967295");
    EXPECT_EQ(store::readRegistryText(hive, "K", "DwordZero"), "0");
    EXPECT_EQ(store::readRegistryText(hive, "K", "DwordShort"), "");
    EXPECT_EQ(store::readRegistryText(hive, "K", "Binary"), "");
    EXPECT_EQ(store::readRegistryText(hive, "K", "Expand"), "");
    EXPECT_EQ(store::readRegistryText(hive, "K", "Missing"), "");
    EXPECT_EQ(store::readRegistryText(hive, "NoKey", "Dword"), "");
}

TEST_F(SettingsStoreTest, WriteRegistryValueStoresTheCountedBytesAndNeverCreatesTheKey)
{
    SqliteHive hive(userFile());
    // Fails because K does not exist yet. Callers have to create the key first, as putLegacy does.
    EXPECT_FALSE(store::writeRegistryValue(hive, "K", "V", "abc", kTypeString, 3));
    EXPECT_FALSE(hive.keyExists("K"));
    // Creating a deep key creates its parents as well, which gives the writes below their K.
    ASSERT_TRUE(store::createRegistryKey(hive, "K\\Deep"));
    EXPECT_TRUE(hive.keyExists("K"));

    // The last argument is the number of bytes to store. For "abc", 3 stores the text alone, 4
    // adds its terminating NUL, 2 cuts it to "ab" and 0 leaves an empty value. Each write replaces
    // the one before.
    EXPECT_TRUE(store::writeRegistryValue(hive, "K", "V", "abc", kTypeString, 3));
    EXPECT_EQ(hive.queryValue("K", "V")->data, "abc");
    EXPECT_TRUE(store::writeRegistryValue(hive, "K", "V", "abc", kTypeString, 4));
    EXPECT_TRUE(hive.queryValue("K", "V")->data == std::string("abc\0", 4));
    EXPECT_TRUE(store::writeRegistryValue(hive, "K", "V", "abc", kTypeString, 2));
    EXPECT_EQ(hive.queryValue("K", "V")->data, "ab");
    EXPECT_TRUE(store::writeRegistryValue(hive, "K", "V", "abc", kTypeString, 0));
    EXPECT_EQ(hive.queryValue("K", "V")->data, "");
}

TEST_F(SettingsStoreTest, DeleteRegistryEntryDeletesTheNamedSubkey)
{
    SqliteHive hive(userFile());
    ASSERT_TRUE(hive.createKey("A\\B\\C"));
    ASSERT_TRUE(hive.createKey("Top"));
    // The two texts are the parent and the name of the key below it. That key goes with everything
    // under it, here C, and the parent stays.
    store::deleteRegistryEntry(hive, "A", "B");
    EXPECT_FALSE(hive.keyExists("A\\B"));
    EXPECT_FALSE(hive.keyExists("A\\B\\C"));
    EXPECT_TRUE(hive.keyExists("A"));
    // An empty parent stands for the top level, so Top itself is deleted.
    store::deleteRegistryEntry(hive, "", "Top");
    EXPECT_FALSE(hive.keyExists("Top"));
    // An empty name must not be taken for the parent itself, or A would go with all it holds.
    store::deleteRegistryEntry(hive, "A", "");
    EXPECT_TRUE(hive.keyExists("A")) << "an empty name deletes nothing";
    // There is nothing to check afterwards: the call only has to return when neither key exists.
    store::deleteRegistryEntry(hive, "Missing", "Also");
}

// ---- Wrappers ----------------------------------------------------------------------------------

TEST_F(SettingsStoreTest, FirstStartCreatesMakerAndProductKeyAndNotesTheFirstRun)
{
    {
        // The block closes the first hive before the second opens the same file, like the end of
        // one run and the start of the next.
        SqliteHive user(userFile());
        SettingsStore settings(user, nullptr, "/usr/bin/lumarick");
        // False until prepareRegistry has run, so the answer counts only after that call.
        EXPECT_FALSE(settings.firstRun());
        settings.prepareRegistry();
        EXPECT_TRUE(settings.firstRun());
        // Both descriptions carry their terminating NUL, which readers drop.
        EXPECT_TRUE(user.queryValue(store::kMakerKey, "Standard")->data ==
                    std::string(store::kMakerDescription) + '\0');
        EXPECT_TRUE(user.queryValue(store::kProductKey, "Standard")->data ==
                    std::string(store::kProductDescription) + '\0');
        EXPECT_EQ(store::readRegistryText(user, store::kProductKey, "Standard"), "Lumarick by Quorvel");
        EXPECT_EQ(store::readRegistryText(user, store::kMakerKey, "Standard"), store::kMakerDescription);
        // Without a legacy area nothing is taken over.
        settings.migrateLegacySettings(nullptr, kLegacyRoot);
        EXPECT_EQ(settings.readSetting(store::keys::lastVersionMajor), "");
    }
    SqliteHive user(userFile());
    SettingsStore settings(user, nullptr, "/usr/bin/lumarick");
    settings.prepareRegistry();
    // The keys made in the first block are in the file by now. The takeover goes by this mark, so
    // it is open to the first run alone.
    EXPECT_FALSE(settings.firstRun());
}

TEST_F(SettingsStoreTest, EveryReadOnAnEmptyStoreGivesItsDefault)
{
    SqliteHive user(userFile());
    SettingsStore settings(user, nullptr, "/usr/bin/lumarick");
    settings.prepareRegistry();
    namespace k = store::keys;
    // The stored section and name are data that earlier versions wrote: a renamed key keeps them.
    struct Row {
        // The section and name are spelled out beside the key that holds them, so that a change to
        // a key's stored place fails here instead of losing users' settings. The last field is the
        // default that comes back.
        store::SettingKey key;
        std::string section;
        std::string name;
        std::string read;
    };
    // Where the default is empty, a caller cannot tell a missing value from an empty one.
    const std::vector<Row> table = {
        {k::alwaysOnTop, "Intern", "AlwaysOnTop", "1"},
        {k::mainWindowLeft, "Intern", "Left", ""},
        {k::mainWindowTop, "Intern", "Top", ""},
        {k::minimiseOnClipChange, "Intern", "Minimize", "2"},
        {k::exchangeOnDoubleClick, "Intern", "Insert", "1"},
        {k::padEntryToTopWhenCopied, "Intern", "LastSort", "1"},
        {k::alwaysWarnLargeEntry, "Intern", "Warning", "2"},
        {k::refreshTodoOnExit, "Intern", "AutoRefresh", "2"},
        {k::clipListMaximum, "Intern", "ClipEntriesMax", "24"},
        {k::padListMaximum, "Intern", "PermEntriesMax", "24"},
        {k::todoListMaximum, "Intern", "ToDoEntriesMax", "24"},
        {k::showStartHelp, "Intern", "StartHelp", ""},
        {k::converterUnlocked, "Intern", "DHO", ""},
        {k::lastVersionMajor, "Extern", "LumarickVMajor", ""},
        {k::lastVersionMinor, "Extern", "LumarickVMinor", ""},
        {k::lastVersionRevision, "Extern", "LumarickVRev", ""},
        {k::programFolder, "Extern", "LumarickPath", ""},
        {k::programFileName, "Extern", "LumarickName", ""},
        {k::timerMessage, "MessageEntry", "MessageEntry", ""},
        {k::calcMemory, "CalcEntry", "M1", "0"},
        {k::legacyClipEntryText, "ClipEntryText", "ClipEntryText", ""},
        {k::focusOnlyClipboardTold, "Intern", "FocusOnlyClipboardTold", ""},
    };
    for (const Row& row : table) {
        EXPECT_EQ(row.key.section, row.section) << row.name;
        EXPECT_EQ(row.key.name, row.name) << row.section;
        EXPECT_EQ(settings.readSetting(row.key), row.read) << row.section << '/' << row.name;
    }
    // This overload takes the default from the caller, which suits the numbered sections: the same
    // empty store gives "" or "False" as asked.
    EXPECT_EQ(settings.readSetting("ClipEntry0", "ClipEntry0", ""), "");
    EXPECT_EQ(settings.readSetting("ToDoEntry3", "Check", "False"), "False");
}

TEST_F(SettingsStoreTest, OnlyTheEmptyTextMeansTheDefault)
{
    SqliteHive user(userFile());
    SettingsStore settings(user, nullptr, "");
    settings.prepareRegistry();
    struct Case {
        std::string stored;
        std::string read;
    };
    // Storing "" succeeds and still reads as "24", so writing an empty text is a way to put a
    // setting back to its default. A single space is a text like any other.
    for (const Case& c : std::vector<Case>{{"", "24"}, {"0", "0"}, {" ", " "}, {"7", "7"}}) {
        ASSERT_TRUE(settings.writeSetting(store::keys::clipListMaximum, c.stored));
        EXPECT_EQ(settings.readSetting(store::keys::clipListMaximum), c.read) << '"' << c.stored << '"';
    }
}

TEST_F(SettingsStoreTest, AWriteToAMissingSectionCreatesIt)
{
    SqliteHive user(userFile());
    SettingsStore settings(user, nullptr, "");
    settings.prepareRegistry();
    EXPECT_FALSE(user.keyExists(kProduct + "\\PermEntry7"));
    EXPECT_TRUE(settings.writeSetting("PermEntry7", "PermEntry7", "seven"));
    EXPECT_TRUE(user.keyExists(kProduct + "\\PermEntry7"));
    EXPECT_EQ(settings.readSetting("PermEntry7", "PermEntry7", ""), "seven");
    // Even before prepareRegistry ever ran: every level is created.
    SqliteHive other(dir.file("other.sqlite3"));
    // prepareRegistry is not called on this store, so the write has to make the maker, product and
    // section keys itself. The number 1440 is stored as its decimal text.
    SettingsStore fresh(other, nullptr, "");
    EXPECT_TRUE(fresh.writeSetting("Intern", "Left", 1440));
    EXPECT_EQ(fresh.readSetting(store::keys::mainWindowLeft), "1440");
    EXPECT_TRUE(other.keyExists(store::kMakerKey));
}

TEST_F(SettingsStoreTest, WriteSettingStoresNoTerminatingNul)
{
    SqliteHive user(userFile());
    SettingsStore settings(user, nullptr, "");
    ASSERT_TRUE(settings.writeSetting("MessageEntry", "MessageEntry", "Tea!"));
    std::optional<RawValue> value = raw(user, "MessageEntry", "MessageEntry");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type, kTypeString);
    // Compared as a std::string, whose length counts: "Tea!" with a NUL would be five bytes and
    // fail.
    EXPECT_TRUE(value->data == "Tea!");
}

TEST_F(SettingsStoreTest, ValuesRoundTripWholeUpToTheLongestSetting)
{
    SqliteHive user(userFile());
    SettingsStore settings(user, nullptr, "");
    // The letter takes two bytes in UTF-8, so 16362 of them make 32724 bytes. A length counted in
    // characters instead of bytes would show here and not in the row of x.
    std::string umlauts;
    for (int i = 0; i < 16362; ++i)
        umlauts += "\xc3\xa4";
    std::string megabyte(1 << 20, 'm');
    // Every 997th byte gets a letter of its own: a, j, s, b and so on, since 997 leaves 9 when
    // divided by 26. In an even row of m, a piece lost or moved in the middle would go unseen.
    for (std::size_t i = 0; i < megabyte.size(); i += 997)
        megabyte[i] = static_cast<char>('a' + i % 26);
    // NULs, bytes that are not UTF-8 and line ends must come back unchanged. The texts ending in a
    // NUL are the hard case: a registry read drops one trailing NUL, and yet "ends in nul" must
    // keep its 12 bytes and "\0\0" both of its NULs.
    const std::vector<std::string> texts = {
        std::string(16362, 'x'),
        umlauts,
        megabyte,
        std::string("embedded\0nul", 12),
        std::string("ends in nul\0", 12),
        std::string("\0\0", 2),
        "invalid \xff\xfe utf-8 \xc3",
        "line\r\nbreaks\tand tabs",
    };
    for (const std::string& text : texts) {
        ASSERT_TRUE(settings.writeSetting("ClipEntry3", "ClipEntry3", text));
        const std::string read = settings.readSetting("ClipEntry3", "ClipEntry3", "");
        // No setting is longer than a list entry: a longer value (another tool's) reads cut.
        const std::string expected = text.substr(0, store::kMaxSettingBytes);
        // The sizes are compared with EXPECT_EQ and the texts only with EXPECT_TRUE, so that a
        // failure prints two numbers and not a megabyte of text.
        EXPECT_EQ(read.size(), expected.size());
        EXPECT_TRUE(read == expected);
    }
}

TEST_F(SettingsStoreTest, AValueFromAnotherToolReadsWithoutItsNul)
{
    SqliteHive user(userFile());
    SettingsStore settings(user, nullptr, "");
    // Written through the store first so that the Intern key exists; writeRegistryValue would not
    // create it.
    ASSERT_TRUE(settings.writeSetting("Intern", "Left", "x"));
    const std::string key = kProduct + "\\Intern";
    // Four bytes of "720" take in its NUL, three do not. Both forms must read the same, as other
    // tools may write either.
    ASSERT_TRUE(store::writeRegistryValue(user, key, "Left", "720", kTypeString, 4));
    EXPECT_EQ(settings.readSetting(store::keys::mainWindowLeft), "720");
    ASSERT_TRUE(store::writeRegistryValue(user, key, "Left", "720", kTypeString, 3));
    EXPECT_EQ(settings.readSetting(store::keys::mainWindowLeft), "720");
    // The bytes a0 05 00 00, lowest first, are 0x05A0, so the text read is "1440".
    ASSERT_TRUE(user.setValue(key, "Top", kTypeDWord, std::string("\xa0\x05\x00\x00", 4)));
    EXPECT_EQ(settings.readSetting(store::keys::mainWindowTop), "1440");
    // A binary value reads as empty, and as the default of this key is empty too, the caller sees
    // no position at all.
    ASSERT_TRUE(user.setValue(key, "Top", 3, "binary"));
    EXPECT_EQ(settings.readSetting(store::keys::mainWindowTop), "");
}

TEST_F(SettingsStoreTest, DeleteSectionRemovesTheSectionWithItsValues)
{
    SqliteHive user(userFile());
    SettingsStore settings(user, nullptr, "");
    settings.prepareRegistry();
    ASSERT_TRUE(settings.writeSetting("ClipEntry1", "ClipEntry1", "one"));
    // This name begins with "ClipEntry1", so a delete that went by the start of the name would
    // take it along.
    ASSERT_TRUE(settings.writeSetting("ClipEntry10", "ClipEntry10", "ten"));
    settings.deleteSection("ClipEntry1");
    EXPECT_FALSE(user.keyExists(kProduct + "\\ClipEntry1"));
    // The caller's default comes back, which shows that the value is missing and not just cut off
    // from its key.
    EXPECT_EQ(settings.readSetting("ClipEntry1", "ClipEntry1", "gone"), "gone");
    EXPECT_EQ(settings.readSetting("ClipEntry10", "ClipEntry10", ""), "ten");
    // A section already deleted and one that never existed are both accepted without effect.
    settings.deleteSection("ClipEntry1");
    settings.deleteSection("NeverThere");
    // Joined to the product key, an empty name would point at the product key itself, with every
    // section below it.
    settings.deleteSection("");
    EXPECT_TRUE(user.keyExists(kProduct)) << "an empty section name must not delete the product key";
}

TEST_F(SettingsStoreTest, AStoreFileThatIsNotADatabaseRunsOnDefaults)
{
    // The garbage is put in place before any hive opens the path, so the folder has to be made by
    // hand.
    std::filesystem::create_directories(dir.file("config/Quorvel"));
    // The bytes run 0, 138, 25 and so on, since 7919 leaves 138 when divided by 251. They are the
    // same on every run, and do not begin with the header text of an SQLite database.
    std::string garbage;
    for (int i = 0; i < 3000; ++i)
        garbage += static_cast<char>((i * 7919) % 251);
    writeWholeFile(userFile(), garbage);
    {
        SqliteHive user(userFile());
        SettingsStore settings(user, nullptr, "/usr/bin/lumarick");
        settings.prepareRegistry();
        EXPECT_EQ(settings.readSetting(store::keys::alwaysOnTop), "1");
        EXPECT_EQ(settings.readSetting(store::keys::clipListMaximum), "24");
        // The write waits for a store that can be opened, and is what the program reads meanwhile.
        EXPECT_TRUE(settings.writeSetting(store::keys::alwaysOnTop, "2"));
        EXPECT_EQ(settings.readSetting(store::keys::alwaysOnTop), "2");
        // The retry meets the same garbage, so the write is neither done nor lost and goes on
        // waiting.
        EXPECT_FALSE(settings.retryPendingWrites());
        EXPECT_TRUE(settings.writesPending());
        // Deleting and taking over must get through on a store that cannot be opened as well.
        settings.deleteSection("Intern");
        settings.migrateLegacySettings(nullptr, kLegacyRoot);
    }
    // Compared after the block, when the store and the hive are gone, so that a write made on
    // closing would show too. The file must keep every byte.
    EXPECT_TRUE(readWholeFile(userFile()) == garbage);
}

// ---- Takeover of an earlier version's settings ------------------------------------------------

class MigrationTest : public SettingsStoreTest {
protected:
    void SetUp() override
    {
        // The override replaces the fixture's own SetUp, so that is called by hand. It comes first
        // because the legacy file lies in the folder it checks.
        SettingsStoreTest::SetUp();
        legacy = std::make_unique<SqliteHive>(legacyFile());
        ASSERT_TRUE(legacy->usable());
        // A neighbour beside the legacy area, which has to outlive the takeover.
        ASSERT_TRUE(legacy->createKey("Software\\VB and VBA Program Settings\\OtherProgram"));
        ASSERT_TRUE(
            legacy->setValue("Software\\VB and VBA Program Settings\\OtherProgram", "x", kTypeString, "1"));
    }

    void putLegacy(const std::string& section, const std::string& name, const std::string& value)
    {
        // writeRegistryValue fails on a missing key, so the key is created first. On a key that is
        // already there, as for the second value of a section, this must succeed too.
        ASSERT_TRUE(legacy->createKey(kLegacyRoot + '\\' + section));
        // Values of the old settings store end with a NUL, as the registry's other writers do.
        ASSERT_TRUE(store::writeRegistryValue(*legacy, kLegacyRoot + '\\' + section, name, value, kTypeString,
                                              value.size() + 1));
    }

    // Fills the legacy area with samples of what the takeover tells apart; the major version
    // decides whether it happens at all. LumarickPath and Unknown are not among the values taken,
    // ClipEntry5 and PermEntry2 are empty, and ClipEntry100 lies beyond the numbers read.
    void fillLegacy(const std::string& major)
    {
        putLegacy("Extern", "LumarickVMajor", major);
        putLegacy("Extern", "LumarickVMinor", "7");
        putLegacy("Extern", "LumarickVRev", "42");
        putLegacy("Extern", "LumarickPath", "C:\\old");
        putLegacy("Intern", "AlwaysOnTop", "2");
        // The maximum is 49, and still ClipEntry99 is expected in the new store: the takeover does
        // not stop at the stored maximum.
        putLegacy("Intern", "ClipEntriesMax", "49");
        putLegacy("Intern", "Left", "1200");
        putLegacy("Intern", "Warning", "");
        putLegacy("Intern", "Unknown", "not taken");
        putLegacy("CalcEntry", "M1", "3.14");
        putLegacy("MessageEntry", "MessageEntry", "Tea is ready");
        putLegacy("ClipEntryText", "ClipEntryText", "old clip");
        putLegacy("ClipEntry0", "ClipEntry0", "");
        putLegacy("ClipEntry1", "ClipEntry1", "first clip");
        putLegacy("ClipEntry5", "ClipEntry5", "");
        putLegacy("ClipEntry99", "ClipEntry99", "last clip");
        putLegacy("ClipEntry100", "ClipEntry100", "beyond");
        putLegacy("PermEntry0", "PermEntry0", "pad zero");
        putLegacy("PermEntry2", "PermEntry2", "");
        putLegacy("PermEntry42", "PermEntry42", "pad 42");
        putLegacy("ToDoEntry0", "ToDoEntry0", "buy milk");
        putLegacy("ToDoEntry0", "Check", "True");
        // This entry has no Check, so the takeover has to supply one.
        putLegacy("ToDoEntry1", "ToDoEntry1", "call Bob");
        putLegacy("ToDoEntry2", "ToDoEntry2", "");
        // A Check without a text: the text decides, so this entry is not taken.
        putLegacy("ToDoEntry2", "Check", "True");
    }

    // Held by pointer because the file is opened in SetUp, once the folder has been checked.
    std::unique_ptr<SqliteHive> legacy;
};

TEST_F(MigrationTest, Version1IsNeverTakenOver)
{
    fillLegacy("1");
    SqliteHive user(userFile());
    SettingsStore settings(user, nullptr, "");
    settings.prepareRegistry();
    // On a first run only the version can hold the takeover back, so this has to be true for the
    // test to say anything.
    ASSERT_TRUE(settings.firstRun());
    settings.migrateLegacySettings(legacy.get(), kLegacyRoot);
    EXPECT_EQ(settings.readSetting(store::keys::lastVersionMajor), "");
    EXPECT_EQ(settings.readSetting(store::keys::alwaysOnTop), "1");
    EXPECT_FALSE(user.keyExists(kProduct + "\\ClipEntry1"));
    EXPECT_TRUE(legacy->keyExists(kLegacyRoot + "\\Intern"));
    // What is not taken over is not deleted either: the old entries stay readable where they were.
    EXPECT_EQ(store::readRegistryText(*legacy, kLegacyRoot + "\\ClipEntry1", "ClipEntry1"), "first clip");
}

TEST_F(MigrationTest, NoVersionOrNoLegacyAreaTakesNothing)
{
    putLegacy("Intern", "AlwaysOnTop", "2");
    SqliteHive user(userFile());
    SettingsStore settings(user, nullptr, "");
    settings.prepareRegistry();
    // The first call finds an area without a version, the second gets no legacy hive at all.
    settings.migrateLegacySettings(legacy.get(), kLegacyRoot);
    settings.migrateLegacySettings(nullptr, kLegacyRoot);
    EXPECT_EQ(settings.readSetting(store::keys::alwaysOnTop), "1");
    EXPECT_TRUE(legacy->keyExists(kLegacyRoot + "\\Intern"));
}

TEST_F(MigrationTest, Version2OnAFirstRunTakesEverythingOverAndDeletesTheLegacyArea)
{
    fillLegacy("2");
    SqliteHive user(userFile());
    SettingsStore settings(user, nullptr, "");
    settings.prepareRegistry();
    ASSERT_TRUE(settings.firstRun());
    settings.migrateLegacySettings(legacy.get(), kLegacyRoot);

    struct Expect {
        const char* section;
        const char* name;
        const char* value;
    };
    for (const Expect& e : std::vector<Expect>{
             {"Extern", "LumarickVMajor", "2"},
             {"Extern", "LumarickVMinor", "7"},
             {"Extern", "LumarickVRev", "42"},
             {"Intern", "AlwaysOnTop", "2"},
             {"Intern", "ClipEntriesMax", "49"},
             {"Intern", "Left", "1200"},
             {"CalcEntry", "M1", "3.14"},
             {"MessageEntry", "MessageEntry", "Tea is ready"},
             {"ClipEntryText", "ClipEntryText", "old clip"},
             {"ClipEntry1", "ClipEntry1", "first clip"},
             {"ClipEntry99", "ClipEntry99", "last clip"},
             {"PermEntry0", "PermEntry0", "pad zero"},
             {"PermEntry42", "PermEntry42", "pad 42"},
             {"ToDoEntry0", "ToDoEntry0", "buy milk"},
             {"ToDoEntry0", "Check", "True"},
             {"ToDoEntry1", "ToDoEntry1", "call Bob"},
             {"ToDoEntry1", "Check", "False"},
         }) {
        std::optional<RawValue> value = raw(user, e.section, e.name);
        ASSERT_TRUE(value) << e.section << '/' << e.name;
        // Written by writeSetting: without the legacy area's NUL.
        EXPECT_EQ(value->data, e.value) << e.section << '/' << e.name;
    }
    // Every listed "Intern" value is written, empty ones included; others are not.
    for (const char* name : {"AutoRefresh", "DHO", "Insert", "LastSort", "Minimize", "PermEntriesMax",
                             "StartHelp", "ToDoEntriesMax", "Top", "Warning"}) {
        // Of these ten names only Warning stood in the legacy area, as an empty text. The other
        // nine were missing there and are written as empty all the same.
        std::optional<RawValue> value = raw(user, "Intern", name);
        ASSERT_TRUE(value) << name;
        EXPECT_EQ(value->data, "") << name;
    }
    EXPECT_FALSE(raw(user, "Intern", "Unknown"));
    EXPECT_FALSE(raw(user, "Extern", "LumarickPath"));
    // Clip-List entry 0 is written even when empty; other empty entries are not.
    ASSERT_TRUE(raw(user, "ClipEntry0", "ClipEntry0"));
    EXPECT_EQ(raw(user, "ClipEntry0", "ClipEntry0")->data, "");
    EXPECT_FALSE(user.keyExists(kProduct + "\\ClipEntry5"));
    EXPECT_FALSE(user.keyExists(kProduct + "\\ClipEntry100"));
    EXPECT_FALSE(user.keyExists(kProduct + "\\PermEntry2"));
    EXPECT_FALSE(user.keyExists(kProduct + "\\ToDoEntry2"));
    EXPECT_EQ(settings.readSetting(store::keys::alwaysWarnLargeEntry), "2")
        << "an empty value reads as the default";

    // The legacy area is gone; the rest of the legacy store is not.
    EXPECT_FALSE(legacy->keyExists(kLegacyRoot));
    // This entry was not copied, yet it goes with the rest, because the whole area is deleted.
    EXPECT_FALSE(legacy->keyExists(kLegacyRoot + "\\ClipEntry100"));
    EXPECT_TRUE(legacy->keyExists("Software\\VB and VBA Program Settings\\OtherProgram"));
    EXPECT_TRUE(legacy->keyExists("Software\\VB and VBA Program Settings"));
}

TEST_F(MigrationTest, Version2OnALaterRunTakesNothing)
{
    {
        SqliteHive user(userFile());
        SettingsStore first(user, nullptr, "");
        // This start leaves the product key in the file, so the next store is on a later run.
        first.prepareRegistry();
    }
    // The version would qualify, so the later run is the one thing that keeps the settings from
    // being taken.
    fillLegacy("2");
    SqliteHive user(userFile());
    SettingsStore settings(user, nullptr, "");
    settings.prepareRegistry();
    ASSERT_FALSE(settings.firstRun());
    settings.migrateLegacySettings(legacy.get(), kLegacyRoot);
    EXPECT_EQ(settings.readSetting(store::keys::lastVersionMajor), "");
    EXPECT_FALSE(user.keyExists(kProduct + "\\ClipEntry1"));
    EXPECT_TRUE(legacy->keyExists(kLegacyRoot + "\\ClipEntry1"));
}

TEST_F(MigrationTest, ALeadingNumberAboveOneIsEnough)
{
    // The space before the number and the words after it do not matter: the text begins with a
    // number above 1, which is enough. The text itself is copied as it stands, space and words
    // included.
    fillLegacy(" 2.5 beta");
    SqliteHive user(userFile());
    SettingsStore settings(user, nullptr, "");
    settings.prepareRegistry();
    settings.migrateLegacySettings(legacy.get(), kLegacyRoot);
    EXPECT_EQ(settings.readSetting(store::keys::lastVersionMajor), " 2.5 beta");
    EXPECT_FALSE(legacy->keyExists(kLegacyRoot));
}

// ---- Auto-start --------------------------------------------------------------------------------

std::string execLineOf(const std::string& desktopFile)
{
    // Gives the first line that begins with "Exec=", with its escapes as the file has them. The
    // text returned when there is none cannot be mistaken for such a line.
    std::istringstream in(readWholeFile(desktopFile));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Exec=", 0) == 0)
            return line;
    return "<no Exec>";
}

// One start of the program: the flag found and the program's path go in, the expected line of the
// desktop file comes out.
struct RunCase {
    const char* label;
    std::optional<std::string> flag; // nullopt: the flag is missing
    std::string programFile;
    std::string execLine; // "" when nothing may be written
};

// gtest finds this function by the type of its argument. Without it gtest would print the bytes of
// the struct, pointers included, and those differ from run to run.
void PrintTo(const RunCase& c, std::ostream* out)
{
    *out << c.label;
}

// Adds the parameter through WithParamInterface, because the fixture already derives from Test and
// TestWithParam would bring in a second one.
class AutostartAtStart : public SettingsStoreTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(AutostartAtStart, WritesTheRunCommandUnlessTheFlagIsNo)
{
    const RunCase& c = GetParam();
    std::filesystem::create_directories(autostartFolder());
    store::AutostartHive machine(autostartFolder());
    if (c.flag) {
        // The flag has to be there before prepareRegistry, which decides by it. For nullopt
        // nothing is written, so a missing flag and an empty one stay two cases.
        ASSERT_TRUE(machine.setValue(store::kCurrentVersionKey, store::kRunFlagValue, kTypeString, *c.flag));
    }
    SqliteHive user(userFile());
    SettingsStore settings(user, &machine, c.programFile);
    settings.prepareRegistry();
    if (c.execLine.empty()) {
        EXPECT_EQ(execLineOf(machine.entryFile()), "<no Exec>");
        EXPECT_EQ(store::readRegistryText(machine, store::kRunKey, store::kRunValue), "");
    } else {
        // The file holds the escaped form, while reading the value through the hive undoes the
        // escapes and gives the plain path again.
        EXPECT_EQ(execLineOf(machine.entryFile()), c.execLine);
        // The exact path, never lower-cased and with nothing appended.
        EXPECT_EQ(store::readRegistryText(machine, store::kRunKey, store::kRunValue), c.programFile);
    }
    // prepareRegistry writes the command but no flag, so a missing flag still reads as empty
    // afterwards.
    EXPECT_EQ(settings.readRunFlag(), c.flag.value_or(""));
}

INSTANTIATE_TEST_SUITE_P(
    Flags, AutostartAtStart,
    ::testing::Values(
        RunCase{"No", std::string("No"), "/usr/bin/lumarick", ""},
        RunCase{"Yes", std::string("Yes"), "/usr/bin/lumarick", R"(Exec="/usr/bin/lumarick")"},
        RunCase{"Missing", std::nullopt, "/usr/bin/lumarick", R"(Exec="/usr/bin/lumarick")"},
        RunCase{"LowerCaseNo", std::string("no"), "/usr/bin/lumarick", R"(Exec="/usr/bin/lumarick")"},
        RunCase{"Empty", std::string(""), "/usr/bin/lumarick", R"(Exec="/usr/bin/lumarick")"},
        RunCase{"MixedCasePath", std::nullopt, "/Opt/Lumarick/Lumarick", R"(Exec="/Opt/Lumarick/Lumarick")"},
        RunCase{"SpaceQuoteDollar", std::string("Yes"), "/opt/My \"Tools\" $1/lumarick",
                R"(Exec="/opt/My \\"Tools\\" \\$1/lumarick")"},
        RunCase{"BackslashPercentBackquote", std::nullopt, "/opt/a\\b/100%/`x`/lumarick",
                R"(Exec="/opt/a\\\\b/100%%/\\`x\\`/lumarick")"}));

TEST_F(SettingsStoreTest, TheRunFlagNoKeepsTheEntryAsTheDialogLeftIt)
{
    std::filesystem::create_directories(autostartFolder());
    store::AutostartHive machine(autostartFolder());
    SqliteHive user(userFile());
    SettingsStore settings(user, &machine, "/usr/bin/lumarick");
    // No flag is stored yet, so this start writes the command and gives the dialog an entry to
    // switch off.
    settings.prepareRegistry();
    EXPECT_EQ(execLineOf(machine.entryFile()), R"(Exec="/usr/bin/lumarick")");

    // The settings dialog switches auto-start off: emptied command, flag "No".
    EXPECT_TRUE(settings.writeRunCommand(""));
    EXPECT_TRUE(settings.writeRunFlag("No"));
    // A second store on the same hives plays the next start. An emptied command alone would not
    // hold: without the flag "No", this start would write the command back.
    SettingsStore nextStart(user, &machine, "/usr/bin/lumarick");
    nextStart.prepareRegistry();
    EXPECT_EQ(nextStart.readRunFlag(), "No");
    EXPECT_EQ(store::readRegistryText(machine, store::kRunKey, store::kRunValue), "");
    const std::string text = readWholeFile(machine.entryFile());
    // The line breaks on both sides make this match a whole line. An emptied command hides the
    // entry, and its file stays.
    EXPECT_NE(text.find("\nHidden=true\n"), std::string::npos) << text;

    // And on again.
    EXPECT_EQ(settings.runCommand(), "/usr/bin/lumarick");
    EXPECT_TRUE(settings.writeRunCommand(settings.runCommand()));
    EXPECT_TRUE(settings.writeRunFlag("Yes"));
    EXPECT_EQ(store::readRegistryText(machine, store::kRunKey, store::kRunValue), "/usr/bin/lumarick");
    // Switching on takes the Hidden line out altogether; it does not stay behind with another
    // value.
    EXPECT_EQ(readWholeFile(machine.entryFile()).find("Hidden"), std::string::npos);
}

TEST_F(SettingsStoreTest, AMissingAutostartFolderIsNotCreated)
{
    store::AutostartHive machine(autostartFolder());
    SqliteHive user(userFile());
    SettingsStore settings(user, &machine, "/usr/bin/lumarick");
    // The start has to get through without the folder, and without making it.
    settings.prepareRegistry();
    EXPECT_FALSE(std::filesystem::exists(autostartFolder()));
    EXPECT_FALSE(settings.writeRunCommand("/usr/bin/lumarick"));
    EXPECT_FALSE(settings.writeRunFlag("No"));
    // A refused flag is not held for later, unlike a user setting written while its store cannot
    // be opened.
    EXPECT_EQ(settings.readRunFlag(), "");
}

TEST_F(SettingsStoreTest, NoMachineHiveMeansNoAutostart)
{
    SqliteHive user(userFile());
    SettingsStore settings(user, nullptr, "/usr/bin/lumarick");
    settings.prepareRegistry();
    EXPECT_EQ(settings.readRunFlag(), "");
    // The flag and the command live in the machine hive, so without one both writes report
    // failure.
    EXPECT_FALSE(settings.writeRunFlag("Yes"));
    EXPECT_FALSE(settings.writeRunCommand("/usr/bin/lumarick"));
}

TEST_F(SettingsStoreTest, AnAutostartFolderTheUserMayNotWriteIsPassedOver)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "running as root: permission bits do not stop root's writes";
    std::filesystem::create_directories(autostartFolder());
    // With 0555 the folder can be listed and entered, but no file can be created in it. The
    // failure thus comes at writing and not at looking for the folder.
    ASSERT_EQ(::chmod(autostartFolder().c_str(), 0555), 0);
    store::AutostartHive machine(autostartFolder());
    SqliteHive user(userFile());
    SettingsStore settings(user, &machine, "/usr/bin/lumarick");
    settings.prepareRegistry();
    // The user's own store is prepared all the same: a refused auto-start entry does not hold up
    // the rest of the start.
    EXPECT_TRUE(settings.firstRun());
    EXPECT_FALSE(std::filesystem::exists(machine.entryFile()));
    EXPECT_FALSE(settings.writeRunFlag("No"));
    EXPECT_FALSE(settings.writeRunCommand(""));
}

// ---- Store locations -------------------------------------------------------------------------

class ScopedEnv {
public:
    // Changes one environment variable for as long as the object lives; a null value unsets it,
    // which is not the same as an empty one. The name is kept as a pointer and has to outlive the
    // object, while setenv copies the value.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        // Copied before the change, since setenv may overwrite or move the text getenv points to.
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Objects in nested blocks end in reverse order, so each one puts back what it found.
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, at the end of its own life.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    // Empty when the variable was unset, so that the destructor unsets it again and does not leave
    // an empty text.
    std::optional<std::string> old_;
};

TEST(StorePaths, TheStoreFileFollowsXdgConfigHome)
{
    // HOME is set for the whole test, so the expected paths do not depend on the account that runs
    // it.
    ScopedEnv home("HOME", "/home/tester");
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
        EXPECT_EQ(store::defaultStoreFile(), "/tmp/cfg/Quorvel/Lumarick.sqlite3");
    }
    {
        // Unset, empty and relative all lead to .config under HOME: the variable counts only when
        // it holds an absolute path.
        ScopedEnv config("XDG_CONFIG_HOME", nullptr);
        EXPECT_EQ(store::defaultStoreFile(), "/home/tester/.config/Quorvel/Lumarick.sqlite3");
    }
    {
        ScopedEnv config("XDG_CONFIG_HOME", "");
        EXPECT_EQ(store::defaultStoreFile(), "/home/tester/.config/Quorvel/Lumarick.sqlite3");
    }
    {
        ScopedEnv config("XDG_CONFIG_HOME", "relative/cfg");
        EXPECT_EQ(store::defaultStoreFile(), "/home/tester/.config/Quorvel/Lumarick.sqlite3");
    }
}

TEST(StorePaths, WithoutAUsableHomeTheStoreFollowsThePasswordDatabaseOrIsNone)
{
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    // The entry lies in memory that a later getpwuid call may overwrite, and defaultStoreFile may
    // make one, so the folder is copied into a string before that.
    const passwd* entry = ::getpwuid(::getuid());
    const std::string fromDatabase = entry && entry->pw_dir && entry->pw_dir[0] == '/'
                                         ? std::string(entry->pw_dir) + "/.config/Quorvel/Lumarick.sqlite3"
                                         : std::string();
    // The cast gives the three elements one type; with a bare nullptr the type of the list could
    // not be deduced.
    for (const char* home : {static_cast<const char*>(nullptr), "", "relative/home"}) {
        ScopedEnv homeEnv("HOME", home);
        EXPECT_EQ(store::defaultStoreFile(), fromDatabase) << (home ? home : "(unset)");
    }
}

TEST(StorePaths, AConfigFolderOrHomeThatIsAFileOrMissingGivesAStoreThatIsNeverWritten)
{
    TempDir dir;
    ASSERT_TRUE(dir.valid());
    // A plain file stands where a folder is needed. Nothing can be created below it, not even by
    // root, so this test needs no skip as the one with permission bits does.
    const std::string file = dir.file("not-a-folder");
    writeWholeFile(file, "user data");
    // The name is the variable that points at the file. In the first case XDG_CONFIG_HOME wins
    // over HOME; in the second it is unset, so HOME is used.
    struct Case {
        const char* name;
        const char* home;
        const char* config;
        std::string storeFile;
    } cases[] = {
        {"XDG_CONFIG_HOME", "/home/tester", file.c_str(), file + "/Quorvel/Lumarick.sqlite3"},
        // An absolute HOME is taken as it is, whatever stands there: the password database is asked
        // only when there is none.
        {"HOME", file.c_str(), nullptr, file + "/.config/Quorvel/Lumarick.sqlite3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv home("HOME", c.home);
        ScopedEnv config("XDG_CONFIG_HOME", c.config);
        EXPECT_EQ(store::defaultStoreFile(), c.storeFile);
        SqliteHive hive(store::defaultStoreFile());
        SettingsStore store(hive, nullptr, "/usr/bin/lumarick");
        EXPECT_FALSE(hive.usable());
        EXPECT_TRUE(store.writeSetting("Intern", "Warning", "1")) << "kept until a store can be opened";
        EXPECT_FALSE(store.retryPendingWrites());
        // The default given here is "2", so "1" can only come from the waiting write.
        EXPECT_EQ(store.readSetting("Intern", "Warning", "2"), "1");
        EXPECT_EQ(readWholeFile(file), "user data");
    }

    // No store file at all (no home folder): the same, on the defaults.
    SqliteHive none("");
    EXPECT_FALSE(none.usable());
    // The hive refuses the write at once. Holding it for later is the work of SettingsStore.
    EXPECT_FALSE(none.setValue("", "x", kTypeString, "1"));
}

TEST(StorePaths, TheAutostartFolderIsUnderTheFirstConfigDir)
{
    struct Case {
        const char* dirs;
        const char* folder;
    };
    // The list is split at its colons and the first absolute entry is used: "relative" is passed
    // over for /second, and the slash after /first is not doubled. An unset or empty list gives
    // /etc/xdg.
    for (const Case& c : std::vector<Case>{{nullptr, "/etc/xdg/autostart"},
                                           {"", "/etc/xdg/autostart"},
                                           {"/opt/xdg", "/opt/xdg/autostart"},
                                           {"/first:/second", "/first/autostart"},
                                           {"/first/:/second", "/first/autostart"},
                                           {"relative:/second", "/second/autostart"}}) {
        ScopedEnv dirs("XDG_CONFIG_DIRS", c.dirs);
        EXPECT_EQ(store::systemAutostartFolder(), c.folder) << (c.dirs ? c.dirs : "(unset)");
    }
}

} // namespace
