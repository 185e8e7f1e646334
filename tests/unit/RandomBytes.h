#pragma once

#include <cstddef>
#include <random>
#include <string>

namespace lumarick::test {

// Bytes of every value, NULs included, the same for the same seed: garbage a test can repeat.
inline std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(generator() & 0xFF);
    return bytes;
}

} // namespace lumarick::test
