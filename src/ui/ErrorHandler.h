#pragma once
#include <QApplication>

#include <functional>

namespace tavrin {

class UserPrompt;

// Runs one step of a command; an error it does not catch itself (a database failure, a
// conversion) is shown with its text and the step stops. Returns false when it failed.
bool guarded(UserPrompt &prompt, const std::function<void()> &step);

// A slot that runs `step` under the general error handler: every slot that can throw is
// connected through one of these, never left to Application::notify.
//     connect(b, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { store(); }));
//     connect(b, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, this, &TFormX::onNew));
inline auto guardedSlot(UserPrompt &prompt, std::function<void()> step)
{
    return [&prompt, step = std::move(step)] { guarded(prompt, step); };
}
template <class Screen> auto guardedSlot(UserPrompt &prompt, Screen *screen, void (Screen::*step)())
{
    return [&prompt, screen, step] { guarded(prompt, [screen, step] { (screen->*step)(); }); };
}

// The application object: anything thrown out of an event handler reaches the general
// error handler instead of ending the program.
class Application : public QApplication {
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
    UserPrompt *prompt = nullptr;
};

} // namespace tavrin
