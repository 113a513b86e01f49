#include "shell/screens/HotKeys.h"

#include "data/Settings.h"
#include "shell/screens/TFormCalender.h"
#include "ui/AppContext.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QTimer>

namespace tavrin {

HotKeys::HotKeys(AppContext &ctx, QObject *parent) : QObject(parent), ctx_(ctx)
{
    launcher = [](const QString &program, const QStringList &args) { return QProcess::startDetached(program, args); };
    qApp->installEventFilter(this);
}

HotKeys::~HotKeys()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool HotKeys::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_F2 && key != Qt::Key_F3)
        return false;
    if (event == pending_)
        return false; // the same press on its way through another receiver
    pending_ = event;
    QTimer::singleShot(0, this, [this, key] {
        pending_ = nullptr;
        if (key == Qt::Key_F2)
            startCalculator();
        else
            openCalendar();
    });
    return false;
}

void HotKeys::startCalculator()
{
    const QStringList parts = QProcess::splitCommand(ctx_.settings.calculatorCommand());
    if (parts.isEmpty())
        return;
    launcher(parts.first(), parts.mid(1));
}

void HotKeys::openCalendar()
{
    if (calendarOpen_)
        return;
    calendarOpen_ = true;
    struct Clear {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{calendarOpen_};
    TFormCalender calendar(ctx_, QApplication::activeWindow());
    ctx_.opener.open(calendar);
}

} // namespace tavrin
