#pragma once

#include <QPlainTextEdit>

namespace lumarick {

namespace UserFocus {
class FocusRule;
}

// A multi-line entry box that gives back exactly the text it was given (line breaks such as
// "\r\n" included) until the user edits it, and reports its key strokes, focus changes, drops and
// the end of a drag out of it.
class EntryTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    enum class Drops { InsertedByTheBox, HandledByCode };

    explicit EntryTextEdit(Drops drops, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

    // At most this many characters typed (0: no limit): typing beyond it is refused and a paste
    // or drop keeps what fits. A text set by code is kept whole, as an edit control keeps it.
    void setMaxCharacters(int maximum) { maxCharacters_ = maximum; }

Q_SIGNALS:
    // Every change of the text, by the user or by code.
    void changed();
    // Before a key reaches the box, and after it has been released.
    void keyDown();
    void keyUp();
    // The user gave the box the focus, or first pressed or edited it while holding the focus that
    // the toolkit gave it; and the user took the focus away.
    void focusGained();
    void focusLost();
    // Text dropped on a box whose drops are handled by code.
    void textDropped(const QString& text);
    // A drag of text out of the box has ended, whatever the target did with it.
    void dragOutEnded();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void textWasChanged();
    void keepToMaximum();
    void fitWrapTo(QStringView text);

    Drops drops_;
    UserFocus::FocusRule* focusRule_ = nullptr;
    int maxCharacters_ = 0;
    QString lastRaw_; // the document's text as of the last change, while there is a maximum
    bool limiting_ = false;
    QString exact_;
    bool exactValid_ = true;
    bool settingText_ = false;
    bool dragStarted_ = false;
    bool inMouseMove_ = false;
};

} // namespace lumarick
