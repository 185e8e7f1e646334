#pragma once

#include "platform/Clipboard.h"

namespace lumarick {

// What a clipboard fed by a reader thread knows: the latest reading, the change count the watcher
// compares, and which of the reader's fetches our own last write has made stale.
class KnownClipboard {
public:
    const ClipboardReading& current() const { return current_; }
    quint64 changes() const { return changes_; }
    void countChange() { ++changes_; }

    // Takes a reading; false when it tells nothing new. Each failed reading is told, even after
    // another: the watcher then asks again later.
    bool take(const ClipboardReading& reading)
    {
        if (!reading.failed && reading.text == current_.text && !current_.failed &&
            reading.secret == current_.secret)
            return false;
        current_ = reading;
        ++changes_;
        return true;
    }

    // Our own write, made when the reader had counted `readerChanges` changes: fetches that began
    // until then describe an older clipboard.
    void wrote(quint64 readerChanges)
    {
        staleUpTo_ = readerChanges;
        hasWritten_ = true;
    }
    bool isStale(quint64 fetchChange) const { return hasWritten_ && fetchChange <= staleUpTo_; }

    // A new connection: nothing is known until its first fetch, and no fetch is stale.
    void forget()
    {
        current_ = kUnknown;
        staleUpTo_ = 0;
        hasWritten_ = false;
    }

private:
    // Until the first fetch, nothing is known: a check must not take that for an empty clipboard.
    static inline const ClipboardReading kUnknown{QString(), true, false};

    ClipboardReading current_ = kUnknown;
    quint64 changes_ = 1;
    quint64 staleUpTo_ = 0;
    bool hasWritten_ = false;
};

} // namespace lumarick
