#include "ui/ProgressWork.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>

#include <exception>
#include <memory>

namespace tavrin {

void runWithProgress(QWidget *parent, const QString &title, int steps,
                     const std::function<void(const ProgressStep &step)> &work)
{
    QProgressDialog window(title, QString(), 0, std::max(1, steps), parent);
    window.setObjectName(QStringLiteral("progresso"));
    window.setWindowTitle(title);
    window.setCancelButton(nullptr);
    window.setWindowModality(Qt::ApplicationModal);
    window.setMinimumDuration(0);
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setMinimumWidth(420);
    window.setValue(0);
    window.show();

    std::exception_ptr failure;
    QEventLoop loop;
    const ProgressStep step = [&window](const QString &line) {
        // Queued to the window's thread; dropped if the window is gone.
        QMetaObject::invokeMethod(
            &window,
            [&window, line] {
                window.setLabelText(line);
                window.setValue(std::min(window.maximum(), window.value() + 1));
            },
            Qt::QueuedConnection);
    };
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(step);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    if (failure)
        std::rethrow_exception(failure);
    window.setValue(window.maximum());
}

} // namespace tavrin
