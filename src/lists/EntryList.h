#pragma once

#include "lists/TextListModel.h"

#include <QByteArrayList>

namespace lumarick {

// The Clip-List or the Pad-List: row i shows the text of slot i, and slots from the row count up
// to 100 are empty. Rows are inserted and removed through the model, so a view's selection model
// keeps every row's selected mark as the rows move.
class EntryList : public TextListModel {
    Q_OBJECT
public:
    static constexpr int kSlots = 101;

    explicit EntryList(QObject* parent = nullptr);

    int rows() const { return static_cast<int>(texts_.size()); }
    // The full text of slot i; "" for a free slot or a number outside 0 … 100.
    QString slot(int i) const;
    // Replaces the text of a used slot (the save's cut); a free slot stays free.
    void setSlot(int i, const QString& text);

    // Inserts the text as that row (0 = top); the rows below move down.
    void addEntry(const QString& text, int row);
    // Removes the row; the rows below move up and the last used slot becomes free.
    void deleteEntry(int row);
    // Empties slot i; rows and store are untouched.
    void clearSlot(int i);
    // Row 0 replaced by a new, unselected row with the text (inserted when there is none).
    void replaceTop(const QString& text);
    // Removes every row and empties every slot.
    void removeAll();
    // The last row from `first` on whose slot equals the text exactly; -1 when none.
    int findLast(const QString& text, int first = 0) const;

    QString wholeText(int row) const override { return slot(row); }

    // QAbstractListModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    // UTF-8: the lists live in memory all day, and most copied text takes half the room this way.
    QByteArrayList texts_;
};

} // namespace lumarick
