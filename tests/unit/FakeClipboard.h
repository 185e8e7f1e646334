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
    void setText(const QString& text) override { copy(text); }
    void clear() override { copy(QString()); }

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
    void change(const ClipboardReading& reading)
    {
        current = reading;
        ++changes;
        if (delivering)
            addNews(reading);
        else
            notifyChanged();
    }
};

} // namespace lumarick::test
