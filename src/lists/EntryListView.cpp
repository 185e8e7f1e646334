#include "lists/EntryListView.h"

#include "widgets/UserFocus.h"

#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace lumarick {

void acceptTextDrag(QDragMoveEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

EntryListView::EntryListView(QWidget* parent) : QListView(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setTextElideMode(Qt::ElideRight);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    setDropIndicatorShown(false);
    UserFocus::watchInput();
}

void EntryListView::setModel(QAbstractItemModel* model)
{
    // A removed current row leaves the list with no current row, rather than the focus mark moving
    // on to a neighbour that the user never chose. These connections come before the selection
    // model's own, so the current row is seen before it moves.
    if (model) {
        // The test must run before the removal, while the row numbers still match. With current
        // row 2, removing rows 1 to 3 sets the flag; removing row 0 does not, and the mark moves
        // up to row 1 with its entry.
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int first, int last) {
                    const int current = currentRow();
                    currentRemoved_ = current >= first && current <= last;
                });
        connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            // NoUpdate takes away the current row alone; the remaining selected rows stay
            // selected.
            if (currentRemoved_ && selectionModel())
                selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            currentRemoved_ = false;
        });
    }
    QListView::setModel(model);
}

void EntryListView::keyPressEvent(QKeyEvent* event)
{
    // Without a current row the key goes on to the base class, so rowChosen always has a row
    // behind it when emitted.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
        Q_EMIT rowChosen();
        return;
    }
    QListView::keyPressEvent(event);
}

int EntryListView::currentRow() const
{
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    return current.isValid() ? current.row() : -1;
}

QList<int> EntryListView::selectedRows() const
{
    QList<int> rows;
    if (!model() || !selectionModel())
        return rows;
    // Walking the model gives ascending rows whatever order they were selected in. The numbers
    // hold only until a row is inserted or removed, so a caller that deletes them one by one
    // should go from the last to the first.
    for (int row = 0; row < model()->rowCount(); ++row) {
        if (selectionModel()->isRowSelected(row, QModelIndex()))
            rows << row;
    }
    return rows;
}

bool EntryListView::isRowSelected(int row) const
{
    return selectionModel() && selectionModel()->isRowSelected(row, QModelIndex());
}

void EntryListView::clearSelectionAndCurrent()
{
    if (selectionModel())
        selectionModel()->clear();
}

void EntryListView::selectOnly(int row)
{
    if (!model() || !selectionModel() || row < 0 || row >= model()->rowCount())
        return;
    selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

void EntryListView::focusInEvent(QFocusEvent* event)
{
    // The item view makes its first row current when the focus arrives by any other way than a
    // press, yet the current row is what Update replaces and what Add to Pad takes: a list that had
    // none keeps none until the user chooses one (a press, an arrow key).
    const bool hadCurrentRow = currentRow() >= 0;
    QListView::focusInEvent(event);
    if (!hadCurrentRow && currentRow() >= 0)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    if (UserFocus::isUsersAct(event))
        Q_EMIT focusGained();
}

void EntryListView::focusOutEvent(QFocusEvent* event)
{
    QListView::focusOutEvent(event);
    if (UserFocus::isUsersAct(event))
        Q_EMIT focusLost();
}

void EntryListView::mousePressEvent(QMouseEvent* event)
{
    // Kept as a persistent index, so it still names the same entry if rows are inserted above it
    // before the drag begins. A press below the last row, or a removed entry, leaves it invalid,
    // and dragData then uses the current row.
    pressed_ = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
}

QMimeData* EntryListView::dragData() const
{
    const QModelIndex row = pressed_.isValid() ? QModelIndex(pressed_) : currentIndex();
    if (!row.isValid() || !model())
        return nullptr;
    // The caller owns the returned object; startDrag passes it on to the QDrag.
    return model()->mimeData({row});
}

void EntryListView::startDrag(Qt::DropActions supportedActions)
{
    QMimeData* data = dragData();
    if (!data)
        return;
    // The rows stay as they are, whatever the target does with the text.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The result of exec is not used: the base class would remove the dragged rows after a move.
    drag->exec(supportedActions | Qt::CopyAction, Qt::CopyAction);
}

void EntryListView::dragEnterEvent(QDragEnterEvent* event)
{
    acceptTextDrag(event);
}

void EntryListView::dragMoveEvent(QDragMoveEvent* event)
{
    acceptTextDrag(event);
}

void EntryListView::dropEvent(QDropEvent* event)
{
    // The rows change only through the tab's own handling of the dropped text.
    event->setDropAction(Qt::CopyAction);
    // Plain accept() keeps the copy action just set; acceptProposedAction() would restore the
    // proposed one, and after a move the source might delete its text.
    event->accept();
    Q_EMIT textDropped(event->mimeData()->text());
}

} // namespace lumarick
