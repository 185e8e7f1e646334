#pragma once

#include <QListView>
#include <QPersistentModelIndex>

class QDragMoveEvent;
class QMimeData;

namespace lumarick {

// Lets a drag over the control go on when it carries text: the tabs handle dropped text in code.
void acceptTextDrag(QDragMoveEvent* event);

// The Clip-List and Pad-List control: extended multiple selection, first-character search, rows
// dragged out as their texts, and drops reported to the tab instead of changing the rows.
class EntryListView : public QListView {
    Q_OBJECT
public:
    explicit EntryListView(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    // The current row (the one with the focus mark), or -1.
    int currentRow() const;
    // Rows selected, top to bottom.
    QList<int> selectedRows() const;
    bool isRowSelected(int row) const;
    // No row selected and no current row.
    void clearSelectionAndCurrent();
    // Selects only this row and makes it current.
    void selectOnly(int row);
    // What a drag out of the list offers: the text of the row the drag started on, whatever
    // other rows are selected too. Null without such a row.
    QMimeData* dragData() const;

Q_SIGNALS:
    void focusGained();
    void focusLost();
    void textDropped(const QString& text);
    // Return or Enter on a row: the keyboard's double-click.
    void rowChosen();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    bool currentRemoved_ = false;
    QPersistentModelIndex pressed_;
};

} // namespace lumarick
