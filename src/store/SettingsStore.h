#pragma once

#include "store/EntryLimits.h"
#include "store/Hive.h"
#include "store/SettingKeys.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace lumarick::store {

// The most bytes a stored text is read with: a list entry's characters at up to 4 bytes each, more
// than any setting holds. A value that another tool made longer is read cut there, so it never
// passes through memory whole.
inline constexpr std::size_t kMaxSettingBytes = kMaxEntryBytes;

// The program's settings: sections below the product key of the per-user hive, plus the two
// machine-wide auto-start values. Nothing is cached; every read asks the hive again.
class SettingsStore {
public:
    // machine may be null (no auto-start on this system). programFile is the program's full path,
    // written as the auto-start command.
    SettingsStore(Hive& user, Hive* machine, std::string programFile);

    // The stored text (at most its first kMaxSettingBytes bytes), or def when the value is missing
    // or empty.
    std::string readSetting(const std::string& section, const std::string& name,
                            const std::string& def) const;
    std::string readSetting(const SettingKey& key) const
    {
        return readSetting(key.section, key.name, key.defaultValue);
    }
    // The same, reading no more than the first maxBytes bytes of a longer value: for values that
    // are cut anyway, so that one made huge by another tool never passes through memory whole.
    std::string readSetting(const std::string& section, const std::string& name, const std::string& def,
                            std::size_t maxBytes) const;

    // Stores value (no trailing NUL), creating the section on a first failure and trying once more.
    // While another program holds the store, or before it could be opened, the write waits instead
    // (true: see retryPendingWrites).
    bool writeSetting(const std::string& section, const std::string& name, const std::string& value)
    {
        return write(section, name, value, std::string());
    }
    bool writeSetting(const SettingKey& key, const std::string& value)
    {
        return write(key.section, key.name, value, key.defaultValue);
    }
    bool writeSetting(const std::string& section, const std::string& name, long long value)
    {
        return writeSetting(section, name, std::to_string(value));
    }

    // Removes the section with all its values; a missing section is no error.
    void deleteSection(const std::string& section);

    // Writes that met a store held by another program, or one that could not be opened, wait here,
    // the latest value of each setting, and are what readSetting gives until they land. Writes inside
    // a transaction are not kept: the transaction's owner decides what waits.
    bool writesPending() const { return !pending_.empty(); }
    // Tries the waiting writes again, all in one transaction; true when none is left waiting. A write
    // that then fails for another reason than the lock is passed over, as any failed write is.
    bool retryPendingWrites();
    // Runs when a write starts waiting and none waited before it.
    void setPendingNotice(std::function<void()> onPending) { pendingNotice_ = std::move(onPending); }

    // Runs first at every start: maker and product descriptions (noting a first run) and the
    // auto-start command unless the run flag is "No".
    void prepareRegistry();

    // Takes over an earlier version's settings once, on a first run, from legacy (null: none);
    // legacyRoot is the key of the program's legacy area, whose subkeys are the sections.
    void migrateLegacySettings(Hive* legacy, const std::string& legacyRoot);

    bool firstRun() const { return firstRun_; }

    // Auto-start: the run flag ("Yes"/"No"/"" when missing) and the command the system starts.
    std::string readRunFlag() const;
    bool writeRunFlag(const std::string& flag);
    // Auto-start is wanted unless the run flag reads exactly "No"; it is written "Yes" or "No".
    bool autoStartWanted() const { return readRunFlag() != "No"; }
    bool writeAutoStartWanted(bool wanted) { return writeRunFlag(wanted ? "Yes" : "No"); }
    bool writeRunCommand(const std::string& command); // "" switches auto-start off
    // The command that switches auto-start on: the program file as given (on Windows the
    // lower-cased folder, name and ".EXE", as the system's Run value always held it).
    std::string runCommand() const;
    const std::string& programFile() const { return programFile_; }

    Hive& userHive() { return user_; }
    const Hive& userHive() const { return user_; }

private:
    struct PendingWrite {
        std::string section;
        std::string name;
        std::string value;
    };

    bool write(const std::string& section, const std::string& name, const std::string& value,
               const std::string& def);
    bool storeValue(const std::string& section, const std::string& name, const std::string& value);
    bool keepPending(const std::string& section, const std::string& name, const std::string& value,
                     const std::string& def);
    const PendingWrite* findPending(const std::string& section, const std::string& name) const;

    Hive& user_;
    Hive* machine_;
    std::string programFile_;
    bool firstRun_ = false;
    std::vector<PendingWrite> pending_;
    std::function<void()> pendingNotice_;
};

// The numeric value of a setting's text: its leading decimal number (blanks skipped, an optional
// sign, one point, an exponent), 0 for empty or non-numeric text.
double numericValue(const std::string& text);

} // namespace lumarick::store
