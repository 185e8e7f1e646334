/*
 * Passes reads and writes on to the application's QClipboard and counts its change signals, so
 * that callers can compare counts before reading.
 */
#include "platform/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace lumarick {

namespace {

const QString kSecretHint = QStringLiteral("x-kde-passwordManagerHint");

} // namespace

QtClipboard::QtClipboard(QObject* parent) : QObject(parent)
{
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        // Counted before the handler runs, so that it already sees the new count.
        ++changes_;
        notifyChanged();
    });
}

ClipboardReading QtClipboard::read()
{
    ClipboardReading reading;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (data == nullptr)
        return reading;
    // A missing format gives an empty byte array, which compares unequal and leaves the reading
    // unmarked.
    reading.secret = data->data(kSecretHint) == "secret";
    if (data->hasText())
        reading.text = data->text();
    return reading;
}

void QtClipboard::setText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void QtClipboard::clear()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

} // namespace lumarick
