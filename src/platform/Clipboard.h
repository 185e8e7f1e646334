#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <utility>

namespace lumarick {

// What one look at the clipboard found.
struct ClipboardReading {
    QString text;        // "" when the clipboard holds no text
    bool failed = false; // the owner refused, timed out or went away: nothing is known
    // Offered by a password manager as a secret: never kept nor replaced unasked, but its text is
    // there for the user's own explicit request (a button that takes the clipboard's text).
    bool secret = false;
};

// The system clipboard, text only. Reading never blocks the caller for long: a slow or silent
// owner gives a failed reading instead of a frozen window.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Grows whenever the clipboard may have changed hands; an unchanged count means that a
    // reading now would give what the last one gave.
    virtual quint64 changeCount() = 0;
    // The clipboard's current text as far as it is known.
    virtual ClipboardReading read() = 0;
    QString text() { return read().text; }

    // Empties the clipboard and puts the text on it.
    virtual void setText(const QString& text) = 0;
    // Empties the clipboard.
    virtual void clear() = 0;

    // Called on the user-interface thread after the change count has grown.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

protected:
    void notifyChanged()
    {
        if (changed_)
            changed_();
    }

private:
    std::function<void()> changed_;
};

} // namespace lumarick
