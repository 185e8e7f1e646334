// The autostart desktop entry: any file content reads without harm; a value written into it reads
// back as written, the other value stays as it read before, and writing the same value again
// changes nothing.
#include "store/AutostartHive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

using lumarick::store::AutostartValue;
using lumarick::store::ReadAutostartValue;
using lumarick::store::WriteAutostartValue;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

// The input: a flag byte (bit 0: the run flag, else the run command; bit 1: there was no file),
// the value's text up to a NUL (the hive refuses a text with one), then the file's content.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t flags = data[0];
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const AutostartValue value = (flags & 1) ? AutostartValue::RunFlag : AutostartValue::RunCommand;
    const AutostartValue other = (flags & 1) ? AutostartValue::RunCommand : AutostartValue::RunFlag;
    const std::size_t nul = rest.find('\0');
    const std::string text = rest.substr(0, nul);
    const std::optional<std::string> content =
        (flags & 2)
            ? std::nullopt
            : std::optional<std::string>(nul == std::string::npos ? std::string() : rest.substr(nul + 1));

    std::optional<std::string> otherBefore;
    if (content) {
        ReadAutostartValue(*content, value);
        otherBefore = ReadAutostartValue(*content, other);
    } else if (value == AutostartValue::RunFlag) {
        otherBefore = std::string(); // a new entry without a command starts nothing
    }

    const std::string written = WriteAutostartValue(content, value, text);
    check(ReadAutostartValue(written, value) == text);
    check(ReadAutostartValue(written, other) == otherBefore);
    check(WriteAutostartValue(written, value, text) == written);
    return 0;
}
