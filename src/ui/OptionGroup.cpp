/*
 * Builds one radio button per caption and maps the checked one to its position in the list. The
 * buttons exclude each other because they share this box as parent.
 */
#include "ui/OptionGroup.h"

#include <QRadioButton>
#include <QVBoxLayout>

namespace tavrin {

OptionGroup::OptionGroup(const QString &title, const QStringList &items, const QStringList &objectNames, int selected,
                         QWidget *parent)
    : QGroupBox(title, parent)
{
    auto *lay = new QVBoxLayout(this);
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        // value() gives an empty name when there are fewer names than items.
        b->setObjectName(objectNames.value(i));
        lay->addWidget(b);
        buttons_.push_back(b);
    }
    setIndex(selected);
}

int OptionGroup::index() const
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked())
            return int(i);
    return -1;
}

void OptionGroup::setIndex(int i)
{
    // An index out of range, such as -1, leaves the present choice alone.
    if (i >= 0 && size_t(i) < buttons_.size())
        buttons_[size_t(i)]->setChecked(true);
}

} // namespace tavrin
