#pragma once

class QWidget;

namespace tavrin {

struct AppContext;

// "Cópia de segurança" of the menu: the backup tavrin-admin makes, of the database this
// computer uses, into the installation's backups folder, with a progress bar; at the end it
// says where the checked copy went. A local file is let go by the program for the copy
// (gbak is another program) and opened again afterwards.
void runBackupNow(AppContext &ctx, QWidget *parent);

} // namespace tavrin
