// Giving a master user locked out of the program a new password, for whoever runs the
// installation (the program itself needs a master user to change any password).
#include "AdminCommand.h"

#include "data/Database.h"
#include "data/Passwords.h"
#include "shell/Users.h"

using namespace tavrin;
using namespace tavrin::admin;

namespace {

int resetPasswordCommand(CommandContext &ctx)
{
    const QString user = option(ctx.args, QStringLiteral("--user"));
    if (user.trimmed().isEmpty()) {
        err() << "Informe o usuário: reset-password --user NOME\n";
        return 2;
    }
    // Generated, never taken from the command line, where other users' `ps` would see it.
    const QString password = randomPassword();
    Database db;
    openDatabase(ctx, db);
    if (!resetMasterPassword(db, user, password)) {
        err() << "Nenhum usuário MASTER se chama " << user.trimmed().toUpper()
              << "; a senha de outros usuários é trocada por um MASTER em \"Manutenção de Senha\".\n";
        return 1;
    }
    out() << "Senha do usuário " << user.trimmed().toUpper() << " trocada; nova senha: " << normalisePassword(password)
          << "\n";
    return 0;
}

} // namespace

TAVRIN_ADMIN_COMMAND("reset-password", "reset-password --user NOME [--database ARQUIVO]", resetPasswordCommand)
