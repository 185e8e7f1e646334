/*
 * Keeps a list of saved texts in step with one text box in which an entry is written or edited. A
 * selected row travels into the box through onSelectionChanged, and the box's text travels back
 * through onAddClicked and addToTop to row 0, after which the list is saved. The Add button's
 * caption is state as well as label: it decides whether a click replaces the current row or adds a
 * new one. Handlers that rearrange rows set rearranging_ so that selection signals do not
 * overwrite the box halfway, and putOnClipboard leaves the clipboard watcher stopped until its
 * caller starts it.
 */
#include "lists/PadTab.h"

#include "core/EntryText.h"
#include "core/Settings.h"
#include "lists/EntryListView.h"
#include "lists/EntryTextEdit.h"
#include "lists/LengthLine.h"
#include "lists/Lists.h"
#include "lists/PadTabNames.h"
#include "platform/Clipboard.h"
#include "store/SettingKeys.h"
#include "widgets/TabControls.h"
#include "widgets/UserFocus.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace lumarick {

namespace {

// onAddClicked compares the button's text with kUpdate to choose its path, so the two captions
// must differ and a translation has to go through these constants.
const QString kAdd = QStringLiteral("Add");
const QString kUpdate = QStringLiteral("Update");

} // namespace

PadTab::PadTab(Lists& lists, QWidget* parent) : ListTab(lists, parent)
{
    // The handlers connect to the controls and to the length line, so these have to exist first.
    buildControls();
    connectHandlers();
}

void PadTab::buildButtons()
{
    insertButton_ = makeToolButton(names::pad::kInsertButton, QStringLiteral("Insert"),
                                   QStringLiteral("Use the current text as ClipBoard Entry"),
                                   Artwork::Tool::MoveLeft, this);
    clearButton_ =
        makeToolButton(names::pad::kClearButton, QStringLiteral("Clear"),
                       QStringLiteral("Clear the Pad Text field (New Entry)"), Artwork::Tool::Clear, this);
    getButton_ = makeToolButton(names::pad::kGetButton, QStringLiteral("Get"),
                                QStringLiteral("Get text from the ClipBoard (New Entry)"),
                                Artwork::Tool::MoveDown, this);
    addButton_ =
        makeToolButton(names::pad::kAddButton, kAdd, QStringLiteral("Add the current text to the Pad-List"),
                       Artwork::Tool::Add, this);
    deleteButton_ =
        makeToolButton(names::pad::kDeleteButton, QStringLiteral("Delete"),
                       QStringLiteral("Delete the current Pad-List Entry"), Artwork::Tool::Delete, this);
    // The box starts empty; from here on onTextChanged switches both buttons with its text.
    insertButton_->setEnabled(false);
    addButton_->setEnabled(false);
    // As wide as "Update" needs, so the column keeps its width when the caption switches.
    addButton_->setText(kUpdate);
    const int width = addButton_->sizeHint().width();
    addButton_->setText(kAdd);
    for (QPushButton* b : {insertButton_, clearButton_, getButton_, addButton_, deleteButton_})
        b->setMinimumWidth(width);
}

void PadTab::buildControls()
{
    buildButtons();
    padText_ =
        makeTextBox(EntryTextEdit::Drops::InsertedByTheBox, names::pad::kTextBox, QStringLiteral("Pad text"));

    QFrame* line = makeSeparatorLine(names::pad::kSeparator, this);
    lengthLine_ = new LengthLine(
        names::pad::kLengthLabel, names::pad::kLengthLeftLine, names::pad::kLengthRightLine,
        [this](const QString& caption) {
            // The stored maximum is the highest row number, not a count: with 99 the rows run from
            // 0 to 99 and the line reads "/100". All three values go through one arg call, so a
            // percent sign in the caption is not taken for a place marker.
            return QStringLiteral("Length of Pad Text (%1). Pad-List Entries: %2/%3.")
                .arg(caption, QString::number(lists_.pad().rows()),
                     QString::number(lists_.storage().maximum(store::keys::padListMaximum) + 1));
        },
        QString(), this);

    padList_ = makeList(names::pad::kList, QStringLiteral("Pad-List"), &lists_.pad());

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton* b : {insertButton_, clearButton_, getButton_, addButton_, deleteButton_})
        buttons->addWidget(b);
    buttons->addStretch(1);

    QHBoxLayout* separator = makeSeparatorRow(line);
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(padText_, 2);
    right->addLayout(separator);
    right->addWidget(padList_, 3);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(buttons);
    layout->addLayout(right, 1);

    setTabOrder(insertButton_, clearButton_);
    setTabOrder(clearButton_, getButton_);
    setTabOrder(getButton_, addButton_);
    setTabOrder(addButton_, deleteButton_);
    setTabOrder(deleteButton_, padText_);
    setTabOrder(padText_, padList_);
}

