#include "lists/ClipTab.h"

#include "lists/EntryListView.h"
#include "core/EntryText.h"
#include "lists/EntryTextEdit.h"
#include "lists/LengthLine.h"
#include "lists/Lists.h"
#include "lists/PadTab.h"
#include "widgets/TabControls.h"
#include "platform/Clipboard.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "widgets/UserFocus.h"
#include "widgets/WindowOps.h"
#include "store/SettingKeys.h"

#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace lumarick {

ClipTab::ClipTab(Lists& lists, QWidget* parent) : QWidget(parent), lists_(lists)
{
    buildControls();
    connectHandlers();
}

void ClipTab::buildControls()
{
    text0_ = new EntryTextEdit(EntryTextEdit::Drops::HandledByCode, this);
    text0_->setObjectName(QStringLiteral("Text0"));
    text0_->setAccessibleName(QStringLiteral("Current clipboard entry"));

    clearButton_ =
        MakeToolButton("Command000", QStringLiteral("Clear Board"),
                       QStringLiteral("Clear the current ClipBoard Entry"), Artwork::Tool::Clear, this);
    addToPadButton_ = MakeToolButton("Command001", QStringLiteral("Add to Pad"),
                                     QStringLiteral("Add the current Clip-List Entry to the Pad-List"),
                                     Artwork::Tool::MoveRight, this);
    deleteButton_ =
        MakeToolButton("Command003", QStringLiteral("Delete Entry"),
                       QStringLiteral("Delete the current Clip-List Entry"), Artwork::Tool::Delete, this);

    line2_ = MakeSeparatorLine("Line2", this);
    length_ = new LengthLine(
        "Label7", "Line4", "Line5",
        [this](const QString& caption) { return tooltipFor(caption, "Clip-List"); },
        QStringLiteral("Length of ClipBoard Entry"), this);

    list2_ = new EntryListView(this);
    list2_->setObjectName(QStringLiteral("List2"));
    list2_->setAccessibleName(QStringLiteral("Clip-List"));
    list2_->setModel(&lists_.clip());

    // The buttons stand in a column beside the list, as on the Pad tab.
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton* b : {clearButton_, addToPadButton_, deleteButton_})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto* separator = new QHBoxLayout;
    separator->setSpacing(2);
    separator->addWidget(line2_, 1);
    separator->addWidget(length_);
    auto* lower = new QHBoxLayout;
    lower->setSpacing(6);
    lower->addLayout(buttons);
    lower->addWidget(list2_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addWidget(text0_, 2);
    layout->addLayout(separator);
    layout->addLayout(lower, 3);

    setTabOrder(text0_, clearButton_);
    setTabOrder(clearButton_, addToPadButton_);
    setTabOrder(addToPadButton_, deleteButton_);
    setTabOrder(deleteButton_, list2_);
}

void ClipTab::connectHandlers()
{
    connect(text0_, &EntryTextEdit::changed, this, &ClipTab::Text0Change);
    connect(text0_, &EntryTextEdit::focusGained, this, &ClipTab::takeBoxTextIn);
    connect(text0_, &EntryTextEdit::dragOutEnded, this, &ClipTab::takeBoxTextIn);
    connect(text0_, &EntryTextEdit::keyDown, this, &ClipTab::Text0KeyStroke);
    connect(text0_, &EntryTextEdit::keyUp, this, &ClipTab::Text0KeyStroke);
    connect(text0_, &EntryTextEdit::focusLost, this, &ClipTab::Text0LostFocus);
    connect(text0_, &EntryTextEdit::textDropped, this, &ClipTab::textDropped);

    connect(clearButton_, &QPushButton::clicked, this, &ClipTab::Command000Click);
    connect(addToPadButton_, &QPushButton::clicked, this, &ClipTab::Command001Click);
    connect(deleteButton_, &QPushButton::clicked, this, &ClipTab::Command003Click);
    // A button losing the focus takes the length line with it.
    for (QPushButton* b : {clearButton_, addToPadButton_, deleteButton_})
        b->installEventFilter(this);

    connect(list2_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ClipTab::List2Selection);
    connect(list2_, &QAbstractItemView::clicked, this, &ClipTab::List2Selection);
    connect(list2_, &QAbstractItemView::doubleClicked, this, &ClipTab::List2DblClick);
    connect(list2_, &EntryListView::rowChosen, this, &ClipTab::List2DblClick);
    connect(list2_, &EntryListView::focusGained, this, &ClipTab::List2GotFocus);
    connect(list2_, &EntryListView::focusLost, length_, &LengthLine::hideLine);
    connect(list2_, &EntryListView::textDropped, this, &ClipTab::textDropped);
}

