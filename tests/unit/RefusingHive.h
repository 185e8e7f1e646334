#pragma once

#include "store/Hive.h"

#include <string>

namespace lumarick::test {

// A hive that passes everything to a real store file but refuses to write the values of one key,
// as a full disk or an overloaded registry would.
class RefusingHive : public store::Hive {
public:
    explicit RefusingHive(store::Hive& inner) : inner_(inner) {}

    int commits = 0;        // transactions asked to commit
    std::string refusedKey; // e.g. "Software\\Quorvel\\Lumarick\\ClipEntry3"; empty: refuse nothing

    bool keyExists(const std::string& path) const override { return inner_.keyExists(path); }
    bool createKey(const std::string& path) override { return inner_.createKey(path); }
    std::optional<store::RawValue> queryValue(const std::string& path, const std::string& name) const override
    {
        return inner_.queryValue(path, name);
    }
    std::optional<store::RawValue> queryValueStart(const std::string& path, const std::string& name,
                                                   std::size_t maxBytes) const override
    {
        return inner_.queryValueStart(path, name, maxBytes);
    }
    bool setValue(const std::string& path, const std::string& name, int type, std::string_view data) override
    {
        if (!refusedKey.empty() && path == refusedKey)
            return false;
        return inner_.setValue(path, name, type, data);
    }
    bool deleteKey(const std::string& path) override { return inner_.deleteKey(path); }
    bool usable() const override { return inner_.usable(); }
    bool busy() const override { return inner_.busy(); }
    bool reopen() override { return inner_.reopen(); }
    bool inTransaction() const override { return inner_.inTransaction(); }
    unsigned long long readFailures() const override { return inner_.readFailures(); }
    bool beginTransaction() override { return inner_.beginTransaction(); }
    bool commitTransaction() override
    {
        ++commits;
        return inner_.commitTransaction();
    }
    void rollbackTransaction() override { inner_.rollbackTransaction(); }

private:
    store::Hive& inner_;
};

} // namespace lumarick::test
