// What the screen tests share: the screen fixture and its openers, and finding a widget by
// its objectName.
#pragma once
#include "support/ScreenFixture.h"

#include <QWidget>

namespace tavrin::test {

template <typename T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("widget %s not found", name);
    return c;
}

} // namespace tavrin::test
