#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace lumarick {

// A list whose rows are texts: each row shows one line of its text, and a row dragged out offers
// its whole text.
class TextListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // The whole text of a row; "" outside the rows.
    virtual QString wholeText(int row) const = 0;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

    // How a row shows its text: one line, line breaks and control characters as blanks, the
    // characters that turn the writing direction as visible marks ("<U+202E>"), and no more than a
    // window can show (the full text stays in the list).
    static QString rowTextOf(const QString& text);

protected:
    // More than the widest list can show; the view elides the rest.
    static constexpr int kRowTextLength = 300;
};

} // namespace lumarick
