#pragma once
#include <QString>

#include <functional>

class QWidget;

namespace tavrin {

// Long work that blocks (an external program, a database copy) run on a thread of its own
// while a progress window, "progresso", keeps the screen drawn: a bar of `steps` steps and
// the last line the work reported. The work may call `step` from its thread as it goes; each
// call advances the bar by one and shows the line. Returns when the work ends; what the work
// threw is thrown here, in the caller's thread. The work must not touch widgets.
using ProgressStep = std::function<void(const QString &line)>;
void runWithProgress(QWidget *parent, const QString &title, int steps,
                     const std::function<void(const ProgressStep &step)> &work);

} // namespace tavrin
