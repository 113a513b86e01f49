/*
 * Shows exceptions to the operator as messages. guarded() catches them around one step of a
 * command, while Application::notify() catches what escapes from an event handler.
 */
#include "ui/ErrorHandler.h"

#include "data/Errors.h"
#include "ui/TextFilter.h"
#include "ui/UserPrompt.h"

namespace tavrin {

namespace {
void show(UserPrompt *prompt, const QString &text)
{
    // Application::prompt starts null, so an error raised before it is set goes to the log.
    if (prompt)
        prompt->message(text, QString());
    else
        qWarning("%s", qPrintable(text));
}
} // namespace

bool guarded(UserPrompt &prompt, const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const Error &e) {
        show(&prompt, e.text());
    } catch (const std::exception &e) {
        show(&prompt, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    installCharacterSetFilter(this);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        // Qt does not support exceptions passing through its event loop, so they have to stop
        // here.
        return QApplication::notify(receiver, event);
    } catch (const Error &e) {
        show(prompt, e.text());
    } catch (const std::exception &e) {
        show(prompt, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace tavrin
