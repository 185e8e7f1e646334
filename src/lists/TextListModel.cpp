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

namespace {

// Characters that reorder the text around them without showing themselves: in a row they could
// make a copied "invoice-\u202Efdp.exe" read as a harmless name.
bool isDirectionControl(char16_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

QString TextListModel::rowTextOf(const QString& text)
{
    QString cut = text.left(kRowTextLength);
    if (!cut.isEmpty() && cut.back().isHighSurrogate())
        cut.chop(1);
    QString row;
    row.reserve(cut.size());
    for (const QChar c : cut) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            row += QLatin1Char(' ');
        else if (isDirectionControl(c.unicode()))
            row += QStringLiteral("<U+%1>").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        else
            row += c;
    }
    return row;
}

} // namespace lumarick
