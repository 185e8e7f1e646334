#include "lists/PadTab.h"

#include "lists/EntryListView.h"
#include "core/EntryText.h"
#include "lists/EntryTextEdit.h"
#include "lists/LengthLine.h"
#include "lists/Lists.h"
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

namespace lumarick {

namespace {

const QString kAdd = QStringLiteral("Add");
const QString kUpdate = QStringLiteral("Update");

} // namespace

PadTab::PadTab(Lists& lists, QWidget* parent) : QWidget(parent), lists_(lists)
{
    buildControls();
    connectHandlers();
}

void PadTab::buildControls()
{
    insertButton_ = MakeToolButton("Command102", QStringLiteral("Insert"),
                                   QStringLiteral("Use the current text as ClipBoard Entry"),
                                   Artwork::Tool::MoveLeft, this);
    clearButton_ =
        MakeToolButton("Command104", QStringLiteral("Clear"),
                       QStringLiteral("Clear the Pad Text field (New Entry)"), Artwork::Tool::Clear, this);
    getButton_ = MakeToolButton("Command103", QStringLiteral("Get"),
                                QStringLiteral("Get text from the ClipBoard (New Entry)"),
                                Artwork::Tool::MoveDown, this);
    addButton_ = MakeToolButton("Command101", kAdd, QStringLiteral("Add the current text to the Pad-List"),
                                Artwork::Tool::Add, this);
    deleteButton_ =
        MakeToolButton("Command105", QStringLiteral("Delete"),
                       QStringLiteral("Delete the current Pad-List Entry"), Artwork::Tool::Delete, this);
    insertButton_->setEnabled(false);
    addButton_->setEnabled(false);
    // As wide as "Update" needs, so the column keeps its width when the caption switches.
    addButton_->setText(kUpdate);
    const int width = addButton_->sizeHint().width();
    addButton_->setText(kAdd);
    for (QPushButton* b : {insertButton_, clearButton_, getButton_, addButton_, deleteButton_})
        b->setMinimumWidth(width);

    text101_ = new EntryTextEdit(EntryTextEdit::Drops::InsertedByTheBox, this);
    text101_->setObjectName(QStringLiteral("Text101"));
    text101_->setAccessibleName(QStringLiteral("Pad text"));

    line3_ = MakeSeparatorLine("Line3", this);
    length_ = new LengthLine(
        "Label8", "Line6", "Line7",
        [this](const QString& caption) {
            return QStringLiteral("Length of Pad Text (%1). Pad-List Entries: %2/%3.")
                .arg(caption, QString::number(lists_.pad().rows()),
                     QString::number(lists_.storage().maximum(store::keys::PermEntriesMax) + 1));
        },
        QString(), this);

    list1_ = new EntryListView(this);
    list1_->setObjectName(QStringLiteral("List1"));
    list1_->setAccessibleName(QStringLiteral("Pad-List"));
    list1_->setModel(&lists_.pad());

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    for (QPushButton* b : {insertButton_, clearButton_, getButton_, addButton_, deleteButton_})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* separator = new QHBoxLayout;
    separator->setSpacing(2);
    separator->addWidget(line3_, 1);
    separator->addWidget(length_);
    auto* right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(text101_, 2);
    right->addLayout(separator);
    right->addWidget(list1_, 3);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addLayout(buttons);
    layout->addLayout(right, 1);

    setTabOrder(insertButton_, clearButton_);
    setTabOrder(clearButton_, getButton_);
    setTabOrder(getButton_, addButton_);
    setTabOrder(addButton_, deleteButton_);
    setTabOrder(deleteButton_, text101_);
    setTabOrder(text101_, list1_);
}

void PadTab::connectHandlers()
{
    connect(addButton_, &QPushButton::clicked, this, &PadTab::Command101Click);
    connect(insertButton_, &QPushButton::clicked, this, &PadTab::Command102Click);
    connect(getButton_, &QPushButton::clicked, this, &PadTab::Command103Click);
    connect(clearButton_, &QPushButton::clicked, this, &PadTab::Command104Click);
    connect(deleteButton_, &QPushButton::clicked, this, &PadTab::Command105Click);
    for (QPushButton* b : {insertButton_, clearButton_, getButton_, addButton_, deleteButton_})
        b->installEventFilter(this);

    connect(text101_, &EntryTextEdit::changed, this, &PadTab::Text101Change);
    connect(text101_, &EntryTextEdit::focusGained, this, &PadTab::Text101GotFocus);
    connect(text101_, &EntryTextEdit::focusLost, length_, &LengthLine::hideLine);

    connect(list1_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PadTab::List1Selection);
    connect(list1_, &QAbstractItemView::clicked, this, &PadTab::List1Selection);
    connect(list1_, &QAbstractItemView::doubleClicked, this, &PadTab::List1DblClick);
    connect(list1_, &EntryListView::rowChosen, this, &PadTab::List1DblClick);
    connect(list1_, &EntryListView::focusGained, this, &PadTab::List1GotFocus);
    connect(list1_, &EntryListView::focusLost, length_, &LengthLine::hideLine);
    connect(list1_, &EntryListView::textDropped, this, &PadTab::textDropped);
}

bool PadTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut && UserFocus::isUsersAct(static_cast<QFocusEvent*>(event)))
        length_->hideLine();
    return QWidget::eventFilter(watched, event);
}

