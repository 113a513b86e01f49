#pragma once
// Shows the numbers of a grid column as the program writes numbers: with a pattern such as
// "0.00", or in their general form, with the regional decimal separator, right-aligned.
// The number is the model's raw value (its EditRole: a TableDataset or RowsModel hands the
// stored double there), so a display text already in the Brazilian form is never re-read.
//
//     grid->setItemDelegateForColumn(2, new NumberDelegate(QStringLiteral("0.00"), grid));
#include <QStyledItemDelegate>

namespace tavrin {

class NumberDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit NumberDelegate(QString pattern = QString(), QObject *parent = nullptr);
    QString displayText(const QVariant &value, const QLocale &locale) const override;
    // What the cell shows.
    QString text(const QModelIndex &index) const;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QString pattern_;
};

} // namespace tavrin
