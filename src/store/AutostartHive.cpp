#include "store/AutostartHive.h"

#include "store/SettingKeys.h"
#include "store/StorePaths.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lumarick::store {

namespace {

// The name earlier versions gave their entry in the system folder.
constexpr const char* kEarlierEntryName = "lumarick.desktop";
constexpr const char* kEarlierIconName = "lumarick";
constexpr const char* kEntryGroup = "[Desktop Entry]";
constexpr const char* kFlagKey = "X-Lumarick-Run";

// The keys every entry we write carries, with the values we give them when they are missing.
constexpr std::pair<const char*, const char*> kStandardKeys[] = {
    {"Type", "Application"},
    {"Name", "Lumarick"},
    {"Comment", "Clipboard history and desktop tools in the tray"},
    {"Icon", kApplicationId},
};

// The keys of an earlier entry that its move keeps, with their translations: those that describe
// the entry or only hold its start back. Whoever could write that entry could have added what names
// a command (Exec, TryExec, an action and its group), starts it another way (DBusActivatable) or
// changes where or as whom it runs; no key that is not known to be harmless comes along.
constexpr const char* kCarriedKeys[] = {
    "Version",
    "Name",
    "GenericName",
    "Comment",
    "Keywords",
    "Icon",
    "Hidden",
    "NoDisplay",
    "OnlyShowIn",
    "NotShowIn",
    "Categories",
    "StartupNotify",
    "StartupWMClass",
    "X-GNOME-Autostart-enabled",
    "X-GNOME-Autostart-Delay",
    kFlagKey,
};

// Whether key is one of kCarriedKeys, or its translation ("Name[de]").
bool isCarried(const std::string& key)
{
    const std::string base = !key.empty() && key.back() == ']' ? key.substr(0, key.find('[')) : key;
    if (base.size() != key.size() && base.size() + 2 >= key.size())
        return false;
    return std::any_of(std::begin(kCarriedKeys), std::end(kCarriedKeys),
                       [&](const char* carried) { return base == carried; });
}

bool isFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class ReadResult { Read, Missing, Failed };

// Far more than any desktop entry holds; a longer file is none of ours.
constexpr std::size_t kMaxEntryBytes = 64 * 1024;

// Reads a desktop entry. Only a regular file counts: a symlink could lead to a private file of the
// user whose lines would be copied into a readable entry, a FIFO would hang the start and a device
// would never end. Anything but a regular file of at most kMaxEntryBytes counts as missing, so that
// a write replaces it.
ReadResult readFile(const std::string& path, std::string& content)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP ? ReadResult::Missing : ReadResult::Failed;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > static_cast<off_t>(kMaxEntryBytes)) {
        ::close(fd);
        return ReadResult::Missing;
    }
    content.clear();
    char buffer[4096];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return ReadResult::Failed;
        }
        content.append(buffer, static_cast<std::size_t>(got));
        // Grown since it was measured.
        if (content.size() > kMaxEntryBytes) {
            ::close(fd);
            return ReadResult::Missing;
        }
    }
    ::close(fd);
    return ReadResult::Read;
}

