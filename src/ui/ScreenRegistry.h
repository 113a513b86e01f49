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

} // namespace tavrin

#define TAVRIN_REGISTER_SCREEN(Class)                                                                                  \
    namespace {                                                                                                        \
    const bool registered_##Class =                                                                                    \
        ::tavrin::registerScreen(QStringLiteral(#Class), [](::tavrin::AppContext &ctx, QWidget *parent) -> QWidget * { \
            using namespace ::tavrin;                                                                                  \
            return new Class(ctx, parent);                                                                             \
        });                                                                                                            \
    }
