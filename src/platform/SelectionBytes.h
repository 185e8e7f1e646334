#pragma once

#include <string>

namespace lumarick {

// Byte handling the clipboard readers share.

// Empties a non-blocking wake-up pipe, so that the next poll sleeps until the next wake-up.
void drainWakeups(int fd);
// Drops an incomplete UTF-8 sequence at the end of bytes cut off in the middle of a text.
void chopPartialSequence(std::string& bytes);

} // namespace lumarick
