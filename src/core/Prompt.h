#pragma once

#include <QString>

namespace lumarick {

// Shows a modal message box and returns the answer; tests put a scripted one in its place.
class Prompt {
public:
    enum class Icon { None, Critical, Question, Exclamation, Information };
    enum class Buttons { Ok, OkCancel, YesNoCancel, YesNo };
    enum class Answer { Ok, Cancel, Yes, No };

    virtual ~Prompt() = default;
    virtual Answer ask(const QString& text, Icon icon, Buttons buttons, const QString& title) = 0;
};

} // namespace lumarick