void PadTab::connectHandlers()
{
    connect(addButton_, &QPushButton::clicked, this, &PadTab::onAddClicked);
    connect(insertButton_, &QPushButton::clicked, this, &PadTab::onInsertClicked);
    connect(getButton_, &QPushButton::clicked, this, &PadTab::onGetClicked);
    connect(clearButton_, &QPushButton::clicked, this, &PadTab::onClearClicked);
    connect(deleteButton_, &QPushButton::clicked, this, &PadTab::onDeleteClicked);
    hideLineOnFocusOut({insertButton_, clearButton_, getButton_, addButton_, deleteButton_});
    connectCommonHandlers(padText_, padList_);
}

QString PadTab::rowText(int row) const
{
    return lists_.pad().slot(row);
}

void PadTab::setPadText(const QString& text)
{
    // The change comes back through onTextChanged, which writes the text's length into the length
    // line, so callers show their status word after this call.
    padText_->setText(text);
}

QString PadTab::padText() const
{
    return padText_->text();
}

void PadTab::setAddCaption(bool update)
{
    addButton_->setText(update ? kUpdate : kAdd);
}

void PadTab::captionByRule()
{
    // Without a current row there is nothing to replace, so the caption falls back to "Add".
    setAddCaption(lists_.pad().rows() > 0 && padList_->currentRow() >= 0);
}

bool PadTab::addToTop(const QString& text)
{
    QScopedValueRollback rearranging(rearranging_, true);
    EntryList& pad = lists_.pad();
    const int maximum = lists_.storage().maximum(store::keys::padListMaximum);
    // An equal entry is removed before the insertion, so the list does not grow and no question is
    // needed even when it is full.
    const int found = pad.findLast(text);
    if (found >= 0) {
        pad.deleteEntry(found);
    } else if (pad.rows() > maximum) {
        if (!askDropOldest("Pad-List", QStringLiteral("Too many Pad-List Entries")))
            return false;
        // With a maximum of 4, five rows are a full list: row 4, the last, goes and the new text
        // makes it five again. After a No the list is unchanged.
        pad.deleteEntry(maximum);
    }
    pad.addEntry(text, 0);
    return true;
}

void PadTab::putOnClipboard(const QString& text)
{
    // The watcher stays stopped: the caller starts it again.
    lists_.watcher().stop();
    lists_.clipboard().setText(text);
    minimiseIfWanted();
}

bool PadTab::lastUsedOnTop() const
{
    return lists_.settings().padEntryToTopWhenCopied();
}

void PadTab::moveToTop(int row)
{
    QScopedValueRollback rearranging(rearranging_, true);
    EntryList& pad = lists_.pad();
    // The text is taken before its row is deleted. Moving row 2 of A, B, C gives C, A, B.
    const QString text = pad.slot(row);
    pad.deleteEntry(row);
    pad.addEntry(text, 0);
}

void PadTab::onAddClicked()
{
    const bool updating = addButton_->text() == kUpdate;
    if (updating) {
        QScopedValueRollback rearranging(rearranging_, true);
        // The old row goes first and the edited text then enters at the top: B changed to X in A,
        // B, C gives X, A, C. The freed place also keeps an update of a list at its limit from
        // asking about the oldest entry.
        lists_.pad().deleteEntry(padList_->currentRow());
    }
    if (addToTop(padText())) {
        setPadText(QString());
        showStatus(updating ? QStringLiteral("Updated") : QStringLiteral("Added"));
        clearListSelection();
        UserFocus::moveLater(padText_);
        // The focus gain of the box would replace "Added" or "Updated" with a character count; the
        // flag keeps the word once.
        lists_.statusHold = true;
    }
    // Runs after a refusal too, since an update has already taken its old row out.
    lists_.storage().savePadList();
}

void PadTab::onInsertClicked()
{
    const QString text = padText();
    putOnClipboard(text);
    lists_.watcher().start();
    if (lastUsedOnTop()) {
        // Only a text that is already an entry moves up; one that was merely typed is not added to
        // the list.
        const int found = lists_.pad().findLast(text);
        if (found >= 0) {
            moveToTop(found);
            lists_.storage().savePadList();
        }
    }
    showStatus(QStringLiteral("Inserted"));
}

void PadTab::onGetClicked()
{
    // The user's own request takes a password manager's secret too; a reading that failed leaves
    // the Pad text as it was.
    const ClipboardReading reading = lists_.clipboard().read();
    if (reading.failed)
        return;
    // The selection goes before the text arrives, so the fetched text counts as a new entry and
    // "Add" cannot replace the row that was current.
    clearListSelection();
    setPadText(reading.text);
    setAddCaption(false);
    showStatus(QStringLiteral("Got Entry"));
}

