// The autostart entry's Exec line: any line unquotes without harm, and every program path that
// is quoted comes back whole.
#include "store/DesktopEntry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    lumarick::store::unquoteExecArgument(input);
    // A path holds no NUL and no line break: the entry is a text file of lines.
    if (input.find_first_of(std::string("\0\n\r", 3)) != std::string::npos)
        return 0;
    if (lumarick::store::unquoteExecArgument(lumarick::store::quoteExecArgument(input)) != input)
        std::abort();
    return 0;
}
