#pragma once

#include "core/Prompt.h"

namespace lumarick {

// The real message box: the asked icon and buttons, the pressed button as the answer.
class MessageBoxPrompt : public Prompt {
public:
    Answer ask(const QString& text, Icon icon, Buttons buttons, const QString& title) override;
};

} // namespace lumarick
