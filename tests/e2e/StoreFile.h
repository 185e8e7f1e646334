#pragma once

#include <optional>
#include <string>

namespace lumarick::e2e {

// The program's per-user SQLite store, read and changed the way a user would with the sqlite3 shell.
// Every call opens and closes the file, so the test never holds a lock the program could meet.
class StoreFile {
public:
    explicit StoreFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    // The text of a value of section `section` below the product key; empty when the file, the section
    // or the value is missing. A terminating NUL byte is not part of the text.
    std::optional<std::string> value(const std::string& section, const std::string& name) const;
    // Another connection holds the store's write lock (or the file is locked for reading as well).
    bool heldByAnother() const;

private:
    std::string path_;
};

} // namespace lumarick::e2e
