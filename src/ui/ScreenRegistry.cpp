#include "ui/ScreenRegistry.h"

#include <QMap>

namespace tavrin {

namespace {
QMap<QString, ScreenFactory> &factories()
{
    static QMap<QString, ScreenFactory> map;
    return map;
}
} // namespace

bool registerScreen(const QString &className, ScreenFactory factory)
{
    factories().insert(className, std::move(factory));
    return true;
}

QWidget *createScreen(const QString &className, AppContext &ctx, QWidget *parent)
{
    const auto it = factories().constFind(className);
    return it == factories().constEnd() ? nullptr : (*it)(ctx, parent);
}

QStringList registeredScreens()
{
    return factories().keys();
}

} // namespace tavrin
