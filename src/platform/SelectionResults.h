#pragma once

#include "platform/Clipboard.h"

#include <QtGlobal>
#include <cstddef>
#include <deque>
#include <mutex>
#include <vector>

namespace lumarick {

// One fetch of a reader thread: the selection changes it had seen when it began, and what it read.
struct SelectionResult {
    quint64 change = 0;
    ClipboardReading reading;
    // A window of our own held the clipboard: it was not asked, and the reading is empty.
    bool ours = false;
};

// Hands a reader thread's fetches to the user-interface thread in the order they were made. Each
// copy is a fetch of its own, so none is lost when several come before the other thread looks.
class SelectionResults {
public:
    // Fetches kept at most while nobody takes them; the oldest give way.
    static constexpr std::size_t kMost = 256;

    void put(SelectionResult result)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (results_.size() >= kMost)
            results_.pop_front();
        results_.push_back(std::move(result));
    }

    std::vector<SelectionResult> takeAll()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<SelectionResult> taken(std::make_move_iterator(results_.begin()),
                                           std::make_move_iterator(results_.end()));
        results_.clear();
        return taken;
    }

private:
    std::mutex mutex_;
    std::deque<SelectionResult> results_;
};

} // namespace lumarick
