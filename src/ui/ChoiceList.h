#pragma once
// A list of items, each with a choice beside it: the columns of an imported spreadsheet and
// the field each one fills. The combos are named `comboPrefix` + 1, 2, ... for the tests.
//
//     list_ = new ChoiceList(QStringLiteral("ComboCampo"), this);
//     list_->setItems(header, {"(ignorar)", "Código", "Nome"}, {1, 2, 0});
//     const int field = list_->choice(0);
#include <QList>
#include <QScrollArea>
#include <QStringList>

class QComboBox;
class QGridLayout;

namespace tavrin {

class ChoiceList : public QScrollArea {
    Q_OBJECT
public:
    explicit ChoiceList(QString comboPrefix, QWidget *parent = nullptr);
    // `selected` holds, per item, the index of its choice.
    void setItems(const QStringList &items, const QStringList &choices, const QList<int> &selected);
    int count() const { return int(combos_.size()); }
    int choice(int item) const;
    QComboBox *combo(int item) const { return combos_.at(item); }

signals:
    void changed();

private:
    QString prefix_;
    QWidget *inner_;
    QGridLayout *grid_;
    QList<QComboBox *> combos_;
};

} // namespace tavrin