bool writeAll(int fd, const std::string& content)
{
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t wrote = ::write(fd, content.data() + done, content.size() - done);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Replaces the file in one step: a reader (the session's autostart) sees the old entry or the new
// one, never half of it.
bool replaceFile(const std::string& folder, const std::string& path, const std::string& content)
{
    std::string temp = folder + "/.lumarick-entry.XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, content) && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

// The string-value escapes of the desktop-entry format.
std::string escapeString(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            // Blanks at either end would be lost to readers that trim.
            out += (i == 0 || i + 1 == value.size()) ? "\\s" : " ";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string unescapeString(const std::string& value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        char next = value[i + 1];
        switch (next) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            // Not a string escape: leave it for the Exec quoting rules.
            out += '\\';
            out += next;
        }
        ++i;
    }
    return out;
}

std::string trimmed(const std::string& s)
{
    std::size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    std::size_t end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

// The lines of a desktop entry, edited in place so that keys and groups we do not know survive.
class DesktopEntry {
public:
    explicit DesktopEntry(const std::string& content)
    {
        std::size_t begin = 0;
        while (begin < content.size()) {
            std::size_t end = content.find('\n', begin);
            if (end == std::string::npos)
                end = content.size();
            std::string line = content.substr(begin, end - begin);
            // Every carriage return before the line feed goes, not just a Windows line end's one:
            // a line read with one left would differ from its own rewrite ("[Desktop Entry]\r" is
            // no group header), and each write would change the file again.
            while (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines_.push_back(std::move(line));
            begin = end + 1;
        }
    }

    std::string text() const
    {
        std::string out;
        for (const std::string& line : lines_)
            out += line + '\n';
        return out;
    }

    // The raw (still escaped) value of key in the [Desktop Entry] group.
    std::optional<std::string> get(const std::string& key) const
    {
        std::optional<std::size_t> line = find(key);
        if (!line)
            return std::nullopt;
        const std::string& text = lines_[*line];
        std::string value = text.substr(text.find('=') + 1);
        return value.substr(std::min(value.size(), value.find_first_not_of(" \t")));
    }

    void set(const std::string& key, const std::string& rawValue)
    {
        std::string line = key + '=' + rawValue;
        if (std::optional<std::size_t> at = find(key)) {
            lines_[*at] = line;
            return;
        }
        std::size_t end = groupEnd();
        // Before the blank lines that separate the group from the next one.
        while (end > groupBegin() + 1 && trimmed(lines_[end - 1]).empty())
            --end;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(end), line);
    }

    void setIfMissing(const std::string& key, const std::string& rawValue)
    {
        if (!find(key))
            set(key, rawValue);
    }

    // The keys of the [Desktop Entry] group, each once with the raw value get() reads for it.
    std::vector<std::pair<std::string, std::string>> keys() const
    {
        std::vector<std::pair<std::string, std::string>> found;
        std::set<std::string> seen;
        std::optional<std::size_t> header = groupHeader();
        if (!header)
            return found;
        for (std::size_t i = *header + 1; i < lines_.size() && !isGroupHeader(lines_[i]); ++i) {
            const std::string& line = lines_[i];
            const std::size_t equals = line.find('=');
            if (equals == std::string::npos)
                continue;
            std::string key = trimmed(line.substr(0, equals));
            if (key.empty() || !seen.insert(key).second)
                continue;
            std::string value = line.substr(equals + 1);
            value.erase(0, std::min(value.size(), value.find_first_not_of(" \t")));
            found.emplace_back(std::move(key), std::move(value));
        }
        return found;
    }

    void remove(const std::string& key)
    {
        while (std::optional<std::size_t> at = find(key))
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
    }

    // Adds the group when the file has none: it must be the first group of the file.
    void ensureGroup()
    {
        if (groupHeader())
            return;
        std::size_t at = 0;
        while (at < lines_.size() && !isGroupHeader(lines_[at]))
            ++at;
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), kEntryGroup);
        if (at + 1 < lines_.size())
            lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at + 1), std::string());
    }

private:
    static bool isGroupHeader(const std::string& line)
    {
        std::string t = trimmed(line);
        return !t.empty() && t.front() == '[';
    }

    std::optional<std::size_t> groupHeader() const
    {
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (trimmed(lines_[i]) == kEntryGroup)
                return i;
        return std::nullopt;
    }

    std::size_t groupBegin() const { return groupHeader().value_or(lines_.size()); }

    std::size_t groupEnd() const
    {
        std::size_t i = groupBegin();
        if (i == lines_.size())
            return i;
        for (++i; i < lines_.size() && !isGroupHeader(lines_[i]); ++i) {
        }
        return i;
    }

    std::optional<std::size_t> find(const std::string& key) const
    {
        std::optional<std::size_t> header = groupHeader();
        if (!header)
            return std::nullopt;
        for (std::size_t i = *header + 1; i < lines_.size() && !isGroupHeader(lines_[i]); ++i) {
            const std::string& line = lines_[i];
            std::size_t equals = line.find('=');
            if (equals != std::string::npos && trimmed(line.substr(0, equals)) == key)
                return i;
        }
        return std::nullopt;
    }

    std::vector<std::string> lines_;
};

std::string parentFolder(const std::string& folder)
{
    std::size_t slash = folder.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : folder.substr(0, slash);
}

// Whether this user may delete file from folder: write and search rights on the folder, and in a
// folder with the sticky bit, ownership of the file or the folder.
bool mayRemove(const std::string& folder, const std::string& file)
{
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return false;
    struct stat dir {};
    struct stat entry {};
    if (::stat(folder.c_str(), &dir) != 0 || ::lstat(file.c_str(), &entry) != 0)
        return false;
    if (!(dir.st_mode & S_ISVTX))
        return true;
    const uid_t me = ::geteuid();
    return me == 0 || entry.st_uid == me || dir.st_uid == me;
}

