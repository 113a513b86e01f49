#pragma once
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace tavrin {

struct AppContext;

// Every screen class registers a factory under its own name, so that
// `tavrin --screenshot CLASS FILE.png` can render any of them.
using ScreenFactory = std::function<QWidget *(AppContext &, QWidget *parent)>;
bool registerScreen(const QString &className, ScreenFactory factory);
QWidget *createScreen(const QString &className, AppContext &ctx, QWidget *parent = nullptr);
QStringList registeredScreens();
// Opens a child screen the one way screens open each other: created by its class name and
// shown modally through the context's opener (which a test replaces), then freed. Returns
// the screen's result, or -1 when no screen of that name is registered.
int openScreen(AppContext &ctx, const QString &className, QWidget *parent);

} // namespace tavrin

#define TAVRIN_REGISTER_SCREEN(Class)                                                                                  \
    namespace {                                                                                                        \
    const bool registered_##Class =                                                                                    \
        ::tavrin::registerScreen(QStringLiteral(#Class), [](::tavrin::AppContext &ctx, QWidget *parent) -> QWidget * { \
            using namespace ::tavrin;                                                                                  \
            return new Class(ctx, parent);                                                                             \
        });                                                                                                            \
    }
