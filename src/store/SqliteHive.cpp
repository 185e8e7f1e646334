#include "store/SqliteHive.h"

#include "store/PrivateFile.h"
#include "store/SqliteOpenGuard.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <iterator>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumarick::store {

namespace {

// How many milliseconds a read waits for another process that has the file locked (the moments in
// which another connection sets up the write-ahead log, or a store without one that another program
// writes) before it counts as failed. A write waits for nothing: calls run on the user-interface
// thread, where each sleep may last far longer than asked on a busy machine, and a write that meets
// another program's lock is kept and tried again later (the settings store, the list storage).
constexpr int kReadWaitMs = 10;

// How many pages the write-ahead log may hold after a commit before it is copied back into the file
// at once (without waiting for anyone, as SQLite's own automatic checkpoint, whose default this is).
// Copies between quiet moments seldom get there; a burst of full list saves does, every few saves.
constexpr int kCheckpointFrames = 1000;

constexpr const char* kStatementSql[] = {
    // rawKeyExists
    "SELECT 1 FROM keys WHERE path = ?1",
    // InsertKey
    "INSERT OR IGNORE INTO keys(path) VALUES(?1)",
    // SelectValue
    "SELECT type, data FROM vals WHERE path = ?1 AND name = ?2",
    // LocateValue: where a value lies, for reading only its start.
    "SELECT type, typeof(data), rowid FROM vals WHERE path = ?1 AND name = ?2",
    // UpsertValue: one statement, so the key test and the write cannot be split by another writer.
    // A value that already holds these bytes is left alone: the lists are saved whole after every
    // change and at the end, and rewriting unchanged entries would only grow the write-ahead log
    // that the end of the program must then copy back and sync.
    "INSERT INTO vals(path, name, type, data) SELECT ?1, ?2, ?3, ?4"
    " WHERE ?5 OR EXISTS(SELECT 1 FROM keys WHERE path = ?1)"
    " ON CONFLICT(path, name) DO UPDATE SET type = excluded.type, data = excluded.data"
    " WHERE vals.type IS NOT excluded.type OR vals.data IS NOT excluded.data",
    // DeleteValues: the key itself and every path that starts with "key\" (a byte range, so no
    // LIKE or GLOB pattern characters in a key name can widen it, and ClipEntry10 is not below
    // ClipEntry1).
    "DELETE FROM vals WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
    // DeleteKeys
    "DELETE FROM keys WHERE path = ?1 OR (path >= ?2 AND path < ?3)",
};

constexpr const char* kCreateSchema = "CREATE TABLE IF NOT EXISTS keys(path TEXT PRIMARY KEY);"
                                      "CREATE TABLE IF NOT EXISTS vals(path TEXT, name TEXT, type INTEGER,"
                                      " data BLOB, PRIMARY KEY(path, name));";

// Resets a statement when the call that used it ends, so that no read stays open (an open read
// would pin an old snapshot and hide another process's writes).
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~StatementUse()
    {
        if (stmt_) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    bool bindText(int index, const std::string& text)
    {
        return sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
               SQLITE_OK;
    }
    bool bindBlob(int index, std::string_view data)
    {
        // A null pointer would bind NULL; a value of zero bytes must stay a value of zero bytes.
        const char* bytes = data.empty() ? "" : data.data();
        return sqlite3_bind_blob64(stmt_, index, bytes, data.size(), SQLITE_STATIC) == SQLITE_OK;
    }
    bool bindInt(int index, int value) { return sqlite3_bind_int(stmt_, index, value) == SQLITE_OK; }

private:
    sqlite3_stmt* stmt_;
};

// A key path without leading or trailing backslashes; nullopt when a level name is empty.
std::optional<std::string> normalizedPath(const std::string& path)
{
    std::size_t begin = path.find_first_not_of('\\');
    if (begin == std::string::npos)
        return std::string();
    std::size_t end = path.find_last_not_of('\\');
    std::string result = path.substr(begin, end - begin + 1);
    if (result.find("\\\\") != std::string::npos)
        return std::nullopt;
    return result;
}

// A file that is empty (a new store) or starts with a plausible SQLite header. Anything else is
// never handed to SQLite, which could otherwise create journal files beside it or, taking it for a
// damaged database, write to it.
OpenFailure mayOpenAsDatabase(int fd, const struct stat& st)
{
    const off_t size = st.st_size;
    if (size == 0)
        return OpenFailure::None;
    if (size < 512)
        return OpenFailure::NotADatabase;
    unsigned char header[100] = {};
    const ssize_t got = ::pread(fd, header, sizeof header, 0);
    if (got < 0)
        return failureOfErrno(errno);
    if (got != static_cast<ssize_t>(sizeof header))
        return OpenFailure::NotADatabase;
    static constexpr char kMagic[] = "SQLite format 3"; // 16 bytes with its NUL
    const unsigned pageSize = (unsigned{header[16]} << 8) | header[17];
    const bool pageSizeOk = pageSize == 1 || (pageSize >= 512 && (pageSize & (pageSize - 1)) == 0);
    const bool versionsOk = (header[18] == 1 || header[18] == 2) && (header[19] == 1 || header[19] == 2);
    const bool fractionsOk = header[21] == 64 && header[22] == 32 && header[23] == 32;
    const bool plausible =
        std::memcmp(header, kMagic, sizeof kMagic) == 0 && pageSizeOk && versionsOk && fractionsOk;
    return plausible ? OpenFailure::None : OpenFailure::NotADatabase;
}

// The store file, checked and made private (see openPrivateFile), and the journals SQLite keeps
// beside it: they must not lead elsewhere or belong to another user.
OpenFailure prepareFile(const std::string& file, PrivateFile& checked)
{
    if (const OpenFailure failure = openPrivateFile(file, &mayOpenAsDatabase, checked);
        failure != OpenFailure::None)
        return failure;
    const std::string name = checked.path.substr(checked.path.find_last_of('/') + 1);
    if (!isMissingOrPrivate(checked.folder.get(), name + "-wal") ||
        !isMissingOrPrivate(checked.folder.get(), name + "-shm"))
        return OpenFailure::Refused;
    return OpenFailure::None;
}

// Why SQLite could not open the file or take it as our store.
OpenFailure failureOf(sqlite3* db)
{
    switch (sqlite3_errcode(db) & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return OpenFailure::Held;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return OpenFailure::NotADatabase;
    case SQLITE_AUTH:
    case SQLITE_PERM:
        return OpenFailure::Refused;
    default:
        return OpenFailure::Unreadable;
    }
}

bool hasTable(sqlite3* db, const char* probe)
{
    sqlite3_stmt* stmt = nullptr;
    bool ok = sqlite3_prepare_v2(db, probe, -1, &stmt, nullptr) == SQLITE_OK;
    sqlite3_finalize(stmt);
    return ok;
}

// Accepts our own database, or an empty one that gets our tables (None). A database of another
// program is refused without a single write.
OpenFailure adoptSchema(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema", -1, &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return failureOf(db);
    }
    bool read = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_int64 objects = read ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    if (!read)
        return failureOf(db);
    if (objects > 0)
        return hasTable(db, "SELECT path FROM keys LIMIT 0") &&
                       hasTable(db, "SELECT path, name, type, data FROM vals LIMIT 0")
                   ? OpenFailure::None
                   : OpenFailure::ForeignDatabase;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return failureOf(db);
    if (sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        const OpenFailure failure = failureOf(db);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return failure;
    }
    return OpenFailure::None;
}

