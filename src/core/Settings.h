#pragma once

#include "store/SettingsStore.h"

#include <QString>

namespace lumarick {

// The settings store with Qt texts (UTF-8 in the store).
class Settings {
public:
    explicit Settings(store::SettingsStore& store) : store_(store) {}

    QString readSetting(const QString& section, const QString& name, const QString& def) const;
    QString readSetting(const store::SettingKey& key) const;
    // Reads no more than the first maxBytes bytes of the stored text (a longer one is cut there,
    // possibly inside a character: callers cut it further to whole characters).
    QString readSetting(const QString& section, const QString& name, const QString& def,
                        std::size_t maxBytes) const;
    bool writeSetting(const QString& section, const QString& name, const QString& value);
    bool writeSetting(const store::SettingKey& key, const QString& value);
    void deleteSection(const QString& section);

    // A flag setting is on only when it reads exactly "1".
    bool isOn(const store::SettingKey& key) const { return readSetting(key) == QLatin1String("1"); }

    store::SettingsStore& store() { return store_; }

private:
    store::SettingsStore& store_;
};

} // namespace lumarick
