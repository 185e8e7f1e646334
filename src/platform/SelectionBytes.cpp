/*
 * Collects a limited number of bytes from chunks and trims a UTF-8 character broken by the cut.
 */
#include "platform/SelectionBytes.h"

#include <algorithm>
#include <unistd.h>

namespace lumarick {

void drainWakeups(int fd)
{
    char bytes[64];
    // Ends when read reports no data or an error; a blocking descriptor would hang here.
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
}

void chopPartialSequence(std::string& bytes)
{
    std::size_t lead = bytes.size();
    for (int back = 0; back < 4 && lead > 0; ++back) {
        --lead;
        const auto byte = static_cast<unsigned char>(bytes[lead]);
        if ((byte & 0xC0) != 0x80) {
            // The lead byte tells the sequence length: E2 82 at the end needs three bytes but has
            // two, so both go.
            const std::size_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (bytes.size() - lead < need)
                bytes.resize(lead);
            return;
        }
    }
}

void ChunkedText::add(std::string_view chunk, bool more)
{
    const std::size_t kept = std::min(room(), chunk.size());
    bytes_.append(chunk.data(), kept);
    cut_ = cut_ || more || kept < chunk.size();
}

std::string ChunkedText::text() const
{
    std::string text = bytes_;
    if (cut_)
        chopPartialSequence(text);
    return text;
}

} // namespace lumarick
