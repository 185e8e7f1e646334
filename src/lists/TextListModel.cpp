/*
 * Gives text rows their drag behaviour and their one-line display form; subclasses supply the
 * whole text, which a drag carries uncut.
 */
#include "lists/TextListModel.h"

#include <QMimeData>

namespace lumarick {

Qt::ItemFlags TextListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList TextListModel::mimeTypes() const
{
    return {QStringLiteral("text/plain")};
}

QMimeData* TextListModel::mimeData(const QModelIndexList& indexes) const
{
    // Of several dragged rows, the one that was pressed.
    if (indexes.isEmpty() || !indexes.first().isValid())
        return nullptr;
    auto* data = new QMimeData;
    data->setText(wholeText(indexes.first().row()));
    return data;
}

QString TextListModel::RowText(const QString& text)
{
    QString row = text.left(kRowTextLength);
    // The cut counts UTF-16 units and may split a surrogate pair: if unit 300 is the first half of
    // one, it is dropped and 299 units remain.
    if (!row.isEmpty() && row.back().isHighSurrogate())
        row.chop(1);
    for (QChar& c : row) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return row;
}

} // namespace lumarick
