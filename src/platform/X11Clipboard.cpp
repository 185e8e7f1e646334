#include "platform/X11Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace lumarick {

X11Clipboard::X11Clipboard(QObject* parent)
    : QObject(parent),
      reader_([this] { QMetaObject::invokeMethod(this, &X11Clipboard::takeDelivery, Qt::QueuedConnection); })
{
}

X11Clipboard::~X11Clipboard()
{
    reader_.stop();
}

bool X11Clipboard::start()
{
    return reader_.start();
}

ClipboardReading X11Clipboard::read()
{
    // The watcher asks again after a failed reading; so does the reader, then.
    if (current_.failed)
        reader_.requestFetch();
    return current_;
}

void X11Clipboard::know(const ClipboardReading& reading)
{
    // Each failed reading is told, even after another: the watcher then asks again later.
    if (!reading.failed && reading.text == current_.text && !current_.failed &&
        reading.secret == current_.secret)
        return;
    current_ = reading;
    ++changes_;
    addNews(reading);
}

void X11Clipboard::takeDelivery()
{
    for (const X11SelectionReader::Result& result : reader_.take()) {
        if (!hasWritten_ || result.change > staleUpTo_)
            know(result.reading);
    }
}

void X11Clipboard::setText(const QString& text)
{
    staleUpTo_ = reader_.changes();
    hasWritten_ = true;
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    know(ClipboardReading{text, false, false});
}

void X11Clipboard::clear()
{
    staleUpTo_ = reader_.changes();
    hasWritten_ = true;
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    know(ClipboardReading{});
}

} // namespace lumarick