void PadTab::onClearClicked()
{
    setPadText(QString());
    UserFocus::moveLater(padText_);
    lists_.statusHold = true;
    clearListSelection();
    setAddCaption(false);
    addButton_->setEnabled(false);
    insertButton_->setEnabled(false);
    showStatus(QStringLiteral("Cleared"));
}

void PadTab::onDeleteClicked()
{
    EntryList& pad = lists_.pad();
    int deleted = 0;
    {
        QScopedValueRollback rearranging(rearranging_, true);
        const int rows = pad.rows();
        for (int j = 0; j < rows; ++j) {
            // Each deletion moves the later rows up by one. With rows 1 and 2 of four selected, j
            // = 1 deletes row 1, j = 2 finds the former row 2 at k = 1 and deletes it, and j = 3
            // tests the last one at k = 1 again. This relies on the view's selection moving with
            // its rows.
            const int k = j - deleted;
            if (padList_->isRowSelected(k)) {
                pad.deleteEntry(k);
                ++deleted;
            }
        }
    }
    clearListSelection();
    setAddCaption(false);
    lists_.storage().savePadList();
    if (deleted > 0) {
        setPadText(QString());
        showStatus(QStringLiteral("Deleted"));
        return;
    }
    // Reached only when no row was selected, so a No leaves list and box text as they are.
    if (!askDeleteAll())
        return;
    pad.removeAll();
    setAddCaption(false);
    setPadText(QString());
    showStatus(QStringLiteral("Deleted"));
    lists_.storage().savePadList();
}

void PadTab::onRowChosen()
{
    const int row = padList_->currentRow();
    // Returns before the watcher is stopped, so this early exit needs no restart.
    if (row < 0)
        return;
    putOnClipboard(lists_.pad().slot(row));
    if (lastUsedOnTop()) {
        moveToTop(row);
        lists_.storage().savePadList();
        {
            QScopedValueRollback rearranging(rearranging_, true);
            padList_->selectOnly(0);
        }
        // The reaction was held back while row 0 was being selected, so it is run once by hand to
        // load the box and set the caption. It also shows a character count, which "Inserted" then
        // replaces.
        onSelectionChanged();
        lengthLine_->setCaption(QStringLiteral("Inserted"));
    }
    lists_.watcher().start();
}

void PadTab::onSelectionChanged()
{
    if (rearranging_)
        return;
    const EntryList& pad = lists_.pad();
    const QList<int> selected = padList_->selectedRows();
    if (!selected.isEmpty()) {
        const bool one = selected.size() == 1;
        // Several rows have no single text to edit, so the box is emptied and the caption becomes
        // "Add", while the line shows their total: 5 and 7 characters give 12. The caption is set
        // after the text because onTextChanged applies captionByRule, which looks only at the
        // current row.
        setPadText(one ? pad.slot(selected.first()) : QString());
        setAddCaption(one);
        showStatus(lengthCaption(lengthOfRows(selected)));
        return;
    }
    const int current = padList_->currentRow();
    const bool shown = showRowLength(current);
    setAddCaption(shown);
    // Without a current row the box keeps its text, so clearing the selection does not discard
    // what the user is writing.
    if (shown)
        setPadText(pad.slot(current));
}

void PadTab::onListFocusGained()
{
    setAddCaption(showRowLength(padList_->currentRow()));
}

void PadTab::onTextDropped(const QString& text)
{
    // An empty text would become an empty entry in the middle of the list.
    if (text.isEmpty())
        return;
    // Clearing first leaves no current row and the caption "Add", so the dropped text becomes an
    // entry of its own instead of replacing the one being edited.
    onClearClicked();
    setPadText(text);
    onAddClicked();
}

void PadTab::onTextChanged()
{
    QString text;
    if (!readCutBoxText(text))
        return;
    addButton_->setEnabled(!text.isEmpty());
    insertButton_->setEnabled(!text.isEmpty());
    captionByRule();
    showLengthOf(text);
}

void PadTab::onTextFocusGained()
{
    // Read before the selection is cleared, because clearing leaves no current row.
    const int current = padList_->currentRow();
    if (padList_->selectedRows().size() > 1 && current >= 0) {
        {
            QScopedValueRollback rearranging(rearranging_, true);
            clearListSelection();
            padList_->selectOnly(current);
        }
        // The row that stays selected is loaded, as a click on it would: "Update" then edits the
        // entry the user sees.
        onSelectionChanged();
    }
    // Comes after the reload above, so the count belongs to the text now in the box.
    showBoxLengthUnlessHeld(padText());
    captionByRule();
}

} // namespace lumarick
