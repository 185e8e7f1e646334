#pragma once

#include "store/Hive.h"
#include "store/SettingKeys.h"

#include <string>

namespace lumarick::store {

// The most bytes a stored text is read with: a list entry's 16362 characters at up to 4 bytes each,
// more than any setting holds. A value that another tool made longer is read cut there, so it
// never passes through memory whole.
inline constexpr std::size_t kMaxSettingBytes = 4 * 16362;

// The program's settings: sections below the product key of the per-user hive, plus the two
// machine-wide auto-start values. Nothing is cached; every read asks the hive again.
class SettingsStore {
public:
    // machine may be null (no auto-start on this system). programFile is the program's full path,
    // written as the auto-start command.
    SettingsStore(Hive& user, Hive* machine, std::string programFile);

    // The stored text (at most its first kMaxSettingBytes bytes), or def when the value is missing
    // or empty.
    std::string ReadSetting(const std::string& section, const std::string& name,
                            const std::string& def) const;
    std::string ReadSetting(const SettingKey& key) const
    {
        return ReadSetting(key.section, key.name, key.defaultValue);
    }
    // The same, reading no more than the first maxBytes bytes of a longer value: for values that
    // are cut anyway, so that one made huge by another tool never passes through memory whole.
    std::string ReadSetting(const std::string& section, const std::string& name, const std::string& def,
                            std::size_t maxBytes) const;

    // Stores value (no trailing NUL), creating the section on a first failure and trying once more.
    bool WriteSetting(const std::string& section, const std::string& name, const std::string& value);
    bool WriteSetting(const SettingKey& key, const std::string& value)
    {
        return WriteSetting(key.section, key.name, value);
    }
    bool WriteSetting(const std::string& section, const std::string& name, long long value)
    {
        return WriteSetting(section, name, std::to_string(value));
    }

    // Removes the section with all its values; a missing section is no error.
    void DeleteSection(const std::string& section);

    // Runs first at every start: maker and product descriptions (noting a first run) and the
    // auto-start command unless the run flag is "No".
    void PrepareRegistry();

    // Takes over an earlier version's settings once, on a first run, from legacy (null: none);
    // legacyRoot is the key of the program's legacy area, whose subkeys are the sections.
    void MigrateLegacySettings(Hive* legacy, const std::string& legacyRoot);

    bool FirstRun() const { return firstRun_; }

    // Auto-start: the run flag ("Yes"/"No"/"" when missing) and the command the system starts.
    std::string ReadRunFlag() const;
    bool WriteRunFlag(const std::string& flag);
    bool WriteRunCommand(const std::string& command); // "" switches auto-start off
    // The command that switches auto-start on: the program file as given (on Windows the
    // lower-cased folder, name and ".EXE", as the system's Run value always held it).
    std::string RunCommand() const;
    const std::string& programFile() const { return programFile_; }

    Hive& userHive() { return user_; }
    const Hive& userHive() const { return user_; }

private:
    Hive& user_;
    Hive* machine_;
    std::string programFile_;
    bool firstRun_ = false;
};

// The numeric value of a setting's text: its leading decimal number (blanks skipped, an optional
// sign, one point, an exponent), 0 for empty or non-numeric text.
double NumericValue(const std::string& text);

} // namespace lumarick::store
