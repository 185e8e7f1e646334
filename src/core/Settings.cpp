/*
 * Passes each call on to the settings store, turning Qt texts into UTF-8 byte strings on the way
 * in and stored bytes back into Qt texts on the way out; it caches nothing, so every read asks the
 * store.
 */
#include "core/Settings.h"

namespace lumarick {

namespace {
std::string bytes(const QString& s)
{
    return s.toStdString();
}
QString text(const std::string& s)
{
    return QString::fromStdString(s);
}
} // namespace

QString Settings::ReadSetting(const QString& section, const QString& name, const QString& def) const
{
    return text(store_.ReadSetting(bytes(section), bytes(name), bytes(def)));
}

QString Settings::ReadSetting(const QString& section, const QString& name, const QString& def,
                              std::size_t maxBytes) const
{
    // The limit counts bytes and goes to the store, before any decoding, so the last character may
    // arrive here incomplete.
    return text(store_.ReadSetting(bytes(section), bytes(name), bytes(def), maxBytes));
}

QString Settings::ReadSetting(const store::SettingKey& key) const
{
    return text(store_.ReadSetting(key));
}

bool Settings::WriteSetting(const QString& section, const QString& name, const QString& value)
{
    return store_.WriteSetting(bytes(section), bytes(name), bytes(value));
}

bool Settings::WriteSetting(const store::SettingKey& key, const QString& value)
{
    return store_.WriteSetting(key, bytes(value));
}

void Settings::DeleteSection(const QString& section)
{
    store_.DeleteSection(bytes(section));
}

} // namespace lumarick
