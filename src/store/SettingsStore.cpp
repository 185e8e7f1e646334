#include "store/SettingsStore.h"

#include "store/RegistryLayer.h"

#include <array>

namespace lumarick::store {

namespace {

std::string sectionKey(const std::string& section)
{
    return std::string(kProductKey) + '\\' + section;
}

// Writes a string value with its terminating NUL, as the start-up and auto-start values are.
bool writeWithNul(Hive& root, const std::string& subkey, const std::string& name, const std::string& text)
{
    return writeRegistryValue(root, subkey, name, text, kTypeString, text.size() + 1);
}

// The "Intern" values an earlier version kept, in the order they are taken over.
constexpr std::array<const char*, 13> kLegacyInternValues = {
    "AlwaysOnTop",    "AutoRefresh", "ClipEntriesMax", "DHO", "Insert", "LastSort", "Left", "Minimize",
    "PermEntriesMax", "StartHelp",   "ToDoEntriesMax", "Top", "Warning"};

constexpr int kLegacyListSlots = 100;

} // namespace

SettingsStore::SettingsStore(Hive& user, Hive* machine, std::string programFile)
    : user_(user), machine_(machine), programFile_(std::move(programFile))
{
}

std::string SettingsStore::readSetting(const std::string& section, const std::string& name,
                                       const std::string& def) const
{
    return readSetting(section, name, def, kMaxSettingBytes);
}

std::string SettingsStore::readSetting(const std::string& section, const std::string& name,
                                       const std::string& def, std::size_t maxBytes) const
{
    const PendingWrite* waiting = findPending(section, name);
    std::string text = waiting ? waiting->value.substr(0, maxBytes)
                               : readRegistryText(user_, sectionKey(section), name, maxBytes);
    return text.empty() ? def : text;
}

bool SettingsStore::write(const std::string& section, const std::string& name, const std::string& value,
                          const std::string& def)
{
    if (user_.inTransaction())
        return storeValue(section, name, value);
    // While writes wait, a new one joins them untried: the store was held a moment ago, and every
    // try waits for its lock on the user-interface thread.
    if (pending_.empty() && user_.usable()) {
        if (storeValue(section, name, value))
            return true;
        if (!user_.busy() && user_.usable())
            return false;
    }
    return keepPending(section, name, value, def);
}

bool SettingsStore::storeValue(const std::string& section, const std::string& name, const std::string& value)
{
    const std::string key = sectionKey(section);
    // A reader drops one trailing NUL as the string's terminator; a text that itself ends in NUL
    // (a copied binary-ish text) gets that terminator written so it comes back whole.
    const std::size_t bytes = value.size() + (!value.empty() && value.back() == '\0' ? 1 : 0);
    if (writeRegistryValue(user_, key, name, value, kTypeString, bytes))
        return true;
    // Held by another program: creating the section would only wait for the lock once more.
    if (user_.busy())
        return false;
    createRegistryKey(user_, key);
    return writeRegistryValue(user_, key, name, value, kTypeString, bytes);
}

bool SettingsStore::keepPending(const std::string& section, const std::string& name, const std::string& value,
                                const std::string& def)
{
    for (PendingWrite& waiting : pending_) {
        if (waiting.section == section && waiting.name == name) {
            waiting.value = value;
            return true;
        }
    }
    // A write of what a read gives now changes nothing the program has shown, and is not kept. So a
    // store that could not be read at start keeps its own values: the program showed the defaults,
    // and the settings dialog's OK writes every option, also those the user left as they were.
    const std::string now = readRegistryText(user_, sectionKey(section), name, value.size() + 1);
    if ((now.empty() ? def : now) == (value.empty() ? def : value))
        return true;
    pending_.push_back({section, name, value});
    if (pending_.size() == 1 && pendingNotice_)
        pendingNotice_();
    return true;
}

const SettingsStore::PendingWrite* SettingsStore::findPending(const std::string& section,
                                                              const std::string& name) const
{
    for (const PendingWrite& waiting : pending_)
        if (waiting.section == section && waiting.name == name)
            return &waiting;
    return nullptr;
}

bool SettingsStore::retryPendingWrites()
{
    if (pending_.empty())
        return true;
    if (!user_.reopen())
        return false;
    HiveTransaction transaction(user_);
    if (!transaction.active() && user_.busy())
        return false;
    for (const PendingWrite& waiting : pending_)
        storeValue(waiting.section, waiting.name, waiting.value);
    const bool inTransaction = transaction.active();
    if (!transaction.commit() && inTransaction && user_.busy())
        return false;
    pending_.clear();
    return true;
}

void SettingsStore::deleteSection(const std::string& section)
{
    deleteRegistryEntry(user_, kProductKey, section);
}

// Runs first at every start: maker and product descriptions, first-run detection, auto-start.
void SettingsStore::prepareRegistry()
{
    // A store held by another program says nothing about missing keys: these constant values are
    // written again at the next start.
    if (!writeWithNul(user_, kMakerKey, "Standard", kMakerDescription) && !user_.busy()) {
        createRegistryKey(user_, kMakerKey);
        writeWithNul(user_, kMakerKey, "Standard", kMakerDescription);
    }
    if (!writeWithNul(user_, kProductKey, "Standard", kProductDescription) && !user_.busy()) {
        firstRun_ = true;
        createRegistryKey(user_, kProductKey);
        writeWithNul(user_, kProductKey, "Standard", kProductDescription);
    }
    // The Run key is never created here.
    if (machine_ && autoStartWanted())
        writeRunCommand(runCommand());
}

// Takes over an earlier version's settings once, on the first run under the product key.
void SettingsStore::migrateLegacySettings(Hive* legacy, const std::string& legacyRoot)
{
    if (!legacy)
        return;
    auto legacyRead = [&](const std::string& section, const std::string& name, const std::string& def = {}) {
        std::string text = readRegistryText(*legacy, legacyRoot + '\\' + section, name);
        return text.empty() ? def : text;
    };

    const std::string major = legacyRead("Extern", "LumarickVMajor");
    if (!(numericValue(major) > 1 && firstRun_))
        return;

    {
        // One transaction for the whole takeover: a few hundred writes land at once.
        HiveTransaction transaction(user_);
        const std::string minor = legacyRead("Extern", "LumarickVMinor");
        const std::string rev = legacyRead("Extern", "LumarickVRev");
        writeSetting(keys::lastVersionMajor, major);
        writeSetting(keys::lastVersionMinor, minor);
        writeSetting(keys::lastVersionRevision, rev);

        for (const char* name : kLegacyInternValues)
            writeSetting("Intern", name, legacyRead("Intern", name));

        for (const SettingKey& key : {keys::calcMemory, keys::timerMessage, keys::legacyClipEntryText})
            writeSetting(key, legacyRead(key.section, key.name));

        for (int i = 0; i < kLegacyListSlots; ++i) {
            const std::string section = "ClipEntry" + std::to_string(i);
            const std::string entry = legacyRead(section, section);
            if (i == 0 || !entry.empty())
                writeSetting(section, section, entry);
        }
        for (int i = 0; i < kLegacyListSlots; ++i) {
            const std::string section = "PermEntry" + std::to_string(i);
            const std::string entry = legacyRead(section, section);
            if (!entry.empty())
                writeSetting(section, section, entry);
        }
        for (int i = 0; i < kLegacyListSlots; ++i) {
            const std::string section = "ToDoEntry" + std::to_string(i);
            const std::string entry = legacyRead(section, section);
            const std::string check = legacyRead(section, "Check", "False");
            if (!entry.empty()) {
                writeSetting(section, section, entry);
                writeSetting(section, "Check", check);
            }
        }
        transaction.commit();
    }

    HiveTransaction transaction(*legacy);
    for (const char* section : {"Intern", "Extern", "ClipEntryText", "MessageEntry", "CalcEntry"})
        deleteRegistryEntry(*legacy, legacyRoot, section);
    for (const char* prefix : {"ClipEntry", "PermEntry", "ToDoEntry"})
        for (int i = 0; i < kLegacyListSlots; ++i)
            deleteRegistryEntry(*legacy, legacyRoot, prefix + std::to_string(i));
    const std::size_t slash = legacyRoot.find_last_of('\\');
    if (slash == std::string::npos)
        deleteRegistryEntry(*legacy, {}, legacyRoot);
    else
        deleteRegistryEntry(*legacy, legacyRoot.substr(0, slash), legacyRoot.substr(slash + 1));
    transaction.commit();
}

std::string SettingsStore::runCommand() const
{
#ifdef _WIN32
    std::string command = programFile_;
    const std::size_t folderEnd = command.find_last_of("\\/");
    const std::size_t dot = command.find_last_of('.');
    if (dot != std::string::npos && (folderEnd == std::string::npos || dot > folderEnd))
        command.erase(dot);
    command += ".EXE";
    for (char& c : command)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return command;
#else
    // Paths are case-sensitive here and carry no extension: the exact path is the command.
    return programFile_;
#endif
}

std::string SettingsStore::readRunFlag() const
{
    return machine_ ? readRegistryText(*machine_, kCurrentVersionKey, kRunFlagValue) : std::string();
}

bool SettingsStore::writeRunFlag(const std::string& flag)
{
    return machine_ && writeWithNul(*machine_, kCurrentVersionKey, kRunFlagValue, flag);
}

bool SettingsStore::writeRunCommand(const std::string& command)
{
    return machine_ && writeWithNul(*machine_, kRunKey, kRunValue, command);
}

} // namespace lumarick::store
