#pragma once

#include "core/Prompt.h"

#include <QList>
#include <QString>
#include <deque>
#include <functional>

namespace lumarick::test {

// Answers message boxes from a script and records what was asked; an unscripted box gets the
// first button's answer (OK or Yes).
class FakePrompt : public Prompt {
public:
    struct Call {
        QString text;
        int style;
        QString title;
    };

    int ask(const QString& text, int style, const QString& title) override
    {
        calls.append({text, style, title});
        if (onAsk)
            onAsk();
        if (!answers.empty()) {
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return (style & 7) == mb::YesNo || (style & 7) == mb::YesNoCancel ? mb::IdYes : mb::IdOK;
    }

    std::deque<int> answers;
    QList<Call> calls;
    std::function<void()> onAsk; // runs while the box would be open
};

} // namespace lumarick::test
