#pragma once

#include "lists/TextListModel.h"

#include <QList>

namespace lumarick {

// The ToDo-List: tasks with a completed mark, shown as check boxes. It has no slot table; its
// texts and marks are its rows.
class TodoList : public TextListModel {
    Q_OBJECT
public:
    explicit TodoList(QObject* parent = nullptr);

    int rows() const { return static_cast<int>(tasks_.size()); }
    QString text(int row) const;
    bool isChecked(int row) const;
    void setChecked(int row, bool checked);
    void setText(int row, const QString& text);

    // Inserts a task (unmarked unless said otherwise) as row `row`; appended when row is the count.
    void insertTask(int row, const QString& text, bool checked = false);
    void appendTask(const QString& text, bool checked = false) { insertTask(rows(), text, checked); }
    void removeTask(int row);
    void removeAll();
    // The last row whose text equals `text` exactly, or -1.
    int findLast(const QString& text) const;
    // Removes every task marked completed, keeping the order of the others; the number removed.
    int removeCompleted();

    QString wholeText(int row) const override { return text(row); }

    // QAbstractListModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    struct Task {
        QString text;
        bool checked = false;
    };
    QList<Task> tasks_;
};

} // namespace lumarick
