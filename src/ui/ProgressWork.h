#pragma once
#include <QString>

#include <functional>

class QWidget;

namespace tavrin {

// Long work that blocks (an external program, a database copy, a report's reading) run on a
// thread of its own while a progress window, "progresso", keeps the screen drawn. Returns when
// the work ends; what the work threw is thrown here, in the caller's thread. The work must not
// touch widgets.
//
// With `cancel`, the window has a "Cancelar" button (BtnCancelar; Esc too): the first press
// calls `cancel` here, in the caller's thread, while the work goes on in its own; the work is
// then expected to stop and throw (a database unit throws CancelledError).

// A bar of `steps` steps and the last line the work reported: each call of `step` (from the
// work's thread) advances the bar by one and shows the line.
using ProgressStep = std::function<void(const QString &line)>;
void runWithProgress(QWidget *parent, const QString &title, int steps,
                     const std::function<void(const ProgressStep &step)> &work,
                     const std::function<void()> &cancel = {});

// A bar of the share done: the work calls `share(done, total)` (from its thread) as it goes.
using ProgressShare = std::function<void(int done, int total)>;
void runWithShare(QWidget *parent, const QString &title, const QString &line,
                  const std::function<void(const ProgressShare &share)> &work,
                  const std::function<void()> &cancel = {});

} // namespace tavrin
