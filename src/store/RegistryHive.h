#pragma once

#include "store/Hive.h"

namespace lumarick::store {

// The key of the settings that earlier versions kept through the platform's per-application
// settings store (application name "Lumarick"), below HKEY_CURRENT_USER.
inline constexpr const char* kLegacyAreaKey = "Software\\VB and VBA Program Settings\\Lumarick";

// One root of the Windows registry. Every call opens the key it needs and closes it before it
// returns; no handle stays open. The registry has no transactions here: each write lands alone.
// Texts are UTF-8 on this side and UTF-16 in the registry (the wide functions), so every character
// survives; other value types are passed as their bytes.
class RegistryHive final : public Hive {
public:
    enum class Root { CurrentUser, LocalMachine };

    explicit RegistryHive(Root root) : root_(root) {}

    bool keyExists(const std::string& path) const override;
    bool createKey(const std::string& path) override;
    std::optional<RawValue> queryValue(const std::string& path, const std::string& name) const override;
    bool setValue(const std::string& path, const std::string& name, int type, std::string_view data) override;
    bool deleteKey(const std::string& path) override;

private:
    Root root_;
};

} // namespace lumarick::store
