/*
 * Builds a scrollable grid with a label and a combo per item, rebuilt whole by setItems(). The
 * combos are kept in item order, so choice() answers with the index picked for that item.
 */
#include "ui/ChoiceList.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace tavrin {

ChoiceList::ChoiceList(QString comboPrefix, QWidget *parent)
    : QScrollArea(parent), prefix_(std::move(comboPrefix)), inner_(new QWidget(this)), grid_(new QGridLayout(inner_))
{
    setWidget(inner_);
    setWidgetResizable(true);
    grid_->setColumnStretch(1, 1);
}

void ChoiceList::setItems(const QStringList &items, const QStringList &choices, const QList<int> &selected)
{
    // The children include the grid layout too, which must survive the rebuild, hence the widget
    // test.
    for (QObject *child : inner_->children())
        if (child->isWidgetType())
            child->deleteLater();
    combos_.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto *label =
            new QLabel(items.at(i).isEmpty() ? QStringLiteral("(coluna %1)").arg(i + 1) : items.at(i), inner_);
        auto *combo = new QComboBox(inner_);
        combo->setObjectName(prefix_ + QString::number(i + 1));
        combo->addItems(choices);
        // An item beyond the end of `selected` starts at choice 0.
        combo->setCurrentIndex(i < selected.size() ? selected.at(i) : 0);
        label->setBuddy(combo);
        grid_->addWidget(label, i, 0);
        grid_->addWidget(combo, i, 1);
        // Connected after the index is set, so filling the list does not emit changed().
        connect(combo, &QComboBox::currentIndexChanged, this, &ChoiceList::changed);
        combos_ << combo;
    }
}

int ChoiceList::choice(int item) const
{
    return combos_.at(item)->currentIndex();
}

} // namespace tavrin