bool ClipTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && UserFocus::isUsersAct(static_cast<QFocusEvent*>(event)))
        length_->hideLine();
    return QWidget::eventFilter(watched, event);
}

QString ClipTab::tooltipFor(const QString& caption, const char* listName) const
{
    const int size = lists_.storage().maximum(store::keys::ClipEntriesMax) + 1;
    return QStringLiteral("Length of ClipBoard Entry (%1). %2 Entries: %3/%4.")
        .arg(caption, QLatin1String(listName), QString::number(lists_.clip().rows()), QString::number(size));
}

void ClipTab::setCaption(const QString& caption)
{
    length_->setCaption(caption);
}

void ClipTab::showTakenIn()
{
    length_->setTooltip(tooltipFor(length_->caption(), "Lumarick List"));
}

void ClipTab::rowsChanging(bool changing)
{
    if (changing) {
        rearrangingBeforeCheck_ = std::exchange(rearranging_, true);
    } else {
        rearranging_ = rearrangingBeforeCheck_;
    }
}

void ClipTab::showCurrentEntry(const QString& text)
{
    text0_->setText(text);
}

void ClipTab::ClearList2()
{
    if (lists_.clip().rows() == 0)
        return;
    Rearranging rearranging(rearranging_);
    list2_->clearSelectionAndCurrent();
}

void ClipTab::minimiseIfWanted()
{
    if (lists_.settings().isOn(store::keys::Minimize))
        lists_.windows().setMinimizedState();
}

void ClipTab::putOnClipboard(const QString& text)
{
    lists_.clipboard().setText(text);
}

void ClipTab::clearTop()
{
    Rearranging rearranging(rearranging_);
    lists_.watcher().stop();
    lists_.clipboard().clear();
    text0_->setText(QString());
    lists_.clip().replaceTop(QString());
    minimiseIfWanted();
    lists_.watcher().start();
}

void ClipTab::ClearBoard()
{
    clearTop();
    setCaption(QStringLiteral("Cleared"));
    length_->showLine();
    lists_.storage().AktualisiereCle2();
}

void ClipTab::Command000Click()
{
    clearTop();
    lists_.statusHold = true;
    ClearList2();
    setCaption(QStringLiteral("Cleared"));
    length_->showLine();
    lists_.storage().AktualisiereCle2();
    UserFocus::moveLater(text0_);
}

void ClipTab::Command001Click()
{
    Prompt& prompt = lists_.prompt();
    const int current = list2_->currentRow();
    if (current < 0) {
        prompt.ask(QStringLiteral("You haven't selected any Entries to add."), mb::Information | mb::OK,
                   QStringLiteral("No Entries selected"));
        return;
    }
    const QString text = lists_.clip().slot(current);
    if (text.isEmpty()) {
        prompt.ask(QStringLiteral("The entry you've selected doesn't contain any data."),
                   mb::Information | mb::OK, QStringLiteral("No Data"));
        return;
    }
    if (lists_.padTab()->addToTop(text)) {
        lists_.padTab()->ClearList1();
        lists_.padTab()->setPadText(QString());
        setCaption(QStringLiteral("Added"));
        length_->showLine();
    }
    lists_.storage().AktualisiereCle1();
    lists_.statusHold = false;
}

void ClipTab::Command003Click()
{
    EntryList& clip = lists_.clip();
    bool topCleared = false;
    int deleted = 0;
    {
        Rearranging rearranging(rearranging_);
        const int rows = clip.rows();
        for (int j = 0; j < rows; ++j) {
            const int k = j - deleted;
            if (!list2_->isRowSelected(k))
                continue;
            if (k != 0) {
                clip.DeleteEntry(k);
                ++deleted;
            } else {
                clearTop();
                topCleared = true;
            }
        }
        ClearList2();
    }
    lists_.storage().AktualisiereCle2();
    if (deleted > 0 || topCleared) {
        setCaption(QStringLiteral("Deleted"));
        length_->showLine();
        return;
    }
    const int answer = lists_.prompt().ask(
        QStringLiteral("You haven't selected any Entries to delete. Do you want to delete ALL Entries?"),
        mb::Information | mb::YesNo, QStringLiteral("No Entries selected"));
    if (answer != mb::IdYes)
        return;
    lists_.watcher().stop();
    lists_.clipboard().clear();
    text0_->setText(QString());
    clip.removeAll();
    setCaption(QStringLiteral("Deleted"));
    length_->showLine();
    lists_.storage().AktualisiereCle2();
    lists_.watcher().start();
}

