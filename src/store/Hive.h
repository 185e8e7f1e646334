#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lumarick::store {

// Value types as the registry numbers them; the program writes only strings.
inline constexpr int kTypeString = 1; // REG_SZ
inline constexpr int kTypeDWord = 4;  // REG_DWORD (4 little-endian bytes)

struct RawValue {
    int type = kTypeString;
    std::string data; // the exact stored bytes, or their start when cut
    bool cut = false; // data holds only the first bytes of a longer value
};

// Why a store could not be opened, as far as its user can do something about it.
enum class OpenFailure {
    None,
    Held,            // another program holds it for a moment: it opens later by itself
    NotADatabase,    // a file of another kind, or a damaged one
    ForeignDatabase, // a database with tables that are not ours
    Unreadable,      // the file or its folder cannot be read, written or created
    Refused,         // the security rules refuse it
};

// One root of a registry-like store: keys addressed by backslash-separated paths below the root,
// each holding named values. The rules the settings layer relies on: a value can only be set in a
// key that exists, creating a key creates every missing level, deleting a key removes its values
// and every key below it, and nothing here ever throws.
class Hive {
public:
    virtual ~Hive() = default;

    virtual bool keyExists(const std::string& path) const = 0;
    virtual bool createKey(const std::string& path) = 0;
    virtual std::optional<RawValue> queryValue(const std::string& path, const std::string& name) const = 0;
    // The value with at most its first maxBytes bytes (cut set when there were more). A value that
    // another tool made huge must not pass through memory whole: hives that can read part of a
    // value read no more than that; this default reads it whole and cuts it.
    virtual std::optional<RawValue> queryValueStart(const std::string& path, const std::string& name,
                                                    std::size_t maxBytes) const
    {
        std::optional<RawValue> value = queryValue(path, name);
        if (value && value->data.size() > maxBytes) {
            value->data.resize(maxBytes);
            value->cut = true;
        }
        return value;
    }
    // False when the key is missing or the write fails; a failed write leaves the old value.
    virtual bool setValue(const std::string& path, const std::string& name, int type,
                          std::string_view data) = 0;
    // True when the key existed and is gone with everything below it.
    virtual bool deleteKey(const std::string& path) = 0;

    // Group writes so that they land together; hives without transactions accept every call.
    // Nested calls join the outer transaction.
    // False when the store behind the hive could not be opened at all: every write fails.
    virtual bool usable() const { return true; }
    // The last failed write failed only because another program held the store longer than a call
    // may wait (a user-interface thread must not wait long): the same write may land later.
    virtual bool busy() const { return false; }
    // A store that could not be opened (held by another program, or not readable for a while) is
    // tried once more; true when it is usable now. Nothing else opens it again, so that whoever
    // runs on defaults meanwhile can first take in what the store holds.
    virtual bool reopen() { return usable(); }
    // Why the last open failed (None while usable), and where the store lives for its user to find
    // it (empty where there is no such place).
    virtual OpenFailure openFailure() const { return OpenFailure::None; }
    virtual std::string location() const { return {}; }
    // How many reads have failed so far for another reason than a missing value (a disk that could
    // not be read, no memory): such a read finds nothing, though the value may be there.
    virtual unsigned long long readFailures() const { return 0; }
    // Whether writes now join a group begun with beginTransaction.
    virtual bool inTransaction() const { return false; }

    virtual bool beginTransaction() { return true; }
    virtual bool commitTransaction() { return true; }
    virtual void rollbackTransaction() {}

    // A hive that keeps a journal beside its file lets it grow while writes come and empties it
    // once they have been quiet for a while: onWritten runs after every write that added to the
    // journal, so that whoever owns the event loop can call trimJournal() when none has followed
    // for a while. trimJournal() empties the journal when it has grown larger than the store and
    // never waits for another program: true when the journal is no larger than the store now,
    // false when it stays until the next writes are quiet (another program reads or writes the
    // store, or a transaction is open). Hives without such a journal never call onWritten.
    virtual void setJournalNotice(std::function<void()> onWritten) { (void)onWritten; }
    virtual bool trimJournal() { return true; }
};

// Rolls back unless committed, so an early return never leaves a half-written group behind.
class HiveTransaction {
public:
    explicit HiveTransaction(Hive& hive) : hive_(hive), open_(hive.beginTransaction()) {}
    ~HiveTransaction()
    {
        if (open_)
            hive_.rollbackTransaction();
    }
    HiveTransaction(const HiveTransaction&) = delete;
    HiveTransaction& operator=(const HiveTransaction&) = delete;

    bool active() const { return open_; }
    bool commit()
    {
        if (!open_)
            return false;
        open_ = false;
        return hive_.commitTransaction();
    }

private:
    Hive& hive_;
    bool open_;
};

} // namespace lumarick::store
