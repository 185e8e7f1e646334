#include "lists/TodoList.h"

namespace lumarick {

TodoList::TodoList(QObject* parent) : TextListModel(parent) {}

QString TodoList::text(int row) const
{
    return row >= 0 && row < rows() ? tasks_.at(row).text : QString();
}

bool TodoList::isChecked(int row) const
{
    return row >= 0 && row < rows() && tasks_.at(row).checked;
}

void TodoList::setChecked(int row, bool checked)
{
    // An unchanged mark emits nothing, so listeners hear of real changes only.
    if (row < 0 || row >= rows() || tasks_.at(row).checked == checked)
        return;
    tasks_[row].checked = checked;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {Qt::CheckStateRole});
}

void TodoList::setText(int row, const QString& text)
{
    if (row < 0 || row >= rows())
        return;
    tasks_[row].text = text;
    const QModelIndex changed = index(row);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

void TodoList::insertTask(int row, const QString& text, bool checked)
{
    // A row equal to rows() is allowed and appends the task.
    if (row < 0 || row > rows())
        return;
    beginInsertRows(QModelIndex(), row, row);
    tasks_.insert(row, Task{text, checked});
    endInsertRows();
}

void TodoList::removeTask(int row)
{
    if (row < 0 || row >= rows())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    tasks_.removeAt(row);
    endRemoveRows();
}

void TodoList::removeAll()
{
    if (tasks_.isEmpty())
        return;
    beginResetModel();
    tasks_.clear();
    endResetModel();
}

int TodoList::findLast(const QString& text) const
{
    for (int row = rows() - 1; row >= 0; --row) {
        if (tasks_.at(row).text == text)
            return row;
    }
    return -1;
}

int TodoList::removeCompleted()
{
    // Row by row from the bottom, so the view keeps its place and the selection of the others.
    int removed = 0;
    // Going upwards also keeps the rows still to be visited in place: with 1 and 2 checked,
    // removing 2 leaves 1 where it was.
    for (int row = rows() - 1; row >= 0; --row) {
        if (tasks_.at(row).checked) {
            removeTask(row);
            ++removed;
        }
    }
    return removed;
}

int TodoList::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, being a task, has no children.
    return parent.isValid() ? 0 : rows();
}

QVariant TodoList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows())
        return {};
    const Task& task = tasks_.at(index.row());
    if (role == Qt::DisplayRole)
        return rowTextOf(task.text);
    if (role == Qt::CheckStateRole)
        return task.checked ? Qt::Checked : Qt::Unchecked;
    return {};
}

bool TodoList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= rows() || role != Qt::CheckStateRole)
        return false;
    // Any value other than Checked, a partial check included, clears the mark. The result is true
    // even if nothing changed, since the value was accepted.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags TodoList::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return TextListModel::flags(index) | Qt::ItemIsUserCheckable;
}

} // namespace lumarick
