#pragma once

#include "platform/Clipboard.h"

namespace lumarick::test {

// The clipboard as another program leaves it: a text, or a failed reading, or a secret.
class FakeClipboard : public Clipboard {
public:
    quint64 changeCount() override { return changes; }
    ClipboardReading read() override
    {
        ++reads;
        return current;
    }
    void setText(const QString& text) override { copy(text); }
    void clear() override { copy(QString()); }

    // Another program copies.
    void copy(const QString& text, bool secret = false)
    {
        current = ClipboardReading{text, false, secret};
        ++changes;
        notifyChanged();
    }
    void failNextReadings()
    {
        current = ClipboardReading{QString(), true, false};
        ++changes;
        notifyChanged();
    }

    ClipboardReading current;
    quint64 changes = 1;
    int reads = 0;
};

} // namespace lumarick::test