bool isRunFlag(const std::string& path, const std::string& name)
{
    return path == kCurrentVersionKey && name == kRunFlagValue;
}

bool isRunCommand(const std::string& path, const std::string& name)
{
    return path == kRunKey && name == kRunValue;
}

} // namespace

std::string autostartEntryName()
{
    return std::string(kApplicationId) + ".desktop";
}

AutostartHive::AutostartHive(std::string folder, Folder kind) : folder_(std::move(folder)), kind_(kind)
{
    while (folder_.size() > 1 && folder_.back() == '/')
        folder_.pop_back();
}

std::string AutostartHive::entryFile() const
{
    return folder_ + '/' + autostartEntryName();
}

bool AutostartHive::keyExists(const std::string& path) const
{
    // No folder at all (no home folder to put it in): there is no auto-start, and nothing may be
    // written beside the root.
    if ((path != kCurrentVersionKey && path != kRunKey) || folder_.empty() || folder_.front() != '/')
        return false;
    if (isFolder(folder_))
        return true;
    return kind_ == Folder::MadeOnWrite && isFolder(parentFolder(folder_));
}

bool AutostartHive::createKey(const std::string& path)
{
    if (path != kCurrentVersionKey && path != kRunKey)
        return false;
    return makeFolder();
}

bool AutostartHive::makeFolder() const
{
    if (folder_.empty() || folder_.front() != '/')
        return false;
    // The base-directory rules ask for 0700 on what a program creates in the user's folders.
    return makeFolders(folder_, kind_ == Folder::MadeOnWrite ? 0700 : 0755);
}

std::optional<RawValue> AutostartHive::queryValue(const std::string& path, const std::string& name) const
{
    if (!(isRunFlag(path, name) || isRunCommand(path, name)) || !keyExists(path))
        return std::nullopt;
    std::string content;
    if (readFile(entryFile(), content) != ReadResult::Read)
        return std::nullopt;
    std::optional<std::string> value = readAutostartValue(
        content, isRunFlag(path, name) ? AutostartValue::RunFlag : AutostartValue::RunCommand);
    if (!value)
        return std::nullopt;
    return RawValue{kTypeString, std::move(*value)};
}

bool AutostartHive::setValue(const std::string& path, const std::string& name, int type,
                             std::string_view data)
{
    if (!(isRunFlag(path, name) || isRunCommand(path, name)) || type != kTypeString || !keyExists(path))
        return false;
    // A string value's terminating NUL is the registry's business, not the file's.
    if (!data.empty() && data.back() == '\0')
        data.remove_suffix(1);
    if (data.find('\0') != std::string_view::npos)
        return false;
    const std::string text(data);

    std::string content;
    ReadResult read = readFile(entryFile(), content);
    if (read == ReadResult::Failed)
        return false;
    const std::string entry = writeAutostartValue(
        read == ReadResult::Read ? std::optional<std::string>(std::move(content)) : std::nullopt,
        isRunFlag(path, name) ? AutostartValue::RunFlag : AutostartValue::RunCommand, text);
    return makeFolder() && replaceFile(folder_, entryFile(), entry);
}

AutostartHive::EarlierEntry AutostartHive::takeOverEarlierEntry(const std::string& systemFolder)
{
    const std::string earlier = systemFolder + '/' + kEarlierEntryName;
    if (earlier == folder_ + '/' + kEarlierEntryName)
        return EarlierEntry::None;
    std::string content;
    if (readFile(earlier, content) != ReadResult::Read)
        return EarlierEntry::None;

    std::string ours;
    ReadResult ourRead = readFile(entryFile(), ours);
    if (ourRead == ReadResult::Failed || !keyExists(kRunKey))
        return EarlierEntry::None;

    if (mayRemove(systemFolder, earlier)) {
        // Copy first: a failed write must not lose the user's choice.
        if (ourRead == ReadResult::Missing) {
            if (!makeFolder() || !replaceFile(folder_, entryFile(), movedAutostartEntry(content)))
                return EarlierEntry::None;
            ::unlink(earlier.c_str());
            return EarlierEntry::Moved;
        }
        ::unlink(earlier.c_str());
        return EarlierEntry::Removed;
    }

    // A user entry of the same name overrides a system one; Hidden=true keeps it from starting.
    const std::string shadow = folder_ + '/' + kEarlierEntryName;
    std::string existing;
    if (readFile(shadow, existing) == ReadResult::Missing && makeFolder()) {
        DesktopEntry hidden("");
        hidden.ensureGroup();
        for (const auto& [key, value] : kStandardKeys)
            hidden.set(key, value);
        hidden.set("Hidden", "true");
        replaceFile(folder_, shadow, hidden.text());
    }
    // Keep the user's "No" from that entry for our own.
    std::optional<std::string> flag = DesktopEntry(content).get(kFlagKey);
    if (ourRead == ReadResult::Missing && flag)
        setValue(kCurrentVersionKey, kRunFlagValue, kTypeString, unescapeString(*flag));
    return EarlierEntry::Shadowed;
}

