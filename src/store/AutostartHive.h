#pragma once

#include "store/Hive.h"

#include <optional>
#include <string>

namespace lumarick::store {

// The two machine-wide auto-start values as a desktop entry named after the application id in an
// autostart folder. The run command (Run\Lumarick) is the entry's Exec line, quoted by the
// desktop-entry rules; an empty command keeps the entry with Hidden=true. The run flag
// (CurrentVersion\LumarickRun) is its key X-Lumarick-Run. Users who may not write the folder get no
// auto-start, silently.
class AutostartHive final : public Hive {
public:
    enum class Folder {
        // The keys exist while the folder does; nothing creates it but createKey.
        Given,
        // The user's own folder, which a fresh account does not have yet: the keys exist while the
        // folder above it (the user's configuration folder) does, and the first write creates it.
        MadeOnWrite,
    };
    explicit AutostartHive(std::string folder, Folder kind = Folder::Given);

    bool keyExists(const std::string& path) const override;
    bool createKey(const std::string& path) override;
    std::optional<RawValue> queryValue(const std::string& path, const std::string& name) const override;
    bool setValue(const std::string& path, const std::string& name, int type, std::string_view data) override;
    bool deleteKey(const std::string& path) override;

    std::string entryFile() const;

    // What became of the entry "lumarick.desktop" that earlier versions wrote into the system
    // autostart folder (only root could).
    enum class EarlierEntry {
        None,     // there is none (or it cannot be read: left as it is)
        Moved,    // it became our entry, and the system folder's copy is gone
        Removed,  // we had an entry already; the system folder's copy is gone
        Shadowed, // the user may not remove it: a hidden user entry of its name stops it starting
    };
    // Takes that entry over into this (the user's) folder. Both would otherwise start the program
    // at login, and the later start would be refused with a message.
    EarlierEntry takeOverEarlierEntry(const std::string& systemFolder);

private:
    bool makeFolder() const;

    std::string folder_;
    Folder kind_;
};

// The file name of our desktop entries: the application id and ".desktop".
std::string autostartEntryName();

} // namespace lumarick::store
