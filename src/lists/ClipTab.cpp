#include "lists/ClipTab.h"

#include "core/EntryText.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "lists/ClipTabNames.h"
#include "lists/EntryListView.h"
#include "lists/EntryTextEdit.h"
#include "lists/LengthLine.h"
#include "lists/Lists.h"
#include "lists/PadTab.h"
#include "platform/Clipboard.h"
#include "store/SettingKeys.h"
#include "widgets/TabControls.h"
#include "widgets/UserFocus.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumarick {

ClipTab::ClipTab(Lists& lists, QWidget* parent) : ListTab(lists, parent)
{
    buildControls();
    connectHandlers();
}

void ClipTab::buildControls()
{
    entryText_ = makeTextBox(EntryTextEdit::Drops::HandledByCode, names::clip::kEntryBox,
                             QStringLiteral("Current clipboard entry"));

    clearButton_ =
        makeToolButton(names::clip::kClearBoardButton, QStringLiteral("Clear Board"),
                       QStringLiteral("Clear the current ClipBoard Entry"), Artwork::Tool::Clear, this);
    addToPadButton_ = makeToolButton(names::clip::kAddToPadButton, QStringLiteral("Add to Pad"),
                                     QStringLiteral("Add the current Clip-List Entry to the Pad-List"),
                                     Artwork::Tool::MoveRight, this);
    deleteButton_ =
        makeToolButton(names::clip::kDeleteButton, QStringLiteral("Delete Entry"),
                       QStringLiteral("Delete the current Clip-List Entry"), Artwork::Tool::Delete, this);

    QFrame* line = makeSeparatorLine(names::clip::kSeparator, this);
    lengthLine_ = new LengthLine(
        names::clip::kLengthLabel, names::clip::kLengthLeftLine, names::clip::kLengthRightLine,
        [this](const QString& caption) { return tooltipFor(caption, "Clip-List"); },
        QStringLiteral("Length of ClipBoard Entry"), this);

    clipList_ = makeList(names::clip::kList, QStringLiteral("Clip-List"), &lists_.clip());

    // The buttons stand in a column beside the list, as on the Pad tab.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton* b : {clearButton_, addToPadButton_, deleteButton_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    QHBoxLayout* separator = makeSeparatorRow(line);
    auto* lower = new QHBoxLayout;
    lower->setSpacing(6);
    lower->addLayout(buttons);
    lower->addWidget(clipList_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(entryText_, 2);
    layout->addLayout(separator);
    layout->addLayout(lower, 3);

    setTabOrder(entryText_, clearButton_);
    setTabOrder(clearButton_, addToPadButton_);
    setTabOrder(addToPadButton_, deleteButton_);
    setTabOrder(deleteButton_, clipList_);
}

void ClipTab::connectHandlers()
{
    connectCommonHandlers(entryText_, clipList_);
    // Dragging text out can change the box, so its text is taken in again just as when the box
    // gains the focus.
    connect(entryText_, &EntryTextEdit::dragOutEnded, this, &ClipTab::takeBoxTextIn);
    connect(entryText_, &EntryTextEdit::keyDown, this, &ClipTab::onBoxKeyStroke);
    connect(entryText_, &EntryTextEdit::keyUp, this, &ClipTab::onBoxKeyStroke);
    connect(entryText_, &EntryTextEdit::textDropped, this, &ClipTab::onTextDropped);

    connect(clearButton_, &QPushButton::clicked, this, &ClipTab::onClearClicked);
    connect(addToPadButton_, &QPushButton::clicked, this, &ClipTab::onAddToPadClicked);
    connect(deleteButton_, &QPushButton::clicked, this, &ClipTab::onDeleteClicked);
    hideLineOnFocusOut({clearButton_, addToPadButton_, deleteButton_});
}

QString ClipTab::rowText(int row) const
{
    return lists_.clip().slot(row);
}

QString ClipTab::tooltipFor(const QString& caption, const char* listName) const
{
    const int size = lists_.storage().maximum(store::keys::clipListMaximum) + 1;
    return QStringLiteral("Length of ClipBoard Entry (%1). %2 Entries: %3/%4.")
        .arg(caption, QLatin1String(listName), QString::number(lists_.clip().rows()), QString::number(size));
}

void ClipTab::showTakenIn()
{
    lengthLine_->setTooltip(tooltipFor(lengthLine_->caption(), "Lumarick List"));
}

// The guard has to outlive this call, so it is kept in a member between the call with true and the
// one with false. Without the second call rearranging_ would stay true and selection changes would
// go on being ignored.
void ClipTab::rowsChanging(bool changing)
{
    if (changing)
        checkRearranging_.emplace(rearranging_, true);
    else
        checkRearranging_.reset();
}

void ClipTab::showCurrentEntry(const QString& text)
{
    entryText_->setText(text);
}

void ClipTab::putOnClipboard(const QString& text)
{
    lists_.clipboard().setText(text);
}

// Empties the clipboard, the box and the top entry together, with the watcher stopped in between.
// It does not save the list; the callers do that.
void ClipTab::clearTop()
{
    QScopedValueRollback rearranging(rearranging_, true);
    lists_.watcher().stop();
    lists_.clipboard().clear();
    entryText_->setText(QString());
    lists_.clip().replaceTop(QString());
    minimiseIfWanted();
    lists_.watcher().start();
}

void ClipTab::clearBoard()
{
    clearTop();
    showStatus(QStringLiteral("Cleared"));
    lists_.storage().saveClipList();
}

void ClipTab::onClearClicked()
{
    clearTop();
    // Set before the focus moves to the box, because the box's focus handler calls
    // showBoxLengthUnlessHeld and would otherwise be free to replace "Cleared" with a length.
    lists_.statusHold = true;
    clearListSelection();
    showStatus(QStringLiteral("Cleared"));
    lists_.storage().saveClipList();
    UserFocus::moveLater(entryText_);
}

void ClipTab::onAddToPadClicked()
{
    Prompt& prompt = lists_.prompt();
    const int current = clipList_->currentRow();
    if (current < 0) {
        prompt.ask(QStringLiteral("You haven't selected any Entries to add."), Prompt::Icon::Information,
                   Prompt::Buttons::Ok, QStringLiteral("No Entries selected"));
        return;
    }
    const QString text = lists_.clip().slot(current);
    if (text.isEmpty()) {
        prompt.ask(QStringLiteral("The entry you've selected doesn't contain any data."),
                   Prompt::Icon::Information, Prompt::Buttons::Ok, QStringLiteral("No Data"));
        return;
    }
    if (lists_.padTab()->addToTop(text)) {
        lists_.padTab()->clearListSelection();
        lists_.padTab()->setPadText(QString());
        showStatus(QStringLiteral("Added"));
    }
    lists_.storage().savePadList();
    lists_.statusHold = false;
}

bool ClipTab::deleteSelectedRows()
{
    EntryList& clip = lists_.clip();
    bool topCleared = false;
    int deleted = 0;
    QScopedValueRollback rearranging(rearranging_, true);
    const int rows = clip.rows();
    for (int j = 0; j < rows; ++j) {
        const int k = j - deleted;
        if (!clipList_->isRowSelected(k))
            continue;
        if (k != 0) {
            clip.deleteEntry(k);
            ++deleted;
        } else {
            clearTop();
            topCleared = true;
        }
    }
    clearListSelection();
    return deleted > 0 || topCleared;
}

void ClipTab::deleteAllRows()
{
    lists_.watcher().stop();
    lists_.clipboard().clear();
    entryText_->setText(QString());
    lists_.clip().removeAll();
    showStatus(QStringLiteral("Deleted"));
    lists_.storage().saveClipList();
    lists_.watcher().start();
}

void ClipTab::onDeleteClicked()
{
    const bool deleted = deleteSelectedRows();
    lists_.storage().saveClipList();
    // Deleting everything is offered only when no row was selected, and then only done if the user
    // agrees.
    if (deleted) {
        showStatus(QStringLiteral("Deleted"));
        return;
    }
    if (askDeleteAll())
        deleteAllRows();
}

void ClipTab::onRowChosen()
{
    EntryList& clip = lists_.clip();
    ClipboardWatcher& watcher = lists_.watcher();
    watcher.stop();
    const int row = clipList_->currentRow();
    if (clip.rows() < 2 || row < 0) {
        watcher.start();
        return;
    }
    const QString text = clip.slot(row);
    {
        QScopedValueRollback rearranging(rearranging_, true);
        if (lists_.settings().slideOnDoubleClick()) {
            // The text goes to the clipboard and comes back on top through a check of the watcher.
            putOnClipboard(text);
            clip.deleteEntry(row);
            watcher.checkClipboard();
        } else {
            clip.deleteEntry(row);
            if (!clip.slot(0).isEmpty())
                clip.addEntry(clip.slot(0), row);
            putOnClipboard(text);
            clip.deleteEntry(0);
            clip.addEntry(text, 0);
        }
        clearListSelection();
        clipList_->selectOnly(0);
    }
    onSelectionChanged();
    entryText_->setText(clip.slot(0));
    minimiseIfWanted();
    lists_.storage().saveClipList();
    showTakenIn();
    watcher.start();
}

void ClipTab::onSelectionChanged()
{
    if (rearranging_)
        return;
    const QList<int> selected = clipList_->selectedRows();
    if (selected.isEmpty()) {
        showRowLength(clipList_->currentRow());
        return;
    }
    addToPadButton_->setEnabled(selected.size() == 1);
    showStatus(lengthCaption(lengthOfRows(selected)));
}

void ClipTab::onListFocusGained()
{
    showRowLength(clipList_->currentRow());
}

void ClipTab::onTextChanged()
{
    QString text;
    if (readCutBoxText(text))
        showLengthOf(text);
}

void ClipTab::onTextFocusGained()
{
    takeBoxTextIn();
}

void ClipTab::dropOlderCopyOfBoxText()
{
    EntryList& clip = lists_.clip();
    const int older = clip.findLast(entryText_->text(), 1);
    if (older >= 1)
        clip.deleteEntry(older);
}

void ClipTab::putBoxTextOnTop(const QString& text)
{
    // Equal text means the user changed nothing, and the clipboard must then be left as it is.
    if (text == lists_.clip().slot(0))
        return;
    lists_.watcher().stop();
    putOnClipboard(text);
    lists_.clip().replaceTop(text);
    lists_.watcher().start();
}

void ClipTab::takeBoxTextIn()
{
    clearListSelection();
    const QString text = entryText_->text();
    showBoxLengthUnlessHeld(text);

    QScopedValueRollback rearranging(rearranging_, true);
    dropOlderCopyOfBoxText();
    // Looking at the box is no edit: what the clipboard holds now (an image, a password manager's
    // secret, a text longer than an entry) stays there. Only text the user changed goes to it.
    putBoxTextOnTop(text);
}

void ClipTab::onBoxKeyStroke()
{
    // The clipboard and the top entry follow the box key by key as the user edits it; duplicates
    // and saving wait for the box to lose the focus. Keys that change nothing (arrows, shortcuts)
    // leave the clipboard as it is.
    QScopedValueRollback rearranging(rearranging_, true);
    putBoxTextOnTop(entryText_->text());
}

void ClipTab::onTextFocusLost()
{
    // A paste from the box's menu or a middle click changed the text without a key stroke.
    if (entryText_->text() != lists_.clip().slot(0))
        onBoxKeyStroke();
    {
        QScopedValueRollback rearranging(rearranging_, true);
        dropOlderCopyOfBoxText();
    }
    // Saved once here, after the duplicate is gone, instead of at each key stroke.
    lists_.storage().saveClipList();
    lengthLine_->hideLine();
}

void ClipTab::onTextDropped(const QString& text)
{
    lists_.watcher().stop();
    // A null string leaves the clipboard untouched, while an empty but non-null one is still put
    // there.
    if (!text.isNull())
        putOnClipboard(text);
    lists_.watcher().start();
    clearListSelection();
}

} // namespace lumarick
