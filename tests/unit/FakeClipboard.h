#pragma once

#include "platform/Clipboard.h"

namespace lumarick::test {

// The clipboard as another program leaves it: a text, or a failed reading, or a secret. With
// `delivering`, it hands every change over as the platform readers do.
class FakeClipboard : public Clipboard {
public:
    quint64 changeCount() override { return changes; }
    bool deliversEachChange() const override { return delivering; }
    ClipboardReading read() override
    {
        ++reads;
        return current;
    }
    // Our own writes, handed over as the platform clipboards do.
    void setText(const QString& text) override { change(ClipboardReading{text, false, false}, true); }
    void clear() override { change(ClipboardReading{}, true); }

    // Another program copies.
    void copy(const QString& text, bool secret = false) { change(ClipboardReading{text, false, secret}); }
    void failNextReadings() { change(ClipboardReading{QString(), true, false}); }
    // An owner that was gone before the reader could ask it: the change is seen, and nothing but
    // the clipboard as it stood before can be read.
    void skippedChange()
    {
        ++changes;
        notifyChanged();
    }

    ClipboardReading current;
    bool delivering = false;
    quint64 changes = 1;
    int reads = 0;

private:
    void change(const ClipboardReading& reading, bool own = false)
    {
        current = reading;
        ++changes;
        if (!delivering)
            notifyChanged();
        else if (own)
            addOwnWrite(reading);
        else
            addNews(reading);
    }
};

} // namespace lumarick::test
