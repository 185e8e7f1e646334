#include "platform/WaylandClipboard.h"

namespace lumarick {

WaylandClipboard::WaylandClipboard(Fallback fallback, QObject* parent)
    : QObject(parent),
      selection_(
          [this] { QMetaObject::invokeMethod(this, &WaylandClipboard::takeDelivery, Qt::QueuedConnection); },
          [this] {
              QMetaObject::invokeMethod(this, &WaylandClipboard::loseCompositor, Qt::QueuedConnection);
          }),
      makeFallback_(std::move(fallback))
{
    reconnect_.setInterval(kReconnectMs);
    connect(&reconnect_, &QTimer::timeout, this, &WaylandClipboard::reconnect);
}

WaylandClipboard::~WaylandClipboard()
{
    selection_.stop();
}

bool WaylandClipboard::start()
{
    return selection_.start();
}

ClipboardReading WaylandClipboard::read()
{
    if (fallback_)
        return fallback_->read();
    // The watcher asks again after a failed reading; so does the reader, then.
    if (known_.current().failed)
        selection_.requestFetch();
    return known_.current();
}

void WaylandClipboard::changed()
{
    known_.countChange();
    notifyChanged();
}

void WaylandClipboard::know(const ClipboardReading& reading)
{
    if (known_.take(reading))
        addNews(reading);
}

void WaylandClipboard::knowOwnWrite(const ClipboardReading& reading)
{
    if (known_.take(reading))
        addOwnWrite(reading);
}

void WaylandClipboard::takeDelivery()
{
    for (const WaylandSelection::Result& result : selection_.take()) {
        if (!fallback_ && !known_.isStale(result.change))
            know(result.reading);
    }
}

void WaylandClipboard::setText(const QString& text)
{
    if (fallback_) {
        fallback_->setText(text);
        return;
    }
    known_.wrote(selection_.changes());
    selection_.offerText(text);
    knowOwnWrite(ClipboardReading{text, false, false});
}

void WaylandClipboard::clear()
{
    if (fallback_) {
        fallback_->clear();
        return;
    }
    known_.wrote(selection_.changes());
    selection_.clearSelection();
    knowOwnWrite(ClipboardReading{});
}

void WaylandClipboard::loseCompositor()
{
    if (fallback_ || selection_.running())
        return;
    selection_.stop();
    // What the lost connection read and nobody checked yet still stands in order; from now on the
    // fallback's ticks look at the clipboard.
    fallback_ = makeFallback_();
    fallback_->setChangeHandler([this] { changed(); });
    changed();
    reconnect_.start();
}

void WaylandClipboard::reconnect()
{
    if (!selection_.start())
        return;
    reconnect_.stop();
    fallback_.reset();
    // What the new connection finds is not known until its first fetch.
    known_.forget();
    changed();
}

} // namespace lumarick
