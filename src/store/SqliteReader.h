#pragma once

#include "store/Hive.h"

struct sqlite3;

namespace lumarick::store {

// A look into another process's store, for the command line while no instance runs: opened for
// reading only, so that nothing a reader does can change, create or convert the file, and every
// write is refused. A missing or unreadable store reads as empty, as it does for the program.
class SqliteReader : public Hive {
public:
    explicit SqliteReader(const std::string& file);
    ~SqliteReader() override;
    SqliteReader(const SqliteReader&) = delete;
    SqliteReader& operator=(const SqliteReader&) = delete;

    bool keyExists(const std::string& path) const override;
    bool createKey(const std::string&) override { return false; }
    std::optional<RawValue> queryValue(const std::string& path, const std::string& name) const override;
    bool setValue(const std::string&, const std::string&, int, std::string_view) override { return false; }
    bool deleteKey(const std::string&) override { return false; }
    bool usable() const override { return db_ != nullptr; }
    std::string location() const override { return file_; }

private:
    std::string file_;
    sqlite3* db_ = nullptr;
};

} // namespace lumarick::store
