#pragma once

#include <QString>

namespace lumarick {

// Styles and answers of the modal message box, as the program's callers pass and test them.
namespace mb {
inline constexpr int OK = 0;
inline constexpr int OKCancel = 1;
inline constexpr int YesNoCancel = 3;
inline constexpr int YesNo = 4;
inline constexpr int Critical = 16;
inline constexpr int Question = 32;
inline constexpr int Exclamation = 48;
inline constexpr int Information = 64;

inline constexpr int IdOK = 1;
inline constexpr int IdCancel = 2;
inline constexpr int IdYes = 6;
inline constexpr int IdNo = 7;
} // namespace mb

// Shows a modal message box and returns the answer; tests put a scripted one in its place.
class Prompt {
public:
    virtual ~Prompt() = default;
    virtual int ask(const QString& text, int style, const QString& title) = 0;
};

} // namespace lumarick
