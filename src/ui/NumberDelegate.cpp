#include "ui/NumberDelegate.h"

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
    bool ok = false;
    const double n = value.toDouble(&ok);
    if (!ok)
        return QStyledItemDelegate::displayText(value, locale);
    return pattern_.isEmpty() ? formatGeneral(n) : formatNumber(pattern_, n);
}

void NumberDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
}

} // namespace tavrin
