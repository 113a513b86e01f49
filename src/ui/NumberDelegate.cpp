/*
 * Formats a cell's number from the model's raw value. Painting goes through initStyleOption, which
 * takes its string from text(), so a caller of text() gets what the grid draws.
 */
#include "ui/NumberDelegate.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"

namespace tavrin {

NumberDelegate::NumberDelegate(QString pattern, QObject *parent)
    : QStyledItemDelegate(parent), pattern_(std::move(pattern))
{
}

QString NumberDelegate::displayText(const QVariant &value, const QLocale &locale) const
{
    if (value.isNull())
        return QString();
    std::optional<double> n;
    if (value.typeId() == QMetaType::QString) {
        n = parseNumber(value.toString()); // text in the regional form
    } else {
        bool ok = false;
        const double d = value.toDouble(&ok);
        if (ok)
            n = d;
    }
    // Text that does not parse as a number is shown by the base class as it stands.
    if (!n)
        return QStyledItemDelegate::displayText(value, locale);
    return pattern_.isEmpty() ? formatGeneral(*n) : formatNumber(pattern_, *n);
}

QString NumberDelegate::text(const QModelIndex &index) const
{
    const QVariant raw = index.data(Qt::EditRole);
    // A null but valid raw value does not fall back to the display text; it gives an empty cell.
    return displayText(raw.isValid() ? raw : index.data(Qt::DisplayRole), QLocale());
}

void NumberDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // The base call must come first: it fills in the text and alignment replaced below.
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = text(index);
    option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

} // namespace tavrin
