// The autostart desktop entry: any file content reads without harm; a value written into it reads
// back as written, the other value stays as it read before, and writing the same value again
// changes nothing. An earlier entry moved into the user's folder keeps both values as the program
// read them, and is one group with each key once, none of which starts anything another way.
#include "store/DesktopEntry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>

using lumarick::store::AutostartValue;
using lumarick::store::movedAutostartEntry;
using lumarick::store::readAutostartValue;
using lumarick::store::writeAutostartValue;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkMove(const std::string& earlier)
{
    const std::string moved = movedAutostartEntry(earlier);
    check(readAutostartValue(moved, AutostartValue::RunFlag) ==
          readAutostartValue(earlier, AutostartValue::RunFlag));
    std::optional<std::string> command = readAutostartValue(earlier, AutostartValue::RunCommand);
    if (command && command->find('\0') != std::string::npos)
        command.reset();
    check(readAutostartValue(moved, AutostartValue::RunCommand) == command);

    std::set<std::string> keys;
    std::size_t begin = 0;
    bool first = true;
    while (begin < moved.size()) {
        const std::size_t end = moved.find('\n', begin);
        check(end != std::string::npos);
        const std::string line = moved.substr(begin, end - begin);
        begin = end + 1;
        if (first) {
            check(line == "[Desktop Entry]");
            first = false;
            continue;
        }
        const std::size_t equals = line.find('=');
        check(equals != std::string::npos && line.front() != '[');
        const std::string key = line.substr(0, equals);
        check(keys.insert(key).second);
        check(key != "DBusActivatable" && key != "Actions");
    }
}

} // namespace

// The input: a flag byte (bit 0: the run flag, else the run command; bit 1: there was no file;
// bit 2: the content is an earlier entry to move instead), the value's text up to a NUL (the hive
// refuses a text with one), then the file's content.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t flags = data[0];
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (flags & 4) {
        checkMove(rest);
        return 0;
    }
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
        readAutostartValue(*content, value);
        otherBefore = readAutostartValue(*content, other);
    } else if (value == AutostartValue::RunFlag) {
        otherBefore = std::string(); // a new entry without a command starts nothing
    }

    const std::string written = writeAutostartValue(content, value, text);
    check(readAutostartValue(written, value) == text);
    check(readAutostartValue(written, other) == otherBefore);
    check(writeAutostartValue(written, value, text) == written);
    return 0;
}
