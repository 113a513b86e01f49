#pragma once
#include <QApplication>

#include <functional>

namespace tavrin {

class UserPrompt;

// Runs one step of a command; an error it does not catch itself (a database failure, a
// conversion) is shown with its text and the step stops. Returns false when it failed.
bool guarded(UserPrompt &prompt, const std::function<void()> &step);

// The application object: anything thrown out of an event handler reaches the general
// error handler instead of ending the program.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    UserPrompt *prompt = nullptr;
};

} // namespace tavrin
