#pragma once

#include "store/Hive.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace lumarick::store {

// A registry hive in one SQLite file: keys(path) and vals(path, name, type, data).
// A file that cannot be opened or is not such a database leaves the hive unusable: every read
// finds nothing, every write fails, and the file is never written, truncated or deleted, until
// reopen() finds it a store. A file deleted or replaced while the program runs is followed: the
// next write opens the path again.
class SqliteHive final : public Hive {
public:
    // Creates the file (mode 0600) and its folder (mode 0700) when missing; tightens our own folder,
    // file and journals to those modes, and refuses those of another user, symlinks, and a folder
    // below one that another user may rename in.
    explicit SqliteHive(const std::string& file);
    ~SqliteHive() override;
    SqliteHive(const SqliteHive&) = delete;
    SqliteHive& operator=(const SqliteHive&) = delete;

    bool usable() const override { return db_ != nullptr; }
    bool busy() const override { return busy_; }
    bool reopen() override;
    OpenFailure openFailure() const override { return failure_; }
    std::string location() const override { return file_; }
    bool inTransaction() const override { return depth_ > 0; }
    unsigned long long readFailures() const override { return readFailures_; }
    const std::string& file() const { return file_; }

    bool keyExists(const std::string& path) const override;
    bool createKey(const std::string& path) override;
    std::optional<RawValue> queryValue(const std::string& path, const std::string& name) const override;
    std::optional<RawValue> queryValueStart(const std::string& path, const std::string& name,
                                            std::size_t maxBytes) const override;
    bool setValue(const std::string& path, const std::string& name, int type, std::string_view data) override;
    bool deleteKey(const std::string& path) override;
    bool beginTransaction() override;
    bool commitTransaction() override;
    void rollbackTransaction() override;
    void setJournalNotice(std::function<void()> onWritten) override { journalNotice_ = std::move(onWritten); }
    bool trimJournal() override;

    // A commit is made durable (the log synced) at most this long after the first commit since the
    // last sync, however close the commits follow each other.
    static constexpr std::chrono::seconds kSyncWithin{30};
    using TimeSource = std::function<std::chrono::steady_clock::time_point()>;
    // Where the hive reads the time it measures kSyncWithin by (tests set their own).
    void setTimeSource(TimeSource now) { now_ = std::move(now); }

private:
    // The statements the hive runs, prepared once and kept for the connection's life.
    enum Statement {
        rawKeyExists,
        InsertKey,
        SelectValue,
        LocateValue,
        UpsertValue,
        DeleteValues,
        DeleteKeys,
        StatementCount
    };

    void open();
    void close();
    void followFile();
    sqlite3_stmt* statement(Statement which) const;
    bool readStart(long long row, std::size_t maxBytes, RawValue& value) const;
    bool exec(const char* sql) const;
    bool writeStep(sqlite3_stmt* stmt);
    // SQLite's busy handler: reads wait a little for a lock, writes not at all.
    static int waitForLock(void* hive, int tries);
    // SQLite's hook after each commit that added frames to the write-ahead log.
    static int afterCommit(void* hive, sqlite3* db, const char* name, int frames);
    bool writeAllowed() const;
    // After each commit: syncs the log once the oldest commit it holds unsynced is kSyncWithin old.
    void noteCommit();
    // Syncs the write-ahead log, which makes every commit in it durable, without copying it back.
    bool syncJournal();
    // Whether a read's step found its row; a step that failed (not one that found none) is counted.
    bool stepFound(sqlite3_stmt* stmt) const;
    void noteFailedWrite();
    void noteOutcome();

    std::string file_;
    sqlite3* db_ = nullptr;
    OpenFailure failure_ = OpenFailure::None;
    std::function<void()> journalNotice_;
    mutable sqlite3_stmt* statements_[StatementCount] = {};
    unsigned long long fileDevice_ = 0; // the file opened, to notice when the path names another
    unsigned long long fileInode_ = 0;
    bool utf8Text_ = true; // texts are stored as UTF-8, so their bytes can be read in place
    int depth_ = 0;
    bool busy_ = false;    // the last failure was another program's lock
    bool writing_ = false; // the statement running takes the write lock
    bool failed_ = false;  // SQLite abandoned the open transaction; its remaining writes fail
    mutable unsigned long long readFailures_ = 0;
    TimeSource now_ = &std::chrono::steady_clock::now;
    std::optional<std::chrono::steady_clock::time_point> unsyncedSince_; // the first commit not synced
};

} // namespace lumarick::store
