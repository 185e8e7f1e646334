#pragma once

#include "store/SettingKeys.h"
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

    // The options, each read by the rule its readers have always applied: a flag is on only when it
    // reads exactly "1", and is written as "1" or "2".
    bool alwaysOnTop() const { return isOn(store::keys::alwaysOnTop); }
    bool writeAlwaysOnTop(bool on) { return writeFlag(store::keys::alwaysOnTop, on); }
    bool minimiseOnClipChange() const { return isOn(store::keys::minimiseOnClipChange); }
    bool writeMinimiseOnClipChange(bool on) { return writeFlag(store::keys::minimiseOnClipChange, on); }
    bool padEntryToTopWhenCopied() const { return isOn(store::keys::padEntryToTopWhenCopied); }
    bool writePadEntryToTopWhenCopied(bool on) { return writeFlag(store::keys::padEntryToTopWhenCopied, on); }
    bool alwaysWarnLargeEntry() const { return isOn(store::keys::alwaysWarnLargeEntry); }
    bool writeAlwaysWarnLargeEntry(bool on) { return writeFlag(store::keys::alwaysWarnLargeEntry, on); }
    bool refreshTodoOnExit() const { return isOn(store::keys::refreshTodoOnExit); }
    bool writeRefreshTodoOnExit(bool on) { return writeFlag(store::keys::refreshTodoOnExit, on); }

    // A double-clicked Clip-List entry: the settings dialog shows "exchange" only for "1", the list
    // slides only for "2". A hand-edited other text is neither: the list then exchanges while the
    // dialog shows "slide".
    bool exchangeOnDoubleClick() const { return readSetting(store::keys::exchangeOnDoubleClick) == kOn; }
    bool slideOnDoubleClick() const { return readSetting(store::keys::exchangeOnDoubleClick) == kOff; }
    bool writeExchangeOnDoubleClick(bool on) { return writeFlag(store::keys::exchangeOnDoubleClick, on); }

    // The start-help window opens at start unless the setting reads exactly "No".
    bool showStartHelp() const;
    bool writeShowStartHelp(bool show);
    // A new major version shows it again: the stored choice is emptied to its default.
    bool resetShowStartHelp();

    // Written only once, as "1".
    bool converterUnlocked() const { return isOn(store::keys::converterUnlocked); }
    bool writeConverterUnlocked() { return writeSetting(store::keys::converterUnlocked, kOn); }
    bool focusOnlyClipboardTold() const { return isOn(store::keys::focusOnlyClipboardTold); }
    bool writeFocusOnlyClipboardTold() { return writeSetting(store::keys::focusOnlyClipboardTold, kOn); }

    // Auto-start is wanted unless the machine-wide run flag reads exactly "No".
    bool autoStartWanted() const { return store_.autoStartWanted(); }

    // A number setting (a list maximum, a version): the leading number of its text, 0 for none.
    double readNumber(const store::SettingKey& key) const;

    store::SettingsStore& store() { return store_; }

private:
    static inline const QString kOn = QStringLiteral("1");
    static inline const QString kOff = QStringLiteral("2");

    bool isOn(const store::SettingKey& key) const { return readSetting(key) == kOn; }
    bool writeFlag(const store::SettingKey& key, bool on) { return writeSetting(key, on ? kOn : kOff); }

    store::SettingsStore& store_;
};

} // namespace lumarick
