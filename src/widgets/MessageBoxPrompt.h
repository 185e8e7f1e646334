#pragma once

#include "core/Prompt.h"

namespace lumarick {

// The real message box: icon and buttons from the style, the answer as its code.
class MessageBoxPrompt : public Prompt {
public:
    int ask(const QString& text, int style, const QString& title) override;
};

} // namespace lumarick