// A type column that another tool filled with text or a number beyond int is no type we know.
int valueType(sqlite3_stmt* stmt, int column)
{
    // Text such as "1" reads as its number, as SQLite converts it; only a number too wide for int
    // must not wrap round to a known type.
    if (sqlite3_column_type(stmt, column) != SQLITE_INTEGER)
        return sqlite3_column_int(stmt, column);
    const sqlite3_int64 type = sqlite3_column_int64(stmt, column);
    return type >= INT_MIN && type <= INT_MAX ? static_cast<int>(type) : -1;
}

std::string savepointName(int depth)
{
    return "level" + std::to_string(depth);
}

} // namespace

SqliteHive::SqliteHive(const std::string& file) : file_(file)
{
    static_assert(std::size(kStatementSql) == StatementCount, "one SQL text per statement");
    open();
}

SqliteHive::~SqliteHive()
{
    close();
}

void SqliteHive::open()
{
    PrivateFile checked;
    failure_ = prepareFile(file_, checked);
    if (failure_ != OpenFailure::None)
        return;
    if (!SqliteOpenGuard::available()) {
        failure_ = OpenFailure::Refused;
        return;
    }
    // SQLite opens the file and its journals by path, and the connection keeps them open: the guard
    // makes each of them the file of the folder just checked, or SQLite's opening fails.
    SqliteOpenGuard guard(checked.folder.get(), checked.folderPath);
    sqlite3* db = nullptr;
    // No SQLITE_OPEN_CREATE: the file exists by now, made by us with the right mode. NOFOLLOW: the
    // path checked is the path opened (the folders above are resolved already).
    if (sqlite3_open_v2(checked.path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
        SQLITE_OK) {
        const bool symlink = sqlite3_extended_errcode(db) == SQLITE_CANTOPEN_SYMLINK;
        failure_ = symlink || guard.refused() ? OpenFailure::Refused : failureOf(db);
        sqlite3_close(db);
        return;
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_handler(db, &SqliteHive::waitForLock, this);
    failure_ = adoptSchema(db);
    if (failure_ != OpenFailure::None) {
        // Held by another program (its transaction in a store without a write-ahead log): a later
        // reopen() may find it free.
        if (guard.refused())
            failure_ = OpenFailure::Refused;
        busy_ = failure_ == OpenFailure::Held;
        sqlite3_close(db);
        return;
    }
    db_ = db;
    // WAL: a list save is one short append, readers never block the writer. NORMAL: a crash may
    // lose the last commits but never corrupts the file. Both fail harmlessly on a read-only file.
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=NORMAL");
    // A new store opens its log and the log's index at its first read in WAL mode: here, while the
    // guard stands.
    exec("SELECT 1 FROM keys LIMIT 1");
    if (guard.refused()) {
        failure_ = OpenFailure::Refused;
        close();
        return;
    }
    fileDevice_ = checked.opened.st_dev;
    fileInode_ = checked.opened.st_ino;
    sqlite3_stmt* encoding = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA encoding", -1, &encoding, nullptr) == SQLITE_OK &&
        sqlite3_step(encoding) == SQLITE_ROW)
        utf8Text_ =
            std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(encoding, 0)), "UTF-8") == 0;
    sqlite3_finalize(encoding);
    // A list save rewrites every slot, so the log grows by a whole list at each new entry, and
    // SQLite reuses the log file after a checkpoint but never makes it smaller: left alone it stays
    // several times the size of the data. The hook copies the log back when it grows long, as
    // SQLite's own would, and tells of every commit, so that trimJournal() can empty the log once
    // the writes are quiet instead of at every save, where a checkpoint's syncs would be paid again
    // and again during a run of copies. No journal_size_limit either: cutting the file back each
    // time the log starts over makes every save of such a run grow it anew, a full Clip-List save
    // about a third slower.
    sqlite3_wal_hook(db_, &SqliteHive::afterCommit, this);
    // The program lives in the tray all day: a small page cache keeps its memory small, and a list
    // save or load goes through the file system's cache anyway.
    exec("PRAGMA cache_size=-256");
}

