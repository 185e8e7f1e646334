#pragma once

#include "platform/Clipboard.h"

#include <QObject>

namespace lumarick {

// The clipboard through QClipboard on the calling (user-interface) thread. Used where the
// clipboard is in-process or cheap to read (offscreen tests, platforms without a faster reader).
class QtClipboard : public QObject, public Clipboard {
    Q_OBJECT
public:
    explicit QtClipboard(QObject* parent = nullptr);

    quint64 changeCount() override { return changes_; }
    ClipboardReading read() override;
    void setText(const QString& text) override;
    void clear() override;

private:
    quint64 changes_ = 1;
};

} // namespace lumarick
