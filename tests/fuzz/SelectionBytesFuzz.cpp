// The clipboard readers' bytes: a text that arrives in chunks keeps its first bytes up to the
// limit, whichever way a reader takes the chunks in, and loses at most the one UTF-8 sequence the
// cut broke, so that a valid text stays valid. A drained wake-up pipe is empty.
#include "platform/SelectionBytes.h"
#include "platform/X11SelectionReader.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using lumarick::ChunkedText;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The length of the valid UTF-8 sequence at `at`, or 0 when none starts there.
std::size_t sequenceAt(const std::string& s, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (s.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

// Whether the characters that begin in the first `limit` bytes of a text are valid UTF-8 (the
// last one may run past the limit); `fits` is the end of the last one that lies whole within it.
bool validUpTo(const std::string& s, std::size_t limit, std::size_t& fits)
{
    fits = 0;
    for (std::size_t at = 0; at < std::min(limit, s.size());) {
        const std::size_t length = sequenceAt(s, at);
        if (length == 0)
            return false;
        at += length;
        if (at <= limit)
            fits = at;
    }
    return true;
}

bool isPrefix(const std::string& prefix, const std::string& of)
{
    return prefix.size() <= of.size() && of.compare(0, prefix.size(), prefix) == 0;
}

void checkDrain(const std::string& bytes)
{
    static int fds[2] = {-1, -1};
    if (fds[0] < 0 && ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Whatever was written (up to what the pipe holds), the drain leaves nothing behind.
    if (!bytes.empty() && ::write(fds[1], bytes.data(), bytes.size()) < 0)
        check(errno == EAGAIN);
    lumarick::drainWakeups(fds[0]);
    char byte;
    check(::read(fds[0], &byte, 1) < 0 && errno == EAGAIN);
}

} // namespace

// The input: a limit byte (0xFF the reader's own limit, else that many bytes), then chunks, each a
// repeat byte (the piece comes 1 + 64 * repeat times), a length byte and the piece.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::size_t limit =
        data[0] == 0xFF ? static_cast<std::size_t>(lumarick::X11SelectionReader::kKeptBytes) : data[0];
    std::vector<std::string> chunks;
    std::string whole;
    // Enough to run well past the limit, and no more, so that the runs stay fast.
    const std::size_t most = 2 * limit + 64;
    for (std::size_t at = 1; at + 2 <= size && whole.size() < most;) {
        const std::size_t repeat = 1 + 64 * std::size_t(data[at]);
        const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
        const std::string piece(reinterpret_cast<const char*>(data) + at + 2, length);
        at += 2 + length;
        // No reader passes an empty chunk: it ends the transfer.
        if (piece.empty())
            continue;
        const std::size_t times = std::min(repeat, (most - whole.size() + length - 1) / length);
        std::string chunk;
        chunk.reserve(times * length);
        for (std::size_t i = 0; i < times; ++i)
            chunk += piece;
        whole += chunk;
        chunks.push_back(std::move(chunk));
    }

    // A pipe's reads: every chunk whole. An INCR transfer: only the room is fetched of a chunk, and
    // one with no room left is only noted.
    ChunkedText piped(limit);
    ChunkedText fetched(limit);
    for (const std::string& chunk : chunks) {
        piped.add(chunk);
        if (fetched.room() > 0)
            fetched.add(std::string_view(chunk).substr(0, fetched.room()), chunk.size() > fetched.room());
        else
            fetched.add({}, true);
    }
    const std::string& bytes = piped.bytes();
    const std::string text = piped.text();
    check(bytes == fetched.bytes() && piped.cut() == fetched.cut() && text == fetched.text());
    check(bytes.size() == std::min(limit, whole.size()) && isPrefix(bytes, whole));
    check(piped.cut() == (whole.size() > limit));
    check(isPrefix(text, bytes) && bytes.size() - text.size() <= 3);
    if (!piped.cut())
        check(text == whole);

    std::size_t fits = 0;
    if (validUpTo(whole, limit, fits)) {
        // A text valid up to the cut is cut at the last character that fits whole, and stays valid.
        check(text.size() == fits);
        std::size_t textFits = 0;
        check(validUpTo(text, text.size(), textFits) && textFits == text.size());
        // The chop alone does the same, and a whole valid text it leaves as it is.
        std::string chopped = bytes;
        lumarick::chopPartialSequence(chopped);
        check(chopped == text);
    }

    checkDrain(chunks.empty() ? std::string() : chunks.front().substr(0, 4096));
    return 0;
}
