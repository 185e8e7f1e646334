#pragma once

#include <QListView>

class QDragMoveEvent;

namespace lumarick {

// Whether a focus change moves the focus between controls, as opposed to the whole window being
// activated or deactivated, or a pop-up menu opening or closing over the control.
bool IsControlFocusChange(Qt::FocusReason reason);
// Lets a drag over the control go on when it carries text: the tabs handle dropped text in code.
void AcceptTextDrag(QDragMoveEvent* event);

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

private:
    bool currentRemoved_ = false;
};

} // namespace lumarick
