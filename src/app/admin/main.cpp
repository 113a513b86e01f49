// tavrin-admin: makes new databases, fills a demo or a benchmark database, and converts
// passwords stored in the clear. The program itself never creates or alters tables.
#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/DemoData.h"
#include "data/FirebirdEnv.h"
#include "data/Passwords.h"
#include "data/Regional.h"
#include "data/Settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

using namespace tavrin;

namespace {
QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

QString option(const QStringList &args, const QString &name, const QString &fallback = QString())
{
    const int i = args.indexOf(name);
    if (i >= 0 && i + 1 < args.size())
        return args[i + 1];
    for (const QString &a : args)
        if (a.startsWith(name + u'='))
            return a.mid(name.size() + 1);
    return fallback;
}

int usage()
{
    err() << "uso: tavrin-admin [--data-dir PASTA] COMANDO [opções]\n"
             "  database-path\n"
             "  create-database [--initial-password SENHA] [--database ARQUIVO]\n"
             "  seed-demo [--database ARQUIVO]\n"
             "  build-bench-database --products N --card-rows M [--database ARQUIVO]\n"
             "  protect-passwords [--database ARQUIVO]\n";
    err().flush();
    return 2;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    prepareFirebirdEnvironment();
    Regional::setCurrent(Regional::brazilian());
    QStringList args = app.arguments().mid(1);
    Settings settings(Settings::resolveDataDir(Settings::dataDirArgument(args)));
    const int dd = args.indexOf(QStringLiteral("--data-dir"));
    if (dd >= 0)
        args.remove(dd, qMin(2, static_cast<int>(args.size()) - dd));
    if (args.isEmpty())
        return usage();
    const QString command = args.first();
    const QString dbFile = option(args, QStringLiteral("--database"), settings.databaseFile());

    try {
        if (command == QLatin1String("database-path")) {
            out() << dbFile << "\n";
            return 0;
        }
        if (command == QLatin1String("create-database")) {
            settings.writeDefaults();
            QString initial = option(args, QStringLiteral("--initial-password"), settings.initialPassword());
            bool generated = false;
            if (initial.isEmpty()) {
                initial = randomPassword();
                generated = true;
            }
            createDatabase(dbFile, initial, settings.databaseUser(), settings.databasePassword());
            settings.setValue(QStringLiteral("Sistema/SenhaInicial"), normalisePassword(initial));
            out() << "Banco de dados criado: " << dbFile << "\n";
            if (generated)
                out() << "Usuário BRENVIK, senha inicial: " << normalisePassword(initial)
                      << " (guardada nas configurações da instalação)\n";
            return 0;
        }
        Database db;
        db.open(dbFile, settings.databaseUser(), settings.databasePassword());
        if (command == QLatin1String("seed-demo")) {
            seedDemo(db);
            out() << "Dados de demonstração gravados em " << dbFile << "\n";
            return 0;
        }
        if (command == QLatin1String("build-bench-database")) {
            const int products = option(args, QStringLiteral("--products"), QStringLiteral("20000")).toInt();
            const int rows = option(args, QStringLiteral("--card-rows"), QStringLiteral("1000000")).toInt();
            QElapsedTimer t;
            t.start();
            buildBenchDatabase(db, products, rows, [](int done, int total) {
                err() << "\r" << done << " / " << total;
                err().flush();
            });
            err() << "\n";
            out() << "Banco de testes de desempenho: " << products << " produtos, " << rows << " movimentos em "
                  << QString::number(t.elapsed() / 1000.0, 'f', 1) << " s\n";
            return 0;
        }
        if (command == QLatin1String("protect-passwords")) {
            const int n = protectClearPasswords(db);
            out() << n << " senha(s) convertida(s) para a forma protegida\n";
            return 0;
        }
        return usage();
    } catch (const Error &e) {
        err() << e.text() << "\n";
        return 1;
    }
}
