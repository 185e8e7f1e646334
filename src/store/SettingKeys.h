#pragma once

// Every setting with its section, value name and the default its readers pass, in one table.
// List entries ("ClipEntry<n>", "PermEntry<n>", "ToDoEntry<n>") are named by the list storage.

namespace lumarick::store {

struct SettingKey {
    const char* section;
    const char* name;
    const char* defaultValue;
};

namespace keys {
// Flags hold "1" (on) or "2" (off); their typed readers are in core's Settings.
inline constexpr SettingKey alwaysOnTop{"Intern", "AlwaysOnTop", "1"};
// The main window's saved edges in twips; "" centres it.
inline constexpr SettingKey mainWindowLeft{"Intern", "Left", ""};
inline constexpr SettingKey mainWindowTop{"Intern", "Top", ""};
inline constexpr SettingKey minimiseOnClipChange{"Intern", "Minimize", "2"};
// "1": a double-clicked Clip-List entry changes places with the clipboard's; "2": it moves to the
// clipboard and the entries above it slide down.
inline constexpr SettingKey exchangeOnDoubleClick{"Intern", "Insert", "1"};
inline constexpr SettingKey padEntryToTopWhenCopied{"Intern", "LastSort", "1"};
inline constexpr SettingKey alwaysWarnLargeEntry{"Intern", "Warning", "2"};
inline constexpr SettingKey refreshTodoOnExit{"Intern", "AutoRefresh", "2"};
// The highest slot number of each list: the list's size less one.
inline constexpr SettingKey clipListMaximum{"Intern", "ClipEntriesMax", "24"};
inline constexpr SettingKey padListMaximum{"Intern", "PermEntriesMax", "24"};
inline constexpr SettingKey todoListMaximum{"Intern", "ToDoEntriesMax", "24"};
// "Yes", "No" or "": the start-help window opens at start unless "No".
inline constexpr SettingKey showStartHelp{"Intern", "StartHelp", ""};
// "1" once the number-base converter has been unlocked.
inline constexpr SettingKey converterUnlocked{"Intern", "DHO", ""};
// The version, folder and file name of the program that last ran.
inline constexpr SettingKey lastVersionMajor{"Extern", "LumarickVMajor", ""};
inline constexpr SettingKey lastVersionMinor{"Extern", "LumarickVMinor", ""};
inline constexpr SettingKey lastVersionRevision{"Extern", "LumarickVRev", ""};
inline constexpr SettingKey programFolder{"Extern", "LumarickPath", ""};
inline constexpr SettingKey programFileName{"Extern", "LumarickName", ""};
inline constexpr SettingKey timerMessage{"MessageEntry", "MessageEntry", ""};
// The calculator's memory: a display text, or "" for none.
inline constexpr SettingKey calcMemory{"CalcEntry", "M1", "0"};
// Only ever taken over from an earlier version's settings.
inline constexpr SettingKey legacyClipEntryText{"ClipEntryText", "ClipEntryText", ""};
// "1" once the user has been told that this desktop shows us copies only while we have the focus.
inline constexpr SettingKey focusOnlyClipboardTold{"Intern", "FocusOnlyClipboardTold", ""};
} // namespace keys

inline constexpr const char* kMakerKey = "Software\\Quorvel";
inline constexpr const char* kProductKey = "Software\\Quorvel\\Lumarick";
inline constexpr const char* kMakerDescription = "Quorvel (https://www.quorvel.example)";
inline constexpr const char* kProductDescription = "Lumarick by Quorvel";
// The reverse-DNS name desktops know the program by: its desktop entry, icon and catalogue entry.
inline constexpr const char* kApplicationId = LUMARICK_APP_ID;

// The machine-wide auto-start values.
inline constexpr const char* kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kRunValue = "Lumarick";
inline constexpr const char* kRunFlagValue = "LumarickRun";

} // namespace lumarick::store
