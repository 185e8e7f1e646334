// The settings store on the registry itself: first run, the takeover from the legacy area and the
// machine-wide auto-start values, read back with the wide registry functions as other tools see them.

#include "RawRegistry.h"
#include "contract/Texts.h"
#include "store/RegistryHive.h"
#include "store/SettingKeys.h"
#include "store/SettingsStore.h"

#include <gtest/gtest.h>
#include <sddl.h>

namespace lumarick::test {
namespace {

using store::RegistryHive;
using store::SettingsStore;

const std::wstring kMaker = L"Software\\Quorvel";
const std::wstring kProduct = L"Software\\Quorvel\\Lumarick";
const std::wstring kLegacy = L"Software\\VB and VBA Program Settings\\Lumarick";
const std::wstring kLegacyParent = L"Software\\VB and VBA Program Settings";
const std::wstring kCurrentVersion = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const std::wstring kRun = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kProgram = "C:\\Program Files\\Quorvel\\Lumarick.exe";
const std::wstring kRunCommand = L"c:\\program files\\quorvel\\lumarick.exe";

// Replaces the access rules of root\path: sddl in the security descriptor language.
bool setAccessRules(HKEY root, const std::wstring& path, const wchar_t* sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    HKEY key = nullptr;
    bool set = false;
    if (RegOpenKeyExW(root, path.c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
        set = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    LocalFree(descriptor);
    return set;
}

// Everyone may do everything but set values and create subkeys: the machine's keys as a user
// without administrator rights has them.
constexpr const wchar_t* kRefuseWrites = L"D:(D;;0x6;;;WD)(A;;KA;;;WD)";
constexpr const wchar_t* kAllowAll = L"D:(A;;KA;;;WD)";

// Each test starts on a registry where the program never ran: no maker, product or legacy keys,
// no auto-start values.
class RegistrySettingsTest : public ::testing::Test {
protected:
    void SetUp() override { clean(); }
    void TearDown() override { clean(); }

    void clean()
    {
        ASSERT_TRUE(deleteTree(HKEY_CURRENT_USER, kMaker));
        ASSERT_TRUE(deleteTree(HKEY_CURRENT_USER, kLegacyParent));
        HKEY run = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRun.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &run,
                                  nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(run);
        ASSERT_TRUE(setAccessRules(HKEY_LOCAL_MACHINE, kRun, kAllowAll));
        ASSERT_TRUE(setAccessRules(HKEY_LOCAL_MACHINE, kCurrentVersion, kAllowAll));
        for (auto [key, name] : {std::pair{kRun, L"Lumarick"}, std::pair{kCurrentVersion, L"LumarickRun"}}) {
            HKEY open = nullptr;
            ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &open), ERROR_SUCCESS);
            RegDeleteValueW(open, name);
            RegCloseKey(open);
        }
    }

    std::optional<RawRegistryValue> runValue() const
    {
        return readRaw(HKEY_LOCAL_MACHINE, kRun, L"Lumarick");
    }

    RegistryHive user_{RegistryHive::Root::CurrentUser};
    RegistryHive machine_{RegistryHive::Root::LocalMachine};
};

TEST_F(RegistrySettingsTest, FirstRunCreatesMakerAndProductKeysAndReadsDefaults)
{
    SettingsStore store(user_, &machine_, kProgram);
    store.prepareRegistry();
    EXPECT_TRUE(store.firstRun());
    // Both descriptions are written as tools write strings: with their terminating NUL.
    std::optional<RawRegistryValue> maker = readRaw(HKEY_CURRENT_USER, kMaker, L"Standard");
    ASSERT_TRUE(maker);
    EXPECT_EQ(maker->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(maker->text, wide(store::kMakerDescription) + L'\0');
    std::optional<RawRegistryValue> product = readRaw(HKEY_CURRENT_USER, kProduct, L"Standard");
    ASSERT_TRUE(product);
    EXPECT_EQ(product->type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(product->text, std::wstring(L"Lumarick by Quorvel") + L'\0');

    // Without a legacy area nothing is taken over.
    store.migrateLegacySettings(&user_, store::kLegacyAreaKey);
    EXPECT_FALSE(rawKeyExists(HKEY_CURRENT_USER, kProduct + L"\\Extern"));
    EXPECT_FALSE(rawKeyExists(HKEY_CURRENT_USER, kProduct + L"\\ClipEntry0"));
    for (const store::SettingKey& key : {store::keys::alwaysOnTop, store::keys::clipListMaximum,
                                         store::keys::minimiseOnClipChange, store::keys::calcMemory})
        EXPECT_EQ(store.readSetting(key), key.defaultValue) << key.name;

    // The next start finds the product key: no first run, and the settings made meanwhile stay.
    ASSERT_TRUE(store.writeSetting(store::keys::alwaysOnTop, "2"));
    SettingsStore next(user_, &machine_, kProgram);
    next.prepareRegistry();
    EXPECT_FALSE(next.firstRun());
    EXPECT_EQ(next.readSetting(store::keys::alwaysOnTop), "2");
}

// The store's texts are UTF-16 in the registry, written without a NUL: another program reading the
// value sees the same characters.
TEST_F(RegistrySettingsTest, SettingsAreStoredAsWideStringsWithoutNul)
{
    SettingsStore store(user_, &machine_, kProgram);
    for (const std::string& text : contract::worldTexts()) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(store.writeSetting("ClipEntry3", "ClipEntry3", text));
        std::optional<RawRegistryValue> raw =
            readRaw(HKEY_CURRENT_USER, kProduct + L"\\ClipEntry3", L"ClipEntry3");
        ASSERT_TRUE(raw);
        EXPECT_EQ(raw->type, static_cast<DWORD>(REG_SZ));
        EXPECT_EQ(raw->text, wide(text));
        EXPECT_EQ(store.readSetting("ClipEntry3", "ClipEntry3", "default"), text);
    }
    // A full list entry of characters outside the Basic Multilingual Plane: 16362 characters,
    // twice as many UTF-16 units.
    const std::string entry = contract::repeat("\xf0\x9f\x98\x80", 16362);
    ASSERT_TRUE(store.writeSetting("ClipEntry4", "ClipEntry4", entry));
    std::optional<RawRegistryValue> raw =
        readRaw(HKEY_CURRENT_USER, kProduct + L"\\ClipEntry4", L"ClipEntry4");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->text.size(), 2u * 16362u);
    EXPECT_EQ(store.readSetting("ClipEntry4", "ClipEntry4", ""), entry);
    // Another program's value with its NUL reads back without it.
    ASSERT_TRUE(writeText(HKEY_CURRENT_USER, kProduct + L"\\MessageEntry", L"MessageEntry",
                          L"\u00c4\u4f60\U0001F600"));
    EXPECT_EQ(store.readSetting(store::keys::timerMessage), "\xc3\x84\xe4\xbd\xa0\xf0\x9f\x98\x80");
}

// A tool that counted bytes wrongly left half a character at the end: the whole characters before
// it still read back.
TEST_F(RegistrySettingsTest, AStrayOddByteOfAStringIsDropped)
{
    ASSERT_TRUE(writeText(HKEY_CURRENT_USER, kProduct + L"\\Intern", L"Left", L""));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (kProduct + L"\\Intern").c_str(), 0, KEY_SET_VALUE, &key),
              ERROR_SUCCESS);
    const BYTE bytes[] = {'1', 0, '2', 0, '3', 'x', 'y', 'z'};
    const LONG status = RegSetValueExW(key, L"Left", 0, REG_SZ, bytes, 5);
    RegCloseKey(key);
    ASSERT_EQ(status, ERROR_SUCCESS);
    SettingsStore store(user_, &machine_, kProgram);
    EXPECT_EQ(store.readSetting(store::keys::mainWindowLeft), "12");
}

