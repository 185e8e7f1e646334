#pragma once

#include "store/Hive.h"

#include <string>

namespace lumarick::store {

// The two machine-wide auto-start values as a desktop entry "lumarick.desktop" in a system
// autostart folder. Its keys exist while the folder does. The run command (Run\Lumarick) is the
// entry's Exec line, quoted by the desktop-entry rules; an empty command keeps the entry with
// Hidden=true. The run flag (CurrentVersion\LumarickRun) is its key X-Lumarick-Run.
// Users who may not write the folder get no auto-start, silently.
class AutostartHive final : public Hive {
public:
    explicit AutostartHive(std::string folder);

    bool keyExists(const std::string& path) const override;
    bool createKey(const std::string& path) override;
    std::optional<RawValue> queryValue(const std::string& path, const std::string& name) const override;
    bool setValue(const std::string& path, const std::string& name, int type, std::string_view data) override;
    bool deleteKey(const std::string& path) override;

    std::string entryFile() const;

private:
    std::string folder_;
};

// Quotes one argument for an Exec line and escapes it as a desktop-entry string value.
std::string QuoteExecArgument(const std::string& argument);
// The first argument of an Exec line, unescaped and unquoted.
std::string UnquoteExecArgument(const std::string& exec);

} // namespace lumarick::store
