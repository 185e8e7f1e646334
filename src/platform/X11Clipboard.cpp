#include "platform/X11Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <xcb/xcb.h>

namespace lumarick {

// The reader calls this on its own thread; the queued call moves the work to this object's thread,
// so known_ needs no lock.
X11Clipboard::X11Clipboard(QObject* parent)
    : QObject(parent),
      reader_([this] { QMetaObject::invokeMethod(this, &X11Clipboard::takeDelivery, Qt::QueuedConnection); })
{
}

X11Clipboard::~X11Clipboard()
{
    // Joins the thread while all members still exist, since its callback uses this object.
    reader_.stop();
}

bool X11Clipboard::start()
{
    // Our writes go through the toolkit's own connection, whose windows then own the clipboard.
#if QT_CONFIG(xcb)
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        if (xcb_connection_t* connection = x11->connection()) {
            const xcb_setup_t* setup = xcb_get_setup(connection);
            reader_.setOwnClient(setup->resource_id_base, setup->resource_id_mask);
        }
    }
#endif
    return reader_.start();
}

ClipboardReading X11Clipboard::read()
{
    // The watcher asks again after a failed reading; so does the reader, then.
    if (known_.current().failed)
        reader_.requestFetch();
    return known_.current();
}

void X11Clipboard::know(const ClipboardReading& reading)
{
    if (known_.take(reading))
        addNews(reading);
}

void X11Clipboard::knowOwnWrite(const ClipboardReading& reading)
{
    if (known_.take(reading))
        addOwnWrite(reading);
}

void X11Clipboard::takeDelivery()
{
    for (const X11SelectionReader::Result& result : reader_.take()) {
        if (result.ours)
            takeOwnClipboard();
        else if (!known_.isStale(result.change))
            know(result.reading);
    }
}

void X11Clipboard::takeOwnClipboard()
{
    // Our own writes are known already; a copy the user made in one of our text boxes (Ctrl+C) is
    // not. The clipboard as it stands now is looked at, never an older state, so a write of ours
    // told late cannot come back as a copy.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->ownsClipboard())
        know(ClipboardReading{clipboard->text(QClipboard::Clipboard), false, false});
}

void X11Clipboard::setText(const QString& text)
{
    known_.wrote(reader_.changes());
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    knowOwnWrite(ClipboardReading{text, false, false});
}

void X11Clipboard::clear()
{
    known_.wrote(reader_.changes());
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    knowOwnWrite(ClipboardReading{});
}

} // namespace lumarick