void PadTab::ClearList1()
{
    if (lists_.pad().rows() == 0)
        return;
    Rearranging rearranging(rearranging_);
    list1_->clearSelectionAndCurrent();
}

void PadTab::setPadText(const QString& text)
{
    text101_->setText(text);
}

QString PadTab::padText() const
{
    return text101_->text();
}

void PadTab::setAddCaption(bool update)
{
    addButton_->setText(update ? kUpdate : kAdd);
}

void PadTab::captionByRule()
{
    setAddCaption(lists_.pad().rows() > 0 && list1_->currentRow() >= 0);
}

void PadTab::setCaption(const QString& caption)
{
    length_->setCaption(caption);
}

bool PadTab::addToTop(const QString& text)
{
    Rearranging rearranging(rearranging_);
    EntryList& pad = lists_.pad();
    const int maximum = lists_.storage().maximum(store::keys::PermEntriesMax);
    const int found = pad.findLast(text);
    if (found >= 0) {
        pad.DeleteEntry(found);
    } else if (pad.rows() > maximum) {
        const int answer = lists_.prompt().ask(
            QStringLiteral(
                "Sorry, but you have reached the maximum number of Pad-List Entries. You have to delete "
                "some Entries or increase the maximum number of Entries before you proceed. Would you "
                "like to delete the oldest Entry now?"),
            mb::Information | mb::YesNo, QStringLiteral("Too many Pad-List Entries"));
        if (answer != mb::IdYes)
            return false;
        pad.DeleteEntry(maximum);
    }
    pad.AddEntry(text, 0);
    return true;
}

void PadTab::Command101Click()
{
    const bool updating = addButton_->text() == kUpdate;
    if (updating) {
        Rearranging rearranging(rearranging_);
        lists_.pad().DeleteEntry(list1_->currentRow());
    }
    if (addToTop(padText())) {
        setPadText(QString());
        setCaption(updating ? QStringLiteral("Updated") : QStringLiteral("Added"));
        length_->showLine();
        ClearList1();
        UserFocus::moveLater(text101_);
        lists_.statusHold = true;
    }
    lists_.storage().AktualisiereCle1();
}

void PadTab::Command102Click()
{
    const QString text = padText();
    lists_.watcher().stop();
    lists_.clipboard().setText(text);
    if (lists_.settings().isOn(store::keys::Minimize))
        lists_.windows().setMinimizedState();
    lists_.watcher().start();
    if (lists_.settings().ReadSetting(store::keys::LastSort) == QLatin1String("1")) {
        EntryList& pad = lists_.pad();
        const int found = pad.findLast(text);
        if (found >= 0) {
            Rearranging rearranging(rearranging_);
            pad.DeleteEntry(found);
            pad.AddEntry(text, 0);
        }
        if (found >= 0)
            lists_.storage().AktualisiereCle1();
    }
    setCaption(QStringLiteral("Inserted"));
    length_->showLine();
}

void PadTab::Command103Click()
{
    // The user's own request takes a password manager's secret too; a reading that failed leaves
    // the Pad text as it was.
    const ClipboardReading reading = lists_.clipboard().read();
    if (reading.failed)
        return;
    ClearList1();
    setPadText(reading.text);
    setAddCaption(false);
    setCaption(QStringLiteral("Got Entry"));
    length_->showLine();
}

void PadTab::Command104Click()
{
    setPadText(QString());
    UserFocus::moveLater(text101_);
    lists_.statusHold = true;
    ClearList1();
    setAddCaption(false);
    addButton_->setEnabled(false);
    insertButton_->setEnabled(false);
    length_->showLine();
    setCaption(QStringLiteral("Cleared"));
}

