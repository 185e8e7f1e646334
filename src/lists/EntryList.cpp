#include "lists/EntryList.h"

#include <algorithm>

namespace lumarick {

EntryList::EntryList(QObject* parent) : TextListModel(parent) {}

QString EntryList::slot(int i) const
{
    return i >= 0 && i < rows() ? QString::fromUtf8(texts_.at(i)) : QString();
}

void EntryList::setSlot(int i, const QString& text)
{
    if (i < 0 || i >= rows())
        return;
    texts_[i] = text.toUtf8();
    const QModelIndex changed = index(i);
    Q_EMIT dataChanged(changed, changed);
}

void EntryList::addEntry(const QString& text, int row)
{
    if (row < 0 || row > rows() || rows() >= kSlots)
        return;
    beginInsertRows(QModelIndex(), row, row);
    texts_.insert(row, text.toUtf8());
    endInsertRows();
}

void EntryList::deleteEntry(int row)
{
    if (row < 0 || row >= rows())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    texts_.removeAt(row);
    endRemoveRows();
}

void EntryList::clearSlot(int i)
{
    setSlot(i, QString());
}

void EntryList::replaceTop(const QString& text)
{
    // Removing and inserting (rather than changing the row) drops the old row's selected mark.
    deleteEntry(0);
    addEntry(text, 0);
}

void EntryList::removeAll()
{
    if (texts_.isEmpty())
        return;
    beginResetModel();
    texts_.clear();
    endResetModel();
}

int EntryList::findLast(const QString& text, int first) const
{
    const QByteArray wanted = text.toUtf8();
    // Searching for "a" from first = 1 in the rows a, b, a gives 2; in the rows a, b it gives -1,
    // because row 0 is not looked at.
    for (int i = rows() - 1; i >= first && i >= 0; --i) {
        if (texts_.at(i) == wanted)
            return i;
    }
    return -1;
}

int EntryList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows();
}

QVariant EntryList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows())
        return {};
    if (role == Qt::DisplayRole) {
        // No more than a row shows: at most four bytes a character.
        const QByteArray& text = texts_.at(index.row());
        return rowTextOf(
            QString::fromUtf8(text.constData(), std::min<qsizetype>(text.size(), 4 * kRowTextLength)));
    }
    return {};
}

} // namespace lumarick
