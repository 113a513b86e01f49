// What the screen tests share: an opener that answers child screens instead of showing
// them, and finding a widget by its objectName.
#pragma once
#include "ui/AppContext.h"

#include <QDialog>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace tavrin::test {

// Records which screens were opened and lets the test answer them; nothing is shown.
class AnsweringOpener : public ScreenOpener {
public:
    std::function<int(QDialog &)> answer;
    QStringList opened;
    int open(QDialog &screen) override
    {
        opened << screen.objectName();
        return answer ? answer(screen) : QDialog::Rejected;
    }
};

template <typename T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("widget %s not found", name);
    return c;
}

} // namespace tavrin::test