TEST_F(RegistrySettingsTest, AutoStartIsWrittenUnlessTheRunFlagIsNo)
{
    const struct {
        const wchar_t* flag; // nullptr: missing
        bool written;
    } cases[] = {{nullptr, true}, {L"Yes", true}, {L"", true}, {L"no", true}, {L"No ", true}, {L"No", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag ? c.flag : L"(missing)");
        clean();
        if (c.flag) {
            ASSERT_TRUE(writeText(HKEY_LOCAL_MACHINE, kCurrentVersion, L"LumarickRun", c.flag));
        }
        SettingsStore store(user_, &machine_, kProgram);
        store.prepareRegistry();
        std::optional<RawRegistryValue> run = runValue();
        ASSERT_EQ(run.has_value(), c.written);
        if (run) {
            EXPECT_EQ(run->type, static_cast<DWORD>(REG_SZ));
            EXPECT_EQ(run->text, kRunCommand + L'\0');
        }
    }
}

TEST_F(RegistrySettingsTest, RunFlagAndRunValueRoundTripThroughTheStore)
{
    SettingsStore store(user_, &machine_, kProgram);
    EXPECT_EQ(store.readRunFlag(), "");
    ASSERT_TRUE(store.writeRunFlag("No"));
    EXPECT_EQ(store.readRunFlag(), "No");
    EXPECT_EQ(readRaw(HKEY_LOCAL_MACHINE, kCurrentVersion, L"LumarickRun")->text,
              std::wstring(L"No") + L'\0');
    // Switching auto-start off empties the Run value rather than deleting it.
    ASSERT_TRUE(store.writeRunCommand(store.runCommand()));
    ASSERT_TRUE(store.writeRunCommand(""));
    ASSERT_TRUE(runValue());
    EXPECT_EQ(runValue()->text, std::wstring(1, L'\0'));
    // With "No" a start leaves the emptied value alone.
    store.prepareRegistry();
    EXPECT_EQ(runValue()->text, std::wstring(1, L'\0'));
    ASSERT_TRUE(store.writeRunFlag("Yes"));
    store.prepareRegistry();
    EXPECT_EQ(runValue()->text, kRunCommand + L'\0');
}

