#pragma once

#include <cstdio>
#include <ostream>
#include <string_view>

namespace lumarick::test {

// A table case's text for its test's name, quoted and escaped as C writes it: the name CTest gives a
// case is what gtest prints of it, and must be one line that stays the same from build to build.
inline void printQuoted(std::string_view text, std::ostream* out)
{
    *out << '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\t') {
            *out << "\\t";
        } else if (c == '\n') {
            *out << "\\n";
        } else if (c == '\r') {
            *out << "\\r";
        } else if (c == '"' || c == '\\') {
            *out << '\\' << c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            *out << hex;
        } else {
            *out << c;
        }
    }
    *out << '"';
}

} // namespace lumarick::test