void ClipTab::List2DblClick()
{
    EntryList& clip = lists_.clip();
    ClipboardWatcher& watcher = lists_.watcher();
    watcher.stop();
    const int row = list2_->currentRow();
    if (clip.rows() < 2 || row < 0) {
        watcher.start();
        return;
    }
    const QString text = clip.slot(row);
    {
        Rearranging rearranging(rearranging_);
        if (lists_.settings().ReadSetting(store::keys::Insert) == QLatin1String("2")) {
            // The text goes to the clipboard and comes back on top through a check of the watcher.
            putOnClipboard(text);
            clip.DeleteEntry(row);
            watcher.TimerAktion();
        } else {
            clip.DeleteEntry(row);
            if (!clip.slot(0).isEmpty())
                clip.AddEntry(clip.slot(0), row);
            putOnClipboard(text);
            clip.DeleteEntry(0);
            clip.AddEntry(text, 0);
        }
        ClearList2();
        list2_->selectOnly(0);
    }
    List2Selection();
    text0_->setText(clip.slot(0));
    minimiseIfWanted();
    lists_.storage().AktualisiereCle2();
    showTakenIn();
    watcher.start();
}

void ClipTab::List2Selection()
{
    if (rearranging_)
        return;
    const EntryList& clip = lists_.clip();
    const QList<int> selected = list2_->selectedRows();
    if (!selected.isEmpty()) {
        int sum = 0;
        for (int row : selected)
            sum += CharacterCount(clip.slot(row));
        addToPadButton_->setEnabled(selected.size() == 1);
        setCaption(LengthCaption(sum));
        length_->showLine();
        return;
    }
    const int current = list2_->currentRow();
    if (current >= 0) {
        setCaption(LengthCaption(CharacterCount(clip.slot(current))));
        length_->showLine();
    } else {
        length_->hideLine();
    }
}

void ClipTab::List2GotFocus()
{
    const int current = list2_->currentRow();
    if (current >= 0) {
        setCaption(LengthCaption(CharacterCount(lists_.clip().slot(current))));
        length_->showLine();
    } else {
        length_->hideLine();
    }
}

void ClipTab::Text0Change()
{
    if (cutting_)
        return;
    QString text = text0_->text();
    if (CutToCharacters(text)) {
        cutting_ = true;
        text0_->setText(text);
        cutting_ = false;
    }
    setCaption(LengthCaption(CharacterCount(text)));
}

void ClipTab::takeBoxTextIn()
{
    ClearList2();
    const QString text = text0_->text();
    if (lists_.statusHold)
        lists_.statusHold = false;
    else
        setCaption(LengthCaption(CharacterCount(text)));
    length_->showLine();

    Rearranging rearranging(rearranging_);
    EntryList& clip = lists_.clip();
    const int older = clip.findLast(text, 1);
    if (older >= 1)
        clip.DeleteEntry(older);
    // Looking at the box is no edit: what the clipboard holds now (an image, a password manager's
    // secret, a text longer than an entry) stays there. Only text the user changed goes to it.
    if (text == clip.slot(0))
        return;
    lists_.watcher().stop();
    putOnClipboard(text);
    clip.replaceTop(text);
    lists_.watcher().start();
}

void ClipTab::Text0KeyStroke()
{
    // The clipboard and the top entry follow the box key by key as the user edits it; duplicates
    // and saving wait for the box to lose the focus.
    Rearranging rearranging(rearranging_);
    const QString text = text0_->text();
    // Keys that change nothing (arrows, shortcuts) leave the clipboard as it is.
    if (text == lists_.clip().slot(0))
        return;
    lists_.watcher().stop();
    putOnClipboard(text);
    lists_.clip().replaceTop(text);
    lists_.watcher().start();
}

void ClipTab::Text0LostFocus()
{
    // A paste from the box's menu or a middle click changed the text without a key stroke.
    if (text0_->text() != lists_.clip().slot(0))
        Text0KeyStroke();
    {
        Rearranging rearranging(rearranging_);
        EntryList& clip = lists_.clip();
        const int older = clip.findLast(text0_->text(), 1);
        if (older >= 1)
            clip.DeleteEntry(older);
    }
    lists_.storage().AktualisiereCle2();
    length_->hideLine();
}

void ClipTab::textDropped(const QString& text)
{
    lists_.watcher().stop();
    if (!text.isNull())
        putOnClipboard(text);
    lists_.watcher().start();
    ClearList2();
}

} // namespace lumarick