bool AutostartHive::deleteKey(const std::string&)
{
    // The keys stand for an autostart folder, which is never ours to delete.
    return false;
}

std::optional<std::string> readAutostartValue(const std::string& content, AutostartValue value)
{
    DesktopEntry entry(content);
    if (value == AutostartValue::RunFlag) {
        std::optional<std::string> flag = entry.get(kFlagKey);
        if (!flag)
            return std::nullopt;
        return unescapeString(*flag);
    }
    if (entry.get("Hidden") == "true")
        return std::string();
    std::optional<std::string> exec = entry.get("Exec");
    if (!exec)
        return std::nullopt;
    return unquoteExecArgument(*exec);
}

std::string writeAutostartValue(const std::optional<std::string>& content, AutostartValue value,
                                const std::string& text)
{
    DesktopEntry entry(content.value_or(std::string()));
    entry.ensureGroup();
    for (const auto& [key, standard] : kStandardKeys)
        entry.setIfMissing(key, standard);

    if (value == AutostartValue::RunFlag) {
        entry.set(kFlagKey, escapeString(text));
        // A new entry without a command must not start anything.
        if (!content)
            entry.set("Hidden", "true");
    } else if (text.empty()) {
        // The emptied Run value: the entry stays, switched off, with its last command.
        entry.set("Hidden", "true");
    } else {
        entry.set("Exec", quoteExecArgument(text));
        // Sessions pass over an entry whose TryExec is gone: a program removed by its package
        // leaves the user's entry behind, and it must not fail at every login.
        entry.set("TryExec", escapeString(text));
        entry.remove("Hidden");
    }
    return entry.text();
}

std::string movedAutostartEntry(const std::string& earlier)
{
    DesktopEntry moved("");
    moved.ensureGroup();
    moved.set("Type", "Application");
    for (const auto& [key, value] : DesktopEntry(earlier).keys()) {
        if (isCarried(key))
            moved.set(key, key == "Icon" && value == kEarlierIconName ? std::string(kApplicationId) : value);
    }
    for (const auto& [key, standard] : kStandardKeys)
        moved.setIfMissing(key, standard);
    // The command as the program reads it, quoted anew: only the program's path, in the one Exec
    // line that the start rewrites (or Hidden=true, as for an emptied command). None that the hive
    // could not hold either.
    const std::optional<std::string> command = readAutostartValue(earlier, AutostartValue::RunCommand);
    if (!command || command->find('\0') != std::string::npos)
        return moved.text();
    return writeAutostartValue(moved.text(), AutostartValue::RunCommand, *command);
}

std::string quoteExecArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string out;
    for (char c : escapeString(quoted)) {
        if (c == '%')
            out += '%';
        out += c;
    }
    return out;
}

std::string unquoteExecArgument(const std::string& exec)
{
    const std::string line = unescapeString(exec);
    std::size_t i = line.find_first_not_of(" \t\n");
    if (i == std::string::npos)
        return {};
    std::string argument;
    if (line[i] == '"') {
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            char c = line[i];
            if (c == '\\' && i + 1 < line.size()) {
                char next = line[i + 1];
                if (next == '"' || next == '`' || next == '$' || next == '\\') {
                    argument += next;
                    ++i;
                    continue;
                }
            }
            argument += c;
        }
    } else {
        for (; i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\n'; ++i)
            argument += line[i];
    }
    std::string out;
    for (std::size_t k = 0; k < argument.size(); ++k) {
        out += argument[k];
        if (argument[k] == '%' && k + 1 < argument.size() && argument[k + 1] == '%')
            ++k;
    }
    return out;
}

} // namespace lumarick::store
