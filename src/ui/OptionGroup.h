#pragma once
// A group of mutually exclusive options in a captioned box: the choices of the report
// screens ("Todos" / "Positivo" / "Negativo", "Codigo" / "Alfabetica", ...).
#include <QGroupBox>
#include <QStringList>

#include <vector>

class QRadioButton;

namespace tavrin {

class OptionGroup : public QGroupBox {
    Q_OBJECT
public:
    // `items` are the options' captions, `objectNames` their buttons' names (same order);
    // option `selected` is chosen.
    OptionGroup(const QString &title, const QStringList &items, const QStringList &objectNames, int selected,
                QWidget *parent = nullptr);
    int index() const; // the chosen option
    void setIndex(int i);
    QRadioButton *button(int i) const { return buttons_.at(size_t(i)); }

private:
    std::vector<QRadioButton *> buttons_;
};

} // namespace tavrin