int SqliteHive::waitForLock(void* hive, int tries)
{
    if (static_cast<SqliteHive*>(hive)->writing_ || tries >= kReadWaitMs)
        return 0;
    sqlite3_sleep(1);
    return 1;
}

int SqliteHive::afterCommit(void* hive, sqlite3* db, const char* name, int frames)
{
    auto* self = static_cast<SqliteHive*>(hive);
    if (frames >= kCheckpointFrames)
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    self->noteCommit();
    if (self->journalNotice_)
        self->journalNotice_();
    return SQLITE_OK;
}

void SqliteHive::noteCommit()
{
    // With synchronous=NORMAL a commit only reaches the log; the log is synced when it is copied
    // back, which a run of copies seconds apart puts off until the log is long, and until then what
    // survives a power cut is whatever the kernel happened to write back. One sync of the log every
    // kSyncWithin bounds what a cut can take, for the price of a sync, not of a write.
    const auto now = now_();
    if (!unsyncedSince_)
        unsyncedSince_ = now;
    else if (now - *unsyncedSince_ >= kSyncWithin)
        syncJournal();
}

bool SqliteHive::syncJournal()
{
    sqlite3_file* log = nullptr;
    if (!db_ || sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
        !log->pMethods)
        return false;
    if (log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) != SQLITE_OK)
        return false;
    unsyncedSince_.reset();
    return true;
}

