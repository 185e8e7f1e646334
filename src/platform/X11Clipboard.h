#pragma once

#include "platform/Clipboard.h"
#include "platform/KnownClipboard.h"
#include "platform/X11SelectionReader.h"

#include <QObject>

namespace lumarick {

// The clipboard on X11: other programs' texts come from the selection reader's thread, never
// blocking this one; our own texts go through QClipboard and are known at once.
class X11Clipboard : public QObject, public Clipboard {
    Q_OBJECT
public:
    explicit X11Clipboard(QObject* parent = nullptr);
    ~X11Clipboard() override;

    // Starts the reader; false when the display cannot be read this way.
    bool start();

    quint64 changeCount() override { return known_.changes(); }
    ClipboardReading read() override;
    bool deliversEachChange() const override { return true; }
    void setText(const QString& text) override;
    void clear() override;

private:
    void takeDelivery();
    void know(const ClipboardReading& reading);
    void knowOwnWrite(const ClipboardReading& reading);
    void takeOwnClipboard();

    X11SelectionReader reader_;
    KnownClipboard known_;
};

} // namespace lumarick