void PadTab::Command105Click()
{
    EntryList& pad = lists_.pad();
    int deleted = 0;
    {
        Rearranging rearranging(rearranging_);
        const int rows = pad.rows();
        for (int j = 0; j < rows; ++j) {
            const int k = j - deleted;
            if (list1_->isRowSelected(k)) {
                pad.DeleteEntry(k);
                ++deleted;
            }
        }
    }
    ClearList1();
    setAddCaption(false);
    lists_.storage().AktualisiereCle1();
    if (deleted > 0) {
        setPadText(QString());
        setCaption(QStringLiteral("Deleted"));
        length_->showLine();
        return;
    }
    const int answer = lists_.prompt().ask(
        QStringLiteral("You haven't selected any Entries to delete. Do you want to delete ALL Entries?"),
        mb::Information | mb::YesNo, QStringLiteral("No Entries selected"));
    if (answer != mb::IdYes)
        return;
    pad.removeAll();
    setAddCaption(false);
    setPadText(QString());
    length_->showLine();
    setCaption(QStringLiteral("Deleted"));
    lists_.storage().AktualisiereCle1();
}

void PadTab::List1DblClick()
{
    const int row = list1_->currentRow();
    if (row < 0)
        return;
    const QString text = lists_.pad().slot(row);
    lists_.watcher().stop();
    lists_.clipboard().setText(text);
    if (lists_.settings().isOn(store::keys::Minimize))
        lists_.windows().setMinimizedState();
    if (lists_.settings().ReadSetting(store::keys::LastSort) == QLatin1String("1")) {
        {
            Rearranging rearranging(rearranging_);
            lists_.pad().DeleteEntry(row);
            lists_.pad().AddEntry(text, 0);
        }
        lists_.storage().AktualisiereCle1();
        {
            Rearranging rearranging(rearranging_);
            list1_->selectOnly(0);
        }
        List1Selection();
        setCaption(QStringLiteral("Inserted"));
    }
    lists_.watcher().start();
}

void PadTab::List1Selection()
{
    if (rearranging_)
        return;
    const EntryList& pad = lists_.pad();
    const QList<int> selected = list1_->selectedRows();
    if (!selected.isEmpty()) {
        int sum = 0;
        for (int row : selected)
            sum += CharacterCount(pad.slot(row));
        if (selected.size() == 1) {
            setPadText(pad.slot(selected.first()));
            setAddCaption(true);
        } else {
            setPadText(QString());
            setAddCaption(false);
        }
        setCaption(LengthCaption(sum));
        length_->showLine();
        return;
    }
    const int current = list1_->currentRow();
    if (current < 0) {
        length_->hideLine();
        setAddCaption(false);
        return;
    }
    setCaption(LengthCaption(CharacterCount(pad.slot(current))));
    length_->showLine();
    setAddCaption(true);
    setPadText(pad.slot(current));
}

void PadTab::List1GotFocus()
{
    const int current = list1_->currentRow();
    if (current >= 0) {
        setCaption(LengthCaption(CharacterCount(lists_.pad().slot(current))));
        length_->showLine();
        setAddCaption(true);
    } else {
        length_->hideLine();
        setAddCaption(false);
    }
}

void PadTab::textDropped(const QString& text)
{
    // An empty text would become an empty entry in the middle of the list.
    if (text.isEmpty())
        return;
    Command104Click();
    setPadText(text);
    Command101Click();
}

void PadTab::Text101Change()
{
    if (cutting_)
        return;
    QString text = text101_->text();
    if (CutToCharacters(text)) {
        cutting_ = true;
        text101_->setText(text);
        cutting_ = false;
    }
    addButton_->setEnabled(!text.isEmpty());
    insertButton_->setEnabled(!text.isEmpty());
    captionByRule();
    setCaption(LengthCaption(CharacterCount(text)));
}

void PadTab::Text101GotFocus()
{
    const int current = list1_->currentRow();
    if (list1_->selectedRows().size() > 1 && current >= 0) {
        {
            Rearranging rearranging(rearranging_);
            ClearList1();
            list1_->selectOnly(current);
        }
        // The row that stays selected is loaded, as a click on it would: "Update" then edits the
        // entry the user sees.
        List1Selection();
    }
    if (lists_.statusHold)
        lists_.statusHold = false;
    else
        setCaption(LengthCaption(CharacterCount(padText())));
    length_->showLine();
    captionByRule();
}

} // namespace lumarick