bool SqliteHive::trimJournal()
{
    // Inside a transaction its writes are not all in the log yet: the commit tells of them again.
    if (!db_ || depth_ > 0)
        return false;
    // A log file no larger than the store stays as it is. Emptying it costs the disk every page in
    // it written once more and a sync, and with full lists one save is about the size of the store:
    // emptying the log after every copy would write each list twice over, where two copies that
    // share an emptying write theirs one and a half times. The file's size counts, not the pages the
    // log holds: after a checkpoint the log starts over inside the file, which keeps its size.
    struct stat log {};
    struct stat store {};
    if (::stat((file_ + "-wal").c_str(), &log) != 0 || ::stat(file_.c_str(), &store) != 0)
        return true;
    // The writes are quiet: what they left in the log is made durable now rather than within
    // kSyncWithin, with a sync of the log alone.
    if (log.st_size <= store.st_size)
        return !unsyncedSince_ || syncJournal();
    // Waits for nobody, like a write: when another program reads an older state of the store or
    // writes to it, what can be copied back is, and the log stays until the next writes are quiet.
    writing_ = true;
    const int result = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    writing_ = false;
    // A checkpoint that copied everything back synced the file and left no log to lose.
    if (result == SQLITE_OK)
        unsyncedSince_.reset();
    return result == SQLITE_OK;
}

bool SqliteHive::reopen()
{
    if (!db_) {
        busy_ = false;
        open();
    }
    return db_ != nullptr;
}

