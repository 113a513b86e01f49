#include "shell/screens/Startup.h"

#include "shell/Session.h"
#include "ui/AppContext.h"

#include <QApplication>
#include <QMainWindow>

namespace tavrin {

int runProgram(AppContext &, Session &session)
{
    if (session.open() == Session::Result::Aborted)
        return 0;
    QMainWindow w;
    w.setWindowTitle(QStringLiteral(":: Controle de Estoque 12 Brenvik ::"));
    w.showMaximized();
    return QApplication::exec();
}

} // namespace tavrin
