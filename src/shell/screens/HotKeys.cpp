/*
 * Watches key presses for the whole application and turns F1, F2 and F3 into queued actions.
 * eventFilter only notes the press and sets a zero timer; the action runs later from the event
 * loop, so the key still reaches its receiver first.
 */
#include "shell/screens/HotKeys.h"

#include "data/Settings.h"
#include "shell/screens/TFormCalender.h"
#include "ui/AppContext.h"
#include "ui/ErrorHandler.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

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
    // qApp is null when the application object is destroyed before this one.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool HotKeys::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_F1 && key != Qt::Key_F2 && key != Qt::Key_F3)
        return false;
    if (event == pending_)
        return false; // the same press on its way through another receiver
    // Kept only to compare addresses; the event may be gone by the time the timer fires, so it
    // must not be dereferenced.
    pending_ = event;
    // With this as context, the call is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this, key] {
        pending_ = nullptr;
        if (key == Qt::Key_F1)
            openHelp();
        else if (key == Qt::Key_F2)
            startCalculator();
        else
            openCalendar();
    });
    return false;
}

void HotKeys::startCalculator()
{
    const QString command = ctx_.settings.calculatorCommand();
    const QStringList parts = QProcess::splitCommand(command);
    // "xcalc -rpn" becomes the program "xcalc" with the argument "-rpn"; a blank command gives no
    // parts and falls through to the message.
    if (!parts.isEmpty() && launcher(parts.first(), parts.mid(1)))
        return;
    ctx_.prompt.message(
        QStringLiteral("Calculadora não encontrada: %1. Ajuste Sistema/Calculadora em Tavrin.ini.").arg(command));
}

namespace {
// Clears a one-at-a-time flag when the screen it guards closes.
struct OpenFlag {
    bool &flag;
    explicit OpenFlag(bool &f) : flag(f) { flag = true; }
    ~OpenFlag() { flag = false; }
};
} // namespace

void HotKeys::openHelp()
{
    if (helpOpen_)
        return;
    OpenFlag open(helpOpen_);
    guarded(ctx_.prompt, [&] { openScreen(ctx_, QStringLiteral("TFormAjuda"), QApplication::activeWindow()); });
}

void HotKeys::openCalendar()
{
    if (calendarOpen_)
        return;
    // Declared before the calendar, so it is destroyed after it and F3 stays ignored until the
    // screen is gone.
    OpenFlag open(calendarOpen_);
    TFormCalender calendar(ctx_, QApplication::activeWindow());
    ctx_.opener.open(calendar);
}

} // namespace tavrin