void SqliteHive::close()
{
    for (sqlite3_stmt*& stmt : statements_) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    if (db_) {
        if (!sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }
    unsyncedSince_.reset();
    depth_ = 0;
    failed_ = false;
}

void SqliteHive::followFile()
{
    // Only between transactions: a transaction's writes all go to the file it began in.
    if (!db_ || depth_ > 0)
        return;
    // The file was deleted or replaced (a user starting afresh, a restored backup, a sync tool)
    // while the program runs: writes to the old one would vanish with it, so the path is opened
    // again, as at start.
    struct stat st {};
    if (::stat(file_.c_str(), &st) == 0 && st.st_dev == fileDevice_ && st.st_ino == fileInode_)
        return;
    // The write-ahead log beside the path still holds the old file's pages, and a new connection
    // would lay them over the new file. Emptying it into the old file first leaves nothing to lay.
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
    close();
    open();
}

sqlite3_stmt* SqliteHive::statement(Statement which) const
{
    if (!db_)
        return nullptr;
    sqlite3_stmt*& stmt = statements_[which];
    if (!stmt && sqlite3_prepare_v3(db_, kStatementSql[which], -1, SQLITE_PREPARE_PERSISTENT, &stmt,
                                    nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    return stmt;
}

bool SqliteHive::writeStep(sqlite3_stmt* stmt)
{
    // Outside a transaction the statement takes the write lock itself.
    writing_ = depth_ == 0;
    const bool done = sqlite3_step(stmt) == SQLITE_DONE;
    writing_ = false;
    return done;
}

bool SqliteHive::exec(const char* sql) const
{
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool SqliteHive::writeAllowed() const
{
    return db_ && !(depth_ > 0 && failed_);
}

void SqliteHive::noteOutcome()
{
    busy_ = (sqlite3_errcode(db_) & 0xFF) == SQLITE_BUSY;
}

void SqliteHive::noteFailedWrite()
{
    noteOutcome();
    // Most failures undo only the failing statement. Some (disk full, I/O errors) make SQLite drop
    // the whole transaction; the writes that follow must not then land one by one outside it.
    if (depth_ > 0 && sqlite3_get_autocommit(db_))
        failed_ = true;
}

bool SqliteHive::keyExists(const std::string& path) const
{
    std::optional<std::string> key = normalizedPath(path);
    if (!db_ || !key)
        return false;
    if (key->empty())
        return true;
    StatementUse use(statement(rawKeyExists));
    if (!use || !use.bindText(1, *key))
        return false;
    return sqlite3_step(use.get()) == SQLITE_ROW;
}

bool SqliteHive::createKey(const std::string& path)
{
    busy_ = false;
    std::optional<std::string> key = normalizedPath(path);
    if (!writeAllowed() || !key)
        return false;
    if (key->empty())
        return true;
    HiveTransaction transaction(*this);
    if (!transaction.active())
        return false;
    for (std::size_t end = 0; end != std::string::npos;) {
        end = key->find('\\', end + 1);
        std::string level = key->substr(0, end);
        StatementUse use(statement(InsertKey));
        if (!use || !use.bindText(1, level) || sqlite3_step(use.get()) != SQLITE_DONE) {
            noteFailedWrite();
            return false;
        }
    }
    return transaction.commit();
}

bool SqliteHive::stepFound(sqlite3_stmt* stmt) const
{
    const int step = stmt ? sqlite3_step(stmt) : SQLITE_ERROR;
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        ++readFailures_;
    return step == SQLITE_ROW;
}

std::optional<RawValue> SqliteHive::queryValue(const std::string& path, const std::string& name) const
{
    std::optional<std::string> key = normalizedPath(path);
    if (!db_ || !key)
        return std::nullopt;
    StatementUse use(statement(SelectValue));
    const bool bound = use && use.bindText(1, *key) && use.bindText(2, name);
    if (!stepFound(bound ? use.get() : nullptr))
        return std::nullopt;
    RawValue value;
    value.type = valueType(use.get(), 0);
    // Blob first, then its size: the order SQLite documents for a stable answer.
    const void* bytes = sqlite3_column_blob(use.get(), 1);
    int size = sqlite3_column_bytes(use.get(), 1);
    if (bytes && size > 0)
        value.data.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
    return value;
}

std::optional<RawValue> SqliteHive::queryValueStart(const std::string& path, const std::string& name,
                                                    std::size_t maxBytes) const
{
    std::optional<std::string> key = normalizedPath(path);
    if (!db_ || !key)
        return std::nullopt;
    StatementUse use(statement(LocateValue));
    const bool bound = use && use.bindText(1, *key) && use.bindText(2, name);
    if (!stepFound(bound ? use.get() : nullptr))
        return std::nullopt;
    const std::string storage = reinterpret_cast<const char*>(sqlite3_column_text(use.get(), 1));
    const bool inPlace = storage == "blob" || (storage == "text" && utf8Text_);
    if (!inPlace) {
        // A number or NULL is short; only UTF-16 text of a store another tool made goes the long way.
        return Hive::queryValueStart(path, name, maxBytes);
    }
    RawValue value;
    value.type = valueType(use.get(), 0);
    // Read while the statement still holds its snapshot, so the row is the one just found.
    if (!readStart(sqlite3_column_int64(use.get(), 2), maxBytes, value)) {
        ++readFailures_;
        return std::nullopt;
    }
    return value;
}

bool SqliteHive::readStart(long long row, std::size_t maxBytes, RawValue& value) const
{
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db_, "main", "vals", "data", row, 0, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(sqlite3_blob_bytes(blob));
    const std::size_t wanted = std::min(size, maxBytes);
    value.data.resize(wanted);
    const bool read =
        wanted == 0 || sqlite3_blob_read(blob, value.data.data(), static_cast<int>(wanted), 0) == SQLITE_OK;
    sqlite3_blob_close(blob);
    value.cut = wanted < size;
    return read;
}

bool SqliteHive::setValue(const std::string& path, const std::string& name, int type, std::string_view data)
{
    busy_ = false;
    followFile();
    std::optional<std::string> key = normalizedPath(path);
    if (!writeAllowed() || !key)
        return false;
    StatementUse use(statement(UpsertValue));
    if (!use || !use.bindText(1, *key) || !use.bindText(2, name) || !use.bindInt(3, type) ||
        !use.bindBlob(4, data) || !use.bindInt(5, key->empty() ? 1 : 0))
        return false;
    if (!writeStep(use.get())) {
        noteFailedWrite();
        return false;
    }
    // No row changed: the key is missing, or the value held these bytes already.
    return sqlite3_changes(db_) == 1 || keyExists(*key);
}

bool SqliteHive::deleteKey(const std::string& path)
{
    busy_ = false;
    std::optional<std::string> key = normalizedPath(path);
    if (!writeAllowed() || !key || key->empty())
        return false;
    HiveTransaction transaction(*this);
    if (!transaction.active() || !keyExists(*key))
        return false;
    const std::string below = *key + '\\';
    const std::string pastBelow = *key + static_cast<char>('\\' + 1);
    for (Statement which : {DeleteValues, DeleteKeys}) {
        StatementUse use(statement(which));
        if (!use || !use.bindText(1, *key) || !use.bindText(2, below) || !use.bindText(3, pastBelow) ||
            sqlite3_step(use.get()) != SQLITE_DONE) {
            noteFailedWrite();
            return false;
        }
    }
    return transaction.commit();
}

bool SqliteHive::beginTransaction()
{
    busy_ = false;
    followFile();
    if (!writeAllowed())
        return false;
    if (depth_ == 0) {
        // IMMEDIATE takes the write lock now rather than failing at the first write when another
        // process writes at the same moment.
        writing_ = true;
        const bool begun = exec("BEGIN IMMEDIATE");
        writing_ = false;
        if (!begun) {
            noteOutcome();
            return false;
        }
        failed_ = false;
    } else if (!exec(("SAVEPOINT " + savepointName(depth_)).c_str())) {
        return false;
    }
    ++depth_;
    return true;
}

bool SqliteHive::commitTransaction()
{
    if (!db_ || depth_ == 0)
        return false;
    --depth_;
    if (failed_) {
        if (depth_ == 0) {
            failed_ = false;
            if (!sqlite3_get_autocommit(db_))
                exec("ROLLBACK");
        }
        return false;
    }
    if (depth_ > 0)
        return exec(("RELEASE " + savepointName(depth_)).c_str());
    if (exec("COMMIT"))
        return true;
    noteOutcome();
    if (!sqlite3_get_autocommit(db_))
        exec("ROLLBACK");
    return false;
}

void SqliteHive::rollbackTransaction()
{
    if (!db_ || depth_ == 0)
        return;
    --depth_;
    if (depth_ == 0) {
        failed_ = false;
        if (!sqlite3_get_autocommit(db_))
            exec("ROLLBACK");
        return;
    }
    if (!failed_) {
        const std::string name = savepointName(depth_);
        exec(("ROLLBACK TO " + name).c_str());
        exec(("RELEASE " + name).c_str());
    }
}

} // namespace lumarick::store
