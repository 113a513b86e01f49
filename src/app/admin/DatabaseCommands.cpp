// Making a database, filling it with demo or benchmark data, and protecting passwords.
#include "AdminCommand.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/DemoData.h"
#include "data/Helpers.h"
#include "data/Passwords.h"
#include "maintenance/Backup.h"
#include "maintenance/FirstStart.h"
#include "stock/CardBalance.h"
#include "stock/CardTotals.h"

#include <QElapsedTimer>

#include <limits>

using namespace tavrin;
using namespace tavrin::admin;

namespace {

// Prints the file and opens nothing, so it answers even before the database exists.
int databasePath(CommandContext &ctx)
{
    out() << ctx.dbFile << "\n";
    return 0;
}

// An empty server address means a local database, and then the hint for the other terminals is
// left out. Faults are not caught here; they go up to the caller.
int createDatabaseCommand(CommandContext &ctx)
{
    // Through the server this computer uses, unless another is named.
    const QString server = option(ctx.args, QStringLiteral("--server"), ctx.serverAddress).trimmed();
    const NewDatabase made = createInstallationDatabase(ctx.settings, ctx.dbFile, server,
                                                        option(ctx.args, QStringLiteral("--initial-password")));
    out() << "Banco de dados criado: " << made.name << "\n";
    if (!server.isEmpty())
        out() << "Em cada terminal, informe " << server
              << " em \"Setup Configura Rede (IP Servidor)\" e a mesma senha do SYSDBA em Tavrin.ini.\n";
    // The notice appears only when createInstallationDatabase reports that it generated the
    // initial password.
    if (made.generated)
        out() << initialPasswordNotice(made) << "\n";
    return 0;
}

int seedDemoCommand(CommandContext &ctx)
{
    Database db;
    openDatabase(ctx, db);
    seedDemo(db);
    out() << "Dados de demonstração gravados em " << ctx.dbName << "\n";
    return 0;
}

int buildBenchDatabaseCommand(CommandContext &ctx)
{
    // toInt() gives 0 for text that is not a number; for --years such a 0 is refused by the range
    // check below.
    const int products = option(ctx.args, QStringLiteral("--products"), QStringLiteral("20000")).toInt();
    // A history of `years` years; with --rows-per-month its card grows with its years at
    // the same density (a longer history, not busier months), written in date order as a
    // shop's card is.
    const int years = option(ctx.args, QStringLiteral("--years"), QStringLiteral("5")).toInt();
    // A year counts as 365 days, leap days ignored: 5 years start 1825 days before today. The
    // limit in the message below divides by the same 365, so the two agree.
    const QDate firstDay = QDate::currentDate().addDays(-365 * years);
    if (years < 1 || firstDay < cardStartDate()) {
        err() << "--years: de 1 a " << (cardStartDate().daysTo(QDate::currentDate()) / 365)
              << " anos (a ficha começa em " << formatDate(cardStartDate()) << ")\n";
        return 2;
    }
    const QString perMonth = option(ctx.args, QStringLiteral("--rows-per-month"));
    // --rows-per-month wins over --card-rows when both are given. 20000 a month over 5 years makes
    // 20000 * 12 * 5 = 1200000 rows. The product is 64-bit because toLongLong() comes first.
    const qint64 rows = perMonth.isEmpty()
                            ? option(ctx.args, QStringLiteral("--card-rows"), QStringLiteral("1000000")).toLongLong()
                            : perMonth.toLongLong() * 12 * years;
    // Must stay ahead of the int(rows) conversion below, which would change a larger count without
    // notice.
    if (rows < 0 || rows > std::numeric_limits<int>::max()) {
        err() << "--card-rows / --rows-per-month: no máximo " << std::numeric_limits<int>::max() << " movimentos\n";
        return 2;
    }
    Database db;
    openDatabase(ctx, db);
    QElapsedTimer t;
    t.start();
    // The first callback shows progress, the second fills the card's sums inside one unit, so they
    // are saved together or not at all. The last argument tells the builder whether the row count
    // came from a monthly density.
    buildBenchDatabase(
        db, products, int(rows),
        [](int done, int total) {
            // Progress goes to stderr, and "\r" rewrites the same line, so stdout keeps only the
            // closing summary. The newline after the build ends that line.
            err() << "\r" << done << " / " << total;
            err().flush();
        },
        [](Database &d) { d.unit([](Tx &tx) { rebuildCardTotals(tx); }); }, years, !perMonth.isEmpty());
    err() << "\n";
    out() << "Banco de testes de desempenho: " << products << " produtos, " << rows << " movimentos de "
          << formatDate(firstDay) << " a " << formatDate(QDate::currentDate()) << " em "
          << QString::number(t.elapsed() / 1000.0, 'f', 1) << " s\n";
    return 0;
}

int protectPasswordsCommand(CommandContext &ctx)
{
    Database db;
    openDatabase(ctx, db);
    const int n = protectClearPasswords(db);
    // Closed before the rewrite, so that this command's own connection is not open while the file
    // is copied and restored.
    db.close();
    out() << n << " senha(s) convertida(s) para a forma protegida\n";
    // The replaced clear texts stay in the file's free space until the file is rewritten.
    DatabaseTarget target{ctx.dbName, ctx.settings.databaseUser(), ctx.settings.databasePassword()};
    QString reason;
    // Tried even when no password was converted (n is 0). That is what makes a second run useful
    // after a rewrite that could not be done: the passwords are already protected, but the file
    // still has to be rewritten.
    if (rewriteDatabase(target, ctx.settings.dataDir(), &reason)) {
        out() << "Banco de dados reescrito por cópia e restauração: nada das senhas antigas ficou no arquivo\n";
        return 0;
    }
    out() << "O banco de dados não foi reescrito (" << reason
          << "): as senhas antigas podem ainda estar no espaço livre do arquivo. "
             "Rode protect-passwords de novo com o programa fechado em todos os terminais.\n";
    // Still 0: the conversion was done, and the message tells what remains.
    return 0;
}

} // namespace

TAVRIN_ADMIN_COMMAND("database-path", "database-path", databasePath)
TAVRIN_ADMIN_COMMAND("create-database",
                     "create-database [--initial-password SENHA] [--server HOST[/PORTA]] [--database ARQUIVO]",
                     createDatabaseCommand)
TAVRIN_ADMIN_COMMAND("seed-demo", "seed-demo [--database ARQUIVO]", seedDemoCommand)
TAVRIN_ADMIN_COMMAND(
    "build-bench-database",
    "build-bench-database --products N --card-rows M|--rows-per-month R [--years A] [--database ARQUIVO]",
    buildBenchDatabaseCommand)
TAVRIN_ADMIN_COMMAND("protect-passwords", "protect-passwords [--database ARQUIVO]", protectPasswordsCommand)
