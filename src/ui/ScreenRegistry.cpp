/*
 * Keeps a map from class name to screen factory, and creates or opens screens through it by name.
 */
#include "ui/ScreenRegistry.h"

#include "ui/AppContext.h"

#include <QDialog>
#include <QMap>

#include <memory>

namespace tavrin {

namespace {
// Built on first use, so registrations made during static initialization find the map ready,
// whatever order the source files initialize in.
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

int openScreen(AppContext &ctx, const QString &className, QWidget *parent)
{
    std::unique_ptr<QWidget> screen(createScreen(className, ctx, parent));
    // A registered screen that is not a QDialog also gives -1.
    auto *dialog = qobject_cast<QDialog *>(screen.get());
    return dialog ? ctx.opener.open(*dialog) : -1;
}

QStringList registeredScreens()
{
    return factories().keys();
}

} // namespace tavrin
