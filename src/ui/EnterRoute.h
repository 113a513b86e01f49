#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace tavrin {

// Enter in one of `fields` moves the focus to the field `next` names for it, for screens
// whose Enter path depends on what was typed (an entry walks other fields than an exit).
// A null answer leaves the focus where it is. The key is consumed; line edits get their
// text selected, as with EnterChain.
class EnterRoute : public QObject {
    Q_OBJECT
public:
    EnterRoute(QObject *parent, const QList<QWidget *> &fields, std::function<QWidget *(QWidget *from)> next);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> fields_;
    std::function<QWidget *(QWidget *)> next_;
};

} // namespace tavrin
