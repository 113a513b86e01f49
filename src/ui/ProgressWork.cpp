/*
 * Runs blocking work on a second thread while a nested event loop in the caller's thread keeps a
 * modal progress window alive. Both entry points go through runInWindow and differ in how a report
 * becomes a bar value; the reports are queued to the window's thread, not applied from the worker.
 * Cancelling only calls the caller's function: the window stays until the work itself returns or
 * throws, and an exception is carried back to be thrown again in the caller's thread.
 */
#include "ui/ProgressWork.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <exception>
#include <memory>

namespace tavrin {

namespace {

// Stays up until the work has stopped: Esc and closing it ask to cancel (when the work can be
// cancelled), never hide it.
class ProgressWindow : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;
    std::function<void()> askToCancel;

protected:
    // The base class is not called: its reject would hide the dialog while the work still runs.
    void reject() override
    {
        if (askToCancel)
            askToCancel();
    }
    void closeEvent(QCloseEvent *e) override
    {
        e->ignore();
        if (askToCancel)
            askToCancel();
    }
};

// The window, the work's thread and the loop that keeps the window drawn meanwhile.
void runInWindow(QWidget *parent, const QString &title, const QString &line, int maximum,
                 const std::function<void(QProgressDialog &window)> &work, const std::function<void()> &cancel)
{
    ProgressWindow window(line.isEmpty() ? title : line, QString(), 0, maximum, parent);
    window.setObjectName(QStringLiteral("progresso"));
    window.setWindowTitle(title);
    QPushButton *button = nullptr;
    if (cancel) {
        button = new QPushButton(QStringLiteral("Cancelar"), &window);
        button->setObjectName(QStringLiteral("BtnCancelar"));
        window.setCancelButton(button);
        // The button asks the work to stop; the window waits for it (its own reaction would
        // hide it at once).
        QObject::disconnect(button, &QPushButton::clicked, &window, nullptr);
        window.askToCancel = [&window, button, &cancel] {
            // The disabled button doubles as the "already asked" mark, so Esc or closing the
            // window after the first press does not call cancel twice.
            if (!button->isEnabled())
                return;
            button->setEnabled(false);
            window.setLabelText(QStringLiteral("Cancelando..."));
            cancel();
        };
        QObject::connect(button, &QPushButton::clicked, &window, [&window] { window.askToCancel(); });
    } else {
        window.setCancelButton(nullptr);
    }
    window.setWindowModality(Qt::ApplicationModal);
    window.setMinimumDuration(0);
    // Without these two, a bar that reaches its maximum would reset and hide the window before the
    // work has ended.
    window.setAutoClose(false);
    window.setAutoReset(false);
    window.setMinimumWidth(420);
    window.setValue(0);
    window.show();

    std::exception_ptr failure;
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(window);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    // The loop belongs to this thread, so the quit arrives as a queued event: work that ends
    // before exec() starts still ends the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    // Once the thread has been waited for, nothing else writes `failure`, so it is read below
    // without a lock.
    thread->wait();
    window.askToCancel = nullptr;
    if (failure)
        std::rethrow_exception(failure);
    window.setValue(window.maximum());
}

// Runs `change` on the window in its own thread; dropped if the window is gone.
void onWindow(QProgressDialog &window, std::function<void()> change)
{
    QMetaObject::invokeMethod(&window, std::move(change), Qt::QueuedConnection);
}

} // namespace

void runWithProgress(QWidget *parent, const QString &title, int steps,
                     const std::function<void(const ProgressStep &step)> &work, const std::function<void()> &cancel)
{
    // At least one step, because a maximum of 0 turns the bar into a busy indicator.
    runInWindow(
        parent, title, QString(), std::max(1, steps),
        [&](QProgressDialog &window) {
            work([&window](const QString &line) {
                onWindow(window, [&window, line] {
                    window.setLabelText(line);
                    window.setValue(std::min(window.maximum(), window.value() + 1));
                });
            });
        },
        cancel);
}

void runWithShare(QWidget *parent, const QString &title, const QString &line,
                  const std::function<void(const ProgressShare &share)> &work, const std::function<void()> &cancel)
{
    constexpr int kWhole = 100;
    runInWindow(
        parent, title, line, kWhole,
        [&](QProgressDialog &window) {
            work([&window](int done, int total) {
                if (total <= 0)
                    return;
                // Multiplied in 64 bits, since 100 times a count above some 21 million overflows
                // an int. 3 of 8 gives 300 / 8 = 37; a count beyond the total stays at 100.
                const int value = static_cast<int>(qint64(kWhole) * std::clamp(done, 0, total) / total);
                onWindow(window, [&window, value] { window.setValue(value); });
            });
        },
        cancel);
}

} // namespace tavrin
