#pragma once

#include "platform/SelectionResults.h"
#include "store/EntryLimits.h"
#include "store/FileDescriptor.h"

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lumarick {

// Reads the X11 CLIPBOARD text on a thread of its own with a connection of its own, so that a
// slow, huge or silent clipboard owner never holds up the user-interface thread. It listens for
// the selection's changes of owner and, after each, fetches the text under a deadline. Only the
// first characters that an entry can hold are kept (and a few more, to tell that it was longer).
class X11SelectionReader {
public:
    using Result = SelectionResult; // change: the owner changes seen when the fetch began

    // delivered runs on the reader's thread after each fetch.
    explicit X11SelectionReader(std::function<void()> delivered);
    ~X11SelectionReader();
    X11SelectionReader(const X11SelectionReader&) = delete;
    X11SelectionReader& operator=(const X11SelectionReader&) = delete;

    // Connects to the display (empty: $DISPLAY) and starts the thread; false when the display or
    // its XFixes extension is missing.
    bool start(const std::string& display = std::string());
    void stop();
    // Asks the owner again (after a failed fetch): a slow owner may answer this time.
    void requestFetch();
    // Names the X connection of our own windows by its resource-id base and mask: what they own is
    // never fetched (a reading of it could come back after later writes of ours and would then look
    // like somebody else's copy); a result marked as ours tells of it instead.
    void setOwnClient(quint32 idBase, quint32 idMask);

    // Owner changes seen so far.
    quint64 changes() const { return changes_.load(); }
    // The fetches not taken yet, oldest first: one for each owner that held the selection long
    // enough to be asked.
    std::vector<Result> take() { return results_.takeAll(); }

    // How long one fetch may take before it counts as failed.
    static constexpr int kDeadlineMs = 300;
    // Bytes kept of a text: every entry fits, and one character more tells that it was longer.
    static constexpr int kKeptBytes = 4 * (store::kMaxEntryLength + 1);

private:
    struct Connection;
    enum class FetchEnd { Delivered, OwnerChanged, Stopped };
    void run();
    // Takes the waiting events; true when the clipboard changed hands meanwhile.
    bool takeOwnerChanges();
    // Reads the clipboard's text and hands it on, unless the owner changed meanwhile or is our own.
    FetchEnd fetchAndDeliver(std::optional<quint64>& stalledAt);
    bool isOwnWindow(quint32 window) const;
    // Waits for an event or a wake-up; false when the thread is to end.
    bool sleepUntilWoken();

    std::function<void()> delivered_;
    std::unique_ptr<Connection> x_;
    std::thread thread_;
    // A byte in this pipe wakes the thread from its poll.
    store::FileDescriptor wakeRead_;
    store::FileDescriptor wakeWrite_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> fetchRequested_{false};
    std::atomic<quint64> changes_{0};
    std::atomic<quint32> ownIdBase_{0};
    std::atomic<quint32> ownIdMask_{0}; // 0: our own windows are not known
    SelectionResults results_;
};

} // namespace lumarick
