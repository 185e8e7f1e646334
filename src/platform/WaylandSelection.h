#pragma once

#include "platform/SelectionResults.h"
#include "store/EntryLimits.h"
#include "store/FileDescriptor.h"

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lumarick {

// Reads the Wayland clipboard, and serves our own texts on it until another program takes it,
// through the compositor's data-control interface (WaylandDataControl), on a thread of its own with
// a connection of its own: the compositor tells every client of that interface when the selection
// changes hands, with or without keyboard focus. After each change the text is read through a pipe
// under a deadline, so that a slow, huge or silent source never holds up the user-interface thread
// or the next change. Only the first characters an entry can hold are kept (and a few more, to tell
// that it was longer); the rest is read past.
class WaylandSelection {
public:
    using Result = SelectionResult; // change: the selection changes seen when the fetch began

    // delivered runs on the reader's thread after each fetch; lost when the connection to the
    // compositor has ended (the thread ends too).
    WaylandSelection(std::function<void()> delivered, std::function<void()> lost);
    ~WaylandSelection();
    WaylandSelection(const WaylandSelection&) = delete;
    WaylandSelection& operator=(const WaylandSelection&) = delete;

    // Connects to the compositor (empty: $WAYLAND_DISPLAY) and starts the thread; false when there
    // is no compositor or it offers no data-control interface.
    bool start(const std::string& display = std::string());
    void stop();
    bool running() const { return thread_.joinable() && !ended_.load(); }
    // Which interface family is spoken: "ext", "wlr" or "" before start.
    const char* family() const;

    // Asks the source again (after a failed fetch): a slow one may answer this time.
    void requestFetch();
    // Makes the text the clipboard's, served by us until another program takes the selection.
    void offerText(const QString& text);
    // Empties the clipboard.
    void clearSelection();

    // Selection changes seen so far.
    quint64 changes() const { return changes_.load(); }
    // The fetches not taken yet, oldest first: one for each source that held the selection long
    // enough to be asked.
    std::vector<Result> take() { return results_.takeAll(); }

    // How long a source may stay silent before the fetch counts as failed.
    static constexpr int kDeadlineMs = 300;
    // Bytes kept of a text: every entry fits, and one character more tells that it was longer.
    static constexpr int kKeptBytes = 4 * (store::kMaxEntryLength + 1);

private:
    struct Session;
    struct Write {
        bool clear = false;
        QString text;
    };
    void run();
    // One round of the thread: our write, a due fetch, the compositor's events, the pipes; false
    // when the thread is to end.
    bool turn(Session& s);
    void takeWrite(Session& s);
    void wake();

    std::function<void()> delivered_;
    std::function<void()> lost_;
    std::unique_ptr<Session> session_;
    std::thread thread_;
    // A byte in this pipe wakes the thread from its poll.
    store::FileDescriptor wakeRead_;
    store::FileDescriptor wakeWrite_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> ended_{false};
    std::atomic<bool> fetchRequested_{false};
    std::atomic<quint64> changes_{0};
    std::mutex mutex_;
    SelectionResults results_;
    std::optional<Write> write_;
};

} // namespace lumarick
