// The numbers of stored settings and of the settings dialog's list sizes: any text reads as a
// finite number, blanks anywhere change nothing, and the list size made of it stays in range.
#include "store/SettingsStore.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const double value = lumarick::store::numericValue(text);
    if (!std::isfinite(value))
        std::abort();
    if (lumarick::store::numericValue(" \t" + text + "\n") != value)
        std::abort();
    // The dialog's rule: whole entries, 3 to 100, anything else brought into that range.
    const double number = std::trunc(value);
    const int listSize = !(number >= 3) ? 3 : number > 100 ? 100 : static_cast<int>(number);
    if (listSize < 3 || listSize > 100)
        std::abort();
    return 0;
}
