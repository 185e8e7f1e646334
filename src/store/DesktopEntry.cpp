#include "store/DesktopEntry.h"

#include "store/SettingKeys.h"

#include <algorithm>
#include <iterator>
#include <set>

namespace lumarick::store {

namespace {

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

} // namespace

DesktopEntry::DesktopEntry(const std::string& content)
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

std::string DesktopEntry::text() const
{
    std::string out;
    for (const std::string& line : lines_)
        out += line + '\n';
    return out;
}

std::optional<std::string> DesktopEntry::get(const std::string& key) const
{
    std::optional<std::size_t> line = find(key);
    if (!line)
        return std::nullopt;
    const std::string& text = lines_[*line];
    std::string value = text.substr(text.find('=') + 1);
    return value.substr(std::min(value.size(), value.find_first_not_of(" \t")));
}

void DesktopEntry::set(const std::string& key, const std::string& rawValue)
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

void DesktopEntry::setIfMissing(const std::string& key, const std::string& rawValue)
{
    if (!find(key))
        set(key, rawValue);
}

std::vector<std::pair<std::string, std::string>> DesktopEntry::keys() const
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

void DesktopEntry::remove(const std::string& key)
{
    while (std::optional<std::size_t> at = find(key))
        lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
}

void DesktopEntry::ensureGroup()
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

bool DesktopEntry::isGroupHeader(const std::string& line)
{
    std::string t = trimmed(line);
    return !t.empty() && t.front() == '[';
}

std::optional<std::size_t> DesktopEntry::groupHeader() const
{
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (trimmed(lines_[i]) == kEntryGroup)
            return i;
    return std::nullopt;
}

std::size_t DesktopEntry::groupBegin() const
{
    return groupHeader().value_or(lines_.size());
}

std::size_t DesktopEntry::groupEnd() const
{
    std::size_t i = groupBegin();
    if (i == lines_.size())
        return i;
    for (++i; i < lines_.size() && !isGroupHeader(lines_[i]); ++i) {
    }
    return i;
}

std::optional<std::size_t> DesktopEntry::find(const std::string& key) const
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

std::string hiddenAutostartEntry()
{
    DesktopEntry hidden("");
    hidden.ensureGroup();
    for (const auto& [key, value] : kStandardKeys)
        hidden.set(key, value);
    hidden.set("Hidden", "true");
    return hidden.text();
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
