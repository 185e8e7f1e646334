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
inline constexpr SettingKey AlwaysOnTop{"Intern", "AlwaysOnTop", "1"};
inline constexpr SettingKey Left{"Intern", "Left", ""};
inline constexpr SettingKey Top{"Intern", "Top", ""};
inline constexpr SettingKey Minimize{"Intern", "Minimize", "2"};
inline constexpr SettingKey Insert{"Intern", "Insert", "1"};
inline constexpr SettingKey LastSort{"Intern", "LastSort", "1"};
inline constexpr SettingKey Warning{"Intern", "Warning", "2"};
inline constexpr SettingKey AutoRefresh{"Intern", "AutoRefresh", "2"};
inline constexpr SettingKey ClipEntriesMax{"Intern", "ClipEntriesMax", "24"};
inline constexpr SettingKey PermEntriesMax{"Intern", "PermEntriesMax", "24"};
inline constexpr SettingKey ToDoEntriesMax{"Intern", "ToDoEntriesMax", "24"};
inline constexpr SettingKey StartHelp{"Intern", "StartHelp", ""};
inline constexpr SettingKey DHO{"Intern", "DHO", ""};
inline constexpr SettingKey VMajor{"Extern", "LumarickVMajor", ""};
inline constexpr SettingKey VMinor{"Extern", "LumarickVMinor", ""};
inline constexpr SettingKey VRev{"Extern", "LumarickVRev", ""};
inline constexpr SettingKey ProgramPath{"Extern", "LumarickPath", ""};
inline constexpr SettingKey ProgramName{"Extern", "LumarickName", ""};
inline constexpr SettingKey MessageEntry{"MessageEntry", "MessageEntry", ""};
inline constexpr SettingKey CalcMemory{"CalcEntry", "M1", "0"};
inline constexpr SettingKey ClipEntryText{"ClipEntryText", "ClipEntryText", ""};
// "1" once the user has been told that this desktop shows us copies only while we have the focus.
inline constexpr SettingKey FocusOnlyClipboardTold{"Intern", "FocusOnlyClipboardTold", ""};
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
