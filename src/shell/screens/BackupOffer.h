#pragma once

class QWidget;

namespace tavrin {

struct AppContext;

// At the end of a session: when the scheduled backup is due, asks "Fazer a cópia de
// segurança agora?" (Sim preselected) and, on Sim, closes the program's connection (the
// embedded engine keeps a local file for one program, and the copy is made by another),
// makes and verifies the copy with a progress window, and only then deletes the copies beyond
// the newest `Backup/Manter`. A failure is shown and deletes nothing. The offer is made once
// a day, whatever the answer. True when a copy was made.
bool offerScheduledBackup(AppContext &ctx, QWidget *parent);

} // namespace tavrin
