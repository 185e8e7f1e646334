#include "lists/EntryTextEdit.h"

#include "core/EntryText.h"
#include "lists/EntryListView.h"
#include "widgets/UserFocus.h"

#include <QChildEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

namespace lumarick {

namespace {

// Qt's word-boundary wrapping measures the rest of an unbreakable run again for every line it
// fills, so a copied hash, base64 block or long URL of thousands of characters costs tens of
// milliseconds of layout on the user-interface thread at each change. Beyond this run length the
// box wraps anywhere: such a run is cut anywhere in either mode.
constexpr qsizetype kLongestRunWrappedAtWords = 1000;

bool hasLongUnbrokenRun(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > kLongestRunWrappedAtWords)
            return true;
    }
    return false;
}

} // namespace

EntryTextEdit::EntryTextEdit(Drops drops, QWidget* parent) : QPlainTextEdit(parent), drops_(drops)
{
    setTabChangesFocus(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The text control starts a drag with a new child object (the QDrag) while it handles a mouse
    // move; seeing one appear tells that the move became a drag out of the box.
    viewport()->installEventFilter(this);
    connect(this, &QPlainTextEdit::textChanged, this, &EntryTextEdit::textWasChanged);
    focusRule_ = new UserFocus::FocusRule(
        this, [this] { Q_EMIT focusGained(); }, [this] { Q_EMIT focusLost(); });
}

void EntryTextEdit::textWasChanged()
{
    if (limiting_)
        return;
    if (!settingText_) {
        exactValid_ = false;
        if (document()->characterCount() > kLongestRunWrappedAtWords)
            fitWrapTo(document()->toRawText());
    }
    if (maxCharacters_ > 0)
        keepToMaximum();
    Q_EMIT changed();
}

void EntryTextEdit::keepToMaximum()
{
    const QString now = document()->toRawText();
    const QString before = std::exchange(lastRaw_, now);
    int excess = characterCount(text()) - maxCharacters_;
    if (excess <= 0 || settingText_)
        return;
    // What the user just typed, pasted or dropped is what differs from the text before; it loses
    // its end as far as it is too long, and the text that was there stays whole, even when it was
    // already longer. (The document's own change report may cover the whole paragraph.)
    const qsizetype shorter = std::min(now.size(), before.size());
    qsizetype start = 0;
    while (start < shorter && now.at(start) == before.at(start))
        ++start;
    qsizetype same = 0;
    while (same < shorter - start && now.at(now.size() - 1 - same) == before.at(before.size() - 1 - same))
        ++same;
    qsizetype end = now.size() - same;
    if (start > 0 && now.at(start - 1).isHighSurrogate())
        --start;
    if (end < now.size() && now.at(end).isLowSurrogate())
        ++end;
    qsizetype from = end;
    while (excess > 0 && from > start) {
        const bool pair =
            from - 2 >= start && now.at(from - 1).isLowSurrogate() && now.at(from - 2).isHighSurrogate();
        from -= pair ? 2 : 1;
        --excess;
    }
    if (from == end)
        return;
    limiting_ = true;
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    cursor.setPosition(static_cast<int>(from));
    cursor.setPosition(static_cast<int>(end), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    limiting_ = false;
    lastRaw_ = document()->toRawText();
}

void EntryTextEdit::fitWrapTo(QStringView text)
{
    const auto mode =
        hasLongUnbrokenRun(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode)
        setWordWrapMode(mode);
}

QString EntryTextEdit::text() const
{
    if (exactValid_)
        return exact_;
    // The raw text: toPlainText() would also turn non-breaking spaces into plain ones.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

void EntryTextEdit::setText(const QString& text)
{
    settingText_ = true;
    exact_ = text;
    exactValid_ = true;
    fitWrapTo(text);
    setPlainText(text);
    settingText_ = false;
    // setPlainText() does not report an unchanged empty text; every assignment counts as a change.
    if (text.isEmpty() && document()->isEmpty())
        Q_EMIT changed();
}

void EntryTextEdit::keyPressEvent(QKeyEvent* event)
{
    Q_EMIT keyDown();
    QPlainTextEdit::keyPressEvent(event);
}

void EntryTextEdit::keyReleaseEvent(QKeyEvent* event)
{
    QPlainTextEdit::keyReleaseEvent(event);
    Q_EMIT keyUp();
}

void EntryTextEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Text composed through an input method arrives without key events.
    QPlainTextEdit::inputMethodEvent(event);
    if (!event->commitString().isEmpty())
        Q_EMIT keyUp();
}

void EntryTextEdit::focusInEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusInEvent(event);
    focusRule_->focusIn(event);
}

void EntryTextEdit::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    focusRule_->focusOut(event);
}

void EntryTextEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (drops_ == Drops::HandledByCode)
        acceptTextDrag(event);
    else
        QPlainTextEdit::dragEnterEvent(event);
}

void EntryTextEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (drops_ == Drops::HandledByCode)
        acceptTextDrag(event);
    else
        QPlainTextEdit::dragMoveEvent(event);
}

void EntryTextEdit::dropEvent(QDropEvent* event)
{
    if (drops_ == Drops::HandledByCode) {
        event->acceptProposedAction();
        Q_EMIT textDropped(event->mimeData()->hasText() ? event->mimeData()->text() : QString());
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

void EntryTextEdit::mouseMoveEvent(QMouseEvent* event)
{
    dragStarted_ = false;
    inMouseMove_ = true;
    // A drag out of the box runs to its end inside this call.
    QPlainTextEdit::mouseMoveEvent(event);
    inMouseMove_ = false;
    if (dragStarted_) {
        dragStarted_ = false;
        Q_EMIT dragOutEnded();
    }
}

bool EntryTextEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (inMouseMove_ && event->type() == QEvent::ChildAdded)
        dragStarted_ = true;
    return QPlainTextEdit::eventFilter(watched, event);
}

void EntryTextEdit::childEvent(QChildEvent* event)
{
    if (inMouseMove_ && event->type() == QEvent::ChildAdded)
        dragStarted_ = true;
    QPlainTextEdit::childEvent(event);
}

} // namespace lumarick
