#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lumarick {

// Byte handling the clipboard readers share.

// Empties a non-blocking wake-up pipe, so that the next poll sleeps until the next wake-up.
void drainWakeups(int fd);
// Drops an incomplete UTF-8 sequence at the end of bytes cut off in the middle of a text.
void chopPartialSequence(std::string& bytes);

// The first bytes of a text that arrives in chunks (the pieces of an INCR transfer, the reads of
// a pipe). At most `limit` bytes are kept; of the rest it is only noted that there was more. Once
// no room is left, a reader need not wait for the rest.
class ChunkedText {
public:
    explicit ChunkedText(std::size_t limit) : limit_(limit) {}

    // How many bytes of the next chunk can still be kept.
    std::size_t room() const { return limit_ - bytes_.size(); }
    // Adds a chunk, of which no more than the room is kept. `more` tells that the chunk went on
    // beyond `chunk`: a reader that fetched no more than the room.
    void add(std::string_view chunk, bool more = false);
    // Whether bytes were left out.
    bool cut() const { return cut_; }
    // The kept bytes as they came.
    const std::string& bytes() const { return bytes_; }
    // The kept bytes as a text: where bytes were left out, without the UTF-8 sequence the cut broke.
    std::string text() const;

private:
    std::size_t limit_;
    std::string bytes_;
    bool cut_ = false;
};

} // namespace lumarick
