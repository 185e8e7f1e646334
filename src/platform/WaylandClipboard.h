#pragma once

#include "platform/Clipboard.h"
#include "platform/KnownClipboard.h"
#include "platform/WaylandSelection.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

namespace lumarick {

// The clipboard on a Wayland desktop, read and written through the compositor's data-control
// interface on the reader's thread: other programs' texts arrive without any window of ours having
// the focus, and our own texts are served by a source of ours until another program takes over.
// When the compositor goes away (a restart), the next clipboard in line takes over until a
// compositor with data-control can be reached again.
class WaylandClipboard : public QObject, public Clipboard {
    Q_OBJECT
public:
    using Fallback = std::function<std::unique_ptr<Clipboard>()>;

    explicit WaylandClipboard(Fallback fallback, QObject* parent = nullptr);
    ~WaylandClipboard() override;

    // Connects; false when there is no compositor or it offers no data-control interface.
    bool start();
    // Whether the compositor is being listened to right now (not the fallback).
    bool connected() const { return !fallback_; }

    quint64 changeCount() override { return known_.changes(); }
    ClipboardReading read() override;
    // The fallback has only the latest state to tell.
    bool deliversEachChange() const override { return !fallback_; }
    void setText(const QString& text) override;
    void clear() override;

    // How often a lost compositor is looked for again.
    static constexpr int kReconnectMs = 2000;

private:
    void takeDelivery();
    void know(const ClipboardReading& reading);
    void knowOwnWrite(const ClipboardReading& reading);
    void loseCompositor();
    void reconnect();
    void changed();

    WaylandSelection selection_;
    Fallback makeFallback_;
    std::unique_ptr<Clipboard> fallback_;
    QTimer reconnect_;
    KnownClipboard known_;
};

} // namespace lumarick
