#pragma once

// Texts and values the store's tests share across backends.

#include <cstdint>
#include <string>
#include <vector>

namespace lumarick::test {

namespace contract {

inline std::string repeat(const std::string& unit, std::size_t count)
{
    std::string out;
    out.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

inline std::string dword(std::uint32_t number)
{
    std::string bytes(4, '\0');
    for (std::size_t i = 0; i < 4; ++i)
        bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
    return bytes;
}

// Texts a user copies: scripts other than Latin, characters outside the Basic Multilingual Plane
// (four bytes in UTF-8, surrogate pairs in UTF-16), combining marks and a right-to-left run.
inline const std::vector<std::string>& worldTexts()
{
    static const std::vector<std::string> texts = {
        "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, \xd0\xbc\xd0\xb8\xd1\x80", // Cyrillic
        "\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1",           // Greek
        "\xe4\xbd\xa0\xe5\xa5\xbd\xef\xbc\x8c\xe4\xb8\x96\xe7\x95\x8c",               // Chinese
        "\xe3\x81\x93\xe3\x82\x93\xe3\x81\xab\xe3\x81\xa1\xe3\x81\xaf",               // Japanese
        "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d",  // Arabic, Hebrew
        "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87",   // Devanagari
        "\xf0\x9f\x98\x80\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd \xf0\x9d\x84\x9e \xf0\xa0\x80\x8b", // emoji, music,
                                                                                              // CJK Ext. B
        "e\xcc\x81 \xef\xbb\xbf \xe2\x80\x8f end", // combining, BOM, RLM
    };
    return texts;
}

} // namespace contract

} // namespace lumarick::test
