#include "lists/ListTab.h"

#include "core/EntryText.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "lists/EntryListView.h"
#include "lists/EntryTextEdit.h"
#include "lists/LengthLine.h"
#include "lists/Lists.h"
#include "store/SettingKeys.h"
#include "widgets/UserFocus.h"
#include "widgets/WindowOps.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QScopedValueRollback>

namespace lumarick {

ListTab::ListTab(Lists& lists, QWidget* parent) : QWidget(parent), lists_(lists) {}

EntryTextEdit* ListTab::makeTextBox(EntryTextEdit::Drops drops, const char* name,
                                    const QString& accessibleName)
{
    auto* box = new EntryTextEdit(drops, this);
    box->setObjectName(QLatin1String(name));
    box->setAccessibleName(accessibleName);
    return box;
}

EntryListView* ListTab::makeList(const char* name, const QString& accessibleName, QAbstractItemModel* model)
{
    auto* list = new EntryListView(this);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(accessibleName);
    list->setModel(model);
    return list;
}

// The row has no parent yet, so the caller has to put it into a layout. The stretch of 1 gives
// spare width to the separator, and lengthLine_ must already exist.
QHBoxLayout* ListTab::makeSeparatorRow(QFrame* line) const
{
    auto* row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(line, 1);
    row->addWidget(lengthLine_);
    return row;
}

void ListTab::connectCommonHandlers(EntryTextEdit* box, EntryListView* list)
{
    box_ = box;
    list_ = list;

    connect(box, &EntryTextEdit::changed, this, &ListTab::onTextChanged);
    connect(box, &EntryTextEdit::focusGained, this, &ListTab::onTextFocusGained);
    connect(box, &EntryTextEdit::focusLost, this, &ListTab::onTextFocusLost);

    // The selection model comes with setModel, so the list needs its model before this runs; a
    // model set later would bring a new selection model without this connection.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ListTab::onSelectionChanged);
    // Clicking a row that is already selected changes no selection, so the click is connected too.
    // A click that does change it runs the handler twice.
    connect(list, &QAbstractItemView::clicked, this, &ListTab::onSelectionChanged);
    connect(list, &QAbstractItemView::doubleClicked, this, &ListTab::onRowChosen);
    connect(list, &EntryListView::rowChosen, this, &ListTab::onRowChosen);
    connect(list, &EntryListView::focusGained, this, &ListTab::onListFocusGained);
    connect(list, &EntryListView::focusLost, lengthLine_, &LengthLine::hideLine);
    connect(list, &EntryListView::textDropped, this, &ListTab::onTextDropped);
}

void ListTab::hideLineOnFocusOut(std::initializer_list<QAbstractButton*> buttons)
{
    for (QAbstractButton* b : buttons)
        b->installEventFilter(this);
}

bool ListTab::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested first because the cast is valid only for focus events. The event is then
    // passed on, so the button still handles it.
    if (event->type() == QEvent::FocusOut && UserFocus::isUsersAct(static_cast<QFocusEvent*>(event)))
        lengthLine_->hideLine();
    return QWidget::eventFilter(watched, event);
}

void ListTab::onTextFocusLost()
{
    lengthLine_->hideLine();
}

void ListTab::chooseRow(int row)
{
    list_->selectOnly(row);
    onRowChosen();
}

void ListTab::clearListSelection()
{
    if (list_->model()->rowCount() == 0)
        return;
    // Signals sent during the clearing find the flag set, and its former value returns on leaving,
    // even inside another rearrangement.
    QScopedValueRollback rearranging(rearranging_, true);
    list_->clearSelectionAndCurrent();
}

void ListTab::showStatus(const QString& word)
{
    lengthLine_->setCaption(word);
    lengthLine_->showLine();
}

void ListTab::showLengthOf(const QString& text)
{
    lengthLine_->setCaption(lengthCaption(characterCount(text)));
}

void ListTab::showBoxLengthUnlessHeld(const QString& text)
{
    // The hold lasts for one call: that call keeps the status word, and the next one shows the
    // length again.
    if (lists_.statusHold)
        lists_.statusHold = false;
    else
        showLengthOf(text);
    lengthLine_->showLine();
}

bool ListTab::showRowLength(int row)
{
    if (row < 0) {
        lengthLine_->hideLine();
        return false;
    }
    showLengthOf(rowText(row));
    lengthLine_->showLine();
    return true;
}

int ListTab::lengthOfRows(const QList<int>& rows) const
{
    int sum = 0;
    for (int row : rows)
        sum += characterCount(rowText(row));
    return sum;
}

bool ListTab::readCutBoxText(QString& text)
{
    if (cutting_)
        return false;
    text = box_->text();
    if (cutToCharacters(text)) {
        QScopedValueRollback cutting(cutting_, true);
        box_->setText(text);
    }
    return true;
}

bool ListTab::askDeleteAll()
{
    return lists_.prompt().ask(
               QStringLiteral(
                   "You haven't selected any Entries to delete. Do you want to delete ALL Entries?"),
               Prompt::Icon::Information, Prompt::Buttons::YesNo,
               QStringLiteral("No Entries selected")) == Prompt::Answer::Yes;
}

bool ListTab::askDropOldest(const char* listName, const QString& title)
{
    return lists_.prompt().ask(
               QStringLiteral("Sorry, but you have reached the maximum number of %1 Entries. You have to "
                              "delete some Entries or increase the maximum number of Entries before you "
                              "proceed. Would you like to delete the oldest Entry now?")
                   .arg(QLatin1String(listName)),
               Prompt::Icon::Information, Prompt::Buttons::YesNo, title) == Prompt::Answer::Yes;
}

void ListTab::minimiseIfWanted()
{
    if (lists_.settings().minimiseOnClipChange())
        lists_.windows().setMinimizedState();
}

} // namespace lumarick
