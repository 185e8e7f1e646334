#pragma once

#include "core/Prompt.h"

namespace lumarick::bench {

// The benchmarks measure saves, not the user: a message box is answered at once and shows nothing.
class QuietPrompt : public Prompt {
public:
    Answer ask(const QString&, Icon, Buttons, const QString&) override { return Answer::Ok; }
};

} // namespace lumarick::bench
