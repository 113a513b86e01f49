#pragma once
// A screen made and shown as a command shows it, for the tests that type into it.
#include "ui/AppContext.h"

#include <QTest>
#include <QWidget>

#include <memory>

namespace tavrin::test {

template <typename Screen> std::unique_ptr<Screen> showScreen(AppContext &ctx)
{
    auto s = std::make_unique<Screen>(ctx);
    s->show();
    if (!QTest::qWaitForWindowExposed(s.get()))
        qFatal("screen not shown");
    return s;
}

} // namespace tavrin::test
