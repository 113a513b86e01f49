#pragma once
#include <QObject>
#include <QStringList>

#include <functional>

class QEvent;

namespace tavrin {

struct AppContext;

// The application-wide keys: F1 opens the help topics, F2 starts the calculator, F3 opens
// the desk calendar (help and calendar one at a time). Keys are never swallowed. One key press reaches an application
// filter once per receiver it travels through (the window, the focus widget, its parents), so the action is queued once
// per press and run from the event loop.
class HotKeys : public QObject {
    Q_OBJECT
public:
    explicit HotKeys(AppContext &ctx, QObject *parent = nullptr);
    ~HotKeys() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Starts a program detached, never through a shell. Tests replace it.
    std::function<bool(const QString &program, const QStringList &args)> launcher;
    bool calendarOpen() const { return calendarOpen_; }
    bool helpOpen() const { return helpOpen_; }

    // Says so when the calculator cannot be started.
    void startCalculator();
    void openCalendar();
    void openHelp();

private:
    AppContext &ctx_;
    const QEvent *pending_ = nullptr;
    bool calendarOpen_ = false;
    bool helpOpen_ = false;
};

} // namespace tavrin
