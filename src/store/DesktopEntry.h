#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lumarick::store {

// The lines of a desktop entry, edited in place so that keys and groups we do not know survive.
// Only the [Desktop Entry] group is read or written; values are handled raw (still escaped).
class DesktopEntry {
public:
    explicit DesktopEntry(const std::string& content);

    std::string text() const;

    // The raw (still escaped) value of key in the [Desktop Entry] group.
    std::optional<std::string> get(const std::string& key) const;
    void set(const std::string& key, const std::string& rawValue);
    void setIfMissing(const std::string& key, const std::string& rawValue);
    // The keys of the [Desktop Entry] group, each once with the raw value get() reads for it.
    std::vector<std::pair<std::string, std::string>> keys() const;
    void remove(const std::string& key);
    // Adds the group when the file has none: it must be the first group of the file.
    void ensureGroup();

private:
    static bool isGroupHeader(const std::string& line);
    std::optional<std::size_t> groupHeader() const;
    std::size_t groupBegin() const;
    std::size_t groupEnd() const;
    std::optional<std::size_t> find(const std::string& key) const;

    std::vector<std::string> lines_;
};

// The two values a desktop entry of ours holds: the run command (its Exec line, or empty while
// Hidden=true) and the run flag.
enum class AutostartValue { RunCommand, RunFlag };
// What the text of an entry holds for a value; nothing when it holds none.
std::optional<std::string> readAutostartValue(const std::string& content, AutostartValue value);
// The text of an entry (`content`, nothing when there was no file) with a value set to `text`,
// which holds no NUL. Lines, keys and groups of others stay as they were, but for the carriage
// returns at their ends.
std::string writeAutostartValue(const std::optional<std::string>& content, AutostartValue value,
                                const std::string& text);

// The entry that the move of an earlier one writes into the user's folder: its run flag and run
// command as the program reads them, and of its other keys only those that cannot start anything;
// one group, each key once.
std::string movedAutostartEntry(const std::string& earlier);
// An entry that starts nothing (our standard keys and Hidden=true): in the user's folder it keeps
// a system entry of its name from starting.
std::string hiddenAutostartEntry();

// Quotes one argument for an Exec line and escapes it as a desktop-entry string value.
std::string quoteExecArgument(const std::string& argument);
// The first argument of an Exec line, unescaped and unquoted.
std::string unquoteExecArgument(const std::string& exec);

} // namespace lumarick::store
