#pragma once

#include "core/Prompt.h"

#include <QList>
#include <QString>
#include <deque>
#include <functional>
#include <ostream>

namespace lumarick {

// Readable names in test failures.
inline std::ostream& operator<<(std::ostream& out, Prompt::Icon icon)
{
    constexpr const char* names[] = {"None", "Critical", "Question", "Exclamation", "Information"};
    return out << "Icon::" << names[static_cast<int>(icon)];
}
inline std::ostream& operator<<(std::ostream& out, Prompt::Buttons buttons)
{
    constexpr const char* names[] = {"Ok", "OkCancel", "YesNoCancel", "YesNo"};
    return out << "Buttons::" << names[static_cast<int>(buttons)];
}
inline std::ostream& operator<<(std::ostream& out, Prompt::Answer answer)
{
    constexpr const char* names[] = {"Ok", "Cancel", "Yes", "No"};
    return out << "Answer::" << names[static_cast<int>(answer)];
}

namespace test {

// Answers message boxes from a script and records what was asked; an unscripted box gets the
// first button's answer (OK or Yes).
class FakePrompt : public Prompt {
public:
    struct Call {
        QString text;
        Icon icon;
        Buttons buttons;
        QString title;
    };

    Answer ask(const QString& text, Icon icon, Buttons buttons, const QString& title) override
    {
        calls.append({text, icon, buttons, title});
        if (onAsk)
            onAsk();
        if (!answers.empty()) {
            const Answer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Answer::Yes : Answer::Ok;
    }

    std::deque<Answer> answers;
    QList<Call> calls;
    std::function<void()> onAsk; // runs while the box would be open
};

} // namespace test
} // namespace lumarick
