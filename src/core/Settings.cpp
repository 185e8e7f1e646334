/*
 * Converts between QString and the store's UTF-8 std::string on the way in and out, and adds the
 * few options that need more than a flag test. Nothing is cached: each read goes to the store, and
 * each write hands back the store's own result.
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

QString Settings::readSetting(const QString& section, const QString& name, const QString& def) const
{
    return text(store_.readSetting(bytes(section), bytes(name), bytes(def)));
}

QString Settings::readSetting(const QString& section, const QString& name, const QString& def,
                              std::size_t maxBytes) const
{
    // If the cut falls inside a character, the conversion puts a replacement character at the end,
    // which callers have to trim.
    return text(store_.readSetting(bytes(section), bytes(name), bytes(def), maxBytes));
}

QString Settings::readSetting(const store::SettingKey& key) const
{
    return text(store_.readSetting(key));
}

bool Settings::writeSetting(const QString& section, const QString& name, const QString& value)
{
    return store_.writeSetting(bytes(section), bytes(name), bytes(value));
}

bool Settings::writeSetting(const store::SettingKey& key, const QString& value)
{
    return store_.writeSetting(key, bytes(value));
}

bool Settings::showStartHelp() const
{
    // Tested against "No" rather than "Yes", so an unfamiliar text, even "no", still opens the
    // window.
    return readSetting(store::keys::showStartHelp) != QLatin1String("No");
}

bool Settings::writeShowStartHelp(bool show)
{
    return writeSetting(store::keys::showStartHelp, show ? QStringLiteral("Yes") : QStringLiteral("No"));
}

bool Settings::resetShowStartHelp()
{
    return writeSetting(store::keys::showStartHelp, QString());
}

double Settings::readNumber(const store::SettingKey& key) const
{
    // Parses the stored bytes directly, without a detour through QString. An overflow reads as 0
    // as well, so callers can't tell it from a stored 0.
    return store::numericValue(store_.readSetting(key));
}

void Settings::deleteSection(const QString& section)
{
    store_.deleteSection(bytes(section));
}

} // namespace lumarick