// The program's path comes as UTF-8; the system must find the same file from the Run value.
TEST_F(RegistrySettingsTest, AProgramPathOutsideAsciiIsWrittenAsItsCharacters)
{
    SettingsStore store(user_, &machine_, "C:\\Users\\J\xc3\xbcrgen \xe6\x9d\x8e\\Lumarick.exe");
    store.prepareRegistry();
    ASSERT_TRUE(runValue());
    EXPECT_EQ(runValue()->text, std::wstring(L"c:\\users\\j\u00fcrgen \u674e\\lumarick.exe") + L'\0');
}

TEST_F(RegistrySettingsTest, AMissingRunKeyIsNotCreated)
{
    ASSERT_TRUE(deleteTree(HKEY_LOCAL_MACHINE, kRun)); // put back by clean()
    SettingsStore store(user_, &machine_, kProgram);
    store.prepareRegistry();
    EXPECT_FALSE(rawKeyExists(HKEY_LOCAL_MACHINE, kRun));
    EXPECT_FALSE(store.writeRunCommand(store.runCommand()));
    EXPECT_FALSE(rawKeyExists(HKEY_LOCAL_MACHINE, kRun));
    EXPECT_TRUE(store.firstRun()) << "the user's part of the start still ran";
}

// A user without administrator rights may read the machine's keys but not write them: the program
// runs on without auto-start, and still reads the user's choice.
TEST_F(RegistrySettingsTest, ARefusedMachineWriteIsPassedOver)
{
    ASSERT_TRUE(writeText(HKEY_LOCAL_MACHINE, kCurrentVersion, L"LumarickRun", L"Yes"));
    ASSERT_TRUE(setAccessRules(HKEY_LOCAL_MACHINE, kRun, kRefuseWrites));
    ASSERT_TRUE(setAccessRules(HKEY_LOCAL_MACHINE, kCurrentVersion, kRefuseWrites));
    HKEY probe = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRun.c_str(), 0, KEY_SET_VALUE, &probe), ERROR_ACCESS_DENIED)
        << "the access rules must refuse the write for this test to mean anything";

    SettingsStore store(user_, &machine_, kProgram);
    store.prepareRegistry();
    EXPECT_TRUE(store.firstRun());
    EXPECT_EQ(readRaw(HKEY_CURRENT_USER, kProduct, L"Standard")->text,
              std::wstring(L"Lumarick by Quorvel") + L'\0');
    EXPECT_FALSE(runValue());
    EXPECT_FALSE(store.writeRunCommand(store.runCommand()));
    EXPECT_FALSE(store.writeRunFlag("No"));
    EXPECT_FALSE(runValue());
    // Reading needs no write rights.
    EXPECT_EQ(store.readRunFlag(), "Yes");
    EXPECT_TRUE(machine_.keyExists(std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run")));
}

class LegacyTakeoverTest : public RegistrySettingsTest {
protected:
    // The values an earlier version left, as its settings store wrote them (with NUL).
    void writeLegacy(const std::wstring& section, const std::wstring& name, const std::wstring& text)
    {
        ASSERT_TRUE(writeText(HKEY_CURRENT_USER, kLegacy + L"\\" + section, name, text));
    }
    void writeLegacyArea(const std::wstring& major)
    {
        writeLegacy(L"Extern", L"LumarickVMajor", major);
        writeLegacy(L"Extern", L"LumarickVMinor", L"7");
        writeLegacy(L"Extern", L"LumarickVRev", L"12");
        writeLegacy(L"Intern", L"AlwaysOnTop", L"2");
        writeLegacy(L"Intern", L"ClipEntriesMax", L"50");
        writeLegacy(L"Intern", L"Left", L"");
        writeLegacy(L"CalcEntry", L"M1", L"3.14");
        writeLegacy(L"MessageEntry", L"MessageEntry", L"Tee \u2615");
        writeLegacy(L"ClipEntry0", L"ClipEntry0", L"");
        writeLegacy(L"ClipEntry5", L"ClipEntry5", L"\u041f\u0440\u0438\u0432\u0435\u0442 \U0001F600");
        writeLegacy(L"ClipEntry99", L"ClipEntry99", L"last");
        writeLegacy(L"PermEntry3", L"PermEntry3", L"Gr\u00fc\u00dfe");
        writeLegacy(L"PermEntry4", L"PermEntry4", L"");
        writeLegacy(L"ToDoEntry2", L"ToDoEntry2", L"\u8cb7\u3044\u7269");
        writeLegacy(L"ToDoEntry2", L"Check", L"True");
        writeLegacy(L"ToDoEntry6", L"ToDoEntry6", L"no mark");
        writeLegacy(L"ToDoEntry7", L"Check", L"True");
        // Another program's area beside ours must survive the takeover.
        ASSERT_TRUE(writeText(HKEY_CURRENT_USER, kLegacyParent + L"\\Other", L"Keep", L"1"));
    }

    void startProgram(SettingsStore& store)
    {
        store.prepareRegistry();
        store.migrateLegacySettings(&user_, store::kLegacyAreaKey);
    }
};

TEST_F(LegacyTakeoverTest, AFirstRunTakesOverVersionTwoAndDeletesTheLegacyArea)
{
    writeLegacyArea(L"2");
    SettingsStore store(user_, &machine_, kProgram);
    startProgram(store);
    ASSERT_TRUE(store.firstRun());

    EXPECT_EQ(store.readSetting(store::keys::lastVersionMajor), "2");
    EXPECT_EQ(store.readSetting(store::keys::lastVersionMinor), "7");
    EXPECT_EQ(store.readSetting(store::keys::lastVersionRevision), "12");
    EXPECT_EQ(store.readSetting(store::keys::alwaysOnTop), "2");
    EXPECT_EQ(store.readSetting(store::keys::clipListMaximum), "50");
    EXPECT_EQ(store.readSetting(store::keys::calcMemory), "3.14");
    EXPECT_EQ(store.readSetting(store::keys::timerMessage), "Tee \xe2\x98\x95");
    EXPECT_EQ(store.readSetting("ClipEntry5", "ClipEntry5", ""),
              "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xf0\x9f\x98\x80");
    EXPECT_EQ(store.readSetting("ClipEntry99", "ClipEntry99", ""), "last");
    EXPECT_EQ(store.readSetting("PermEntry3", "PermEntry3", ""), "Gr\xc3\xbc\xc3\x9f"
                                                                 "e");
    EXPECT_EQ(store.readSetting("ToDoEntry2", "ToDoEntry2", ""), "\xe8\xb2\xb7\xe3\x81\x84\xe7\x89\xa9");
    EXPECT_EQ(store.readSetting("ToDoEntry2", "Check", ""), "True");
    EXPECT_EQ(store.readSetting("ToDoEntry6", "Check", ""), "False")
        << "a missing mark is taken over as False";

    // Every "Intern" value is written, empty ones included; Clip-List entry 0 always, other entries
    // only when they hold a text.
    ASSERT_TRUE(readRaw(HKEY_CURRENT_USER, kProduct + L"\\Intern", L"Left"));
    EXPECT_EQ(readRaw(HKEY_CURRENT_USER, kProduct + L"\\Intern", L"Left")->text, L"");
    ASSERT_TRUE(readRaw(HKEY_CURRENT_USER, kProduct + L"\\Intern", L"Warning"));
    ASSERT_TRUE(readRaw(HKEY_CURRENT_USER, kProduct + L"\\ClipEntry0", L"ClipEntry0"));
    for (const wchar_t* absent : {L"ClipEntry1", L"PermEntry4", L"ToDoEntry7"})
        EXPECT_FALSE(rawKeyExists(HKEY_CURRENT_USER, kProduct + L"\\" + absent)) << absent;

    EXPECT_FALSE(rawKeyExists(HKEY_CURRENT_USER, kLegacy));
    EXPECT_TRUE(rawKeyExists(HKEY_CURRENT_USER, kLegacyParent + L"\\Other"));
}

TEST_F(LegacyTakeoverTest, VersionOneIsNeverTakenOver)
{
    writeLegacyArea(L"1");
    SettingsStore store(user_, &machine_, kProgram);
    startProgram(store);
    EXPECT_TRUE(store.firstRun());
    EXPECT_FALSE(rawKeyExists(HKEY_CURRENT_USER, kProduct + L"\\Intern"));
    EXPECT_FALSE(rawKeyExists(HKEY_CURRENT_USER, kProduct + L"\\ClipEntry5"));
    EXPECT_EQ(readRaw(HKEY_CURRENT_USER, kLegacy + L"\\ClipEntry5", L"ClipEntry5")->text,
              std::wstring(L"\u041f\u0440\u0438\u0432\u0435\u0442 \U0001F600") + L'\0');
}

TEST_F(LegacyTakeoverTest, ALaterRunLeavesTheLegacyAreaAlone)
{
    SettingsStore first(user_, &machine_, kProgram);
    startProgram(first);
    ASSERT_TRUE(first.writeSetting(store::keys::alwaysOnTop, "1"));
    writeLegacyArea(L"3");

    SettingsStore later(user_, &machine_, kProgram);
    startProgram(later);
    EXPECT_FALSE(later.firstRun());
    EXPECT_EQ(later.readSetting(store::keys::alwaysOnTop), "1");
    EXPECT_EQ(later.readSetting(store::keys::clipListMaximum), "24");
    EXPECT_TRUE(rawKeyExists(HKEY_CURRENT_USER, kLegacy + L"\\Intern"));
}

} // namespace
} // namespace lumarick::test
