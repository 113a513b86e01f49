/*
 * Builds the texts the program gives about itself and decides what a command line is answered
 * before any window exists. answerCommandLine joins programVersionLine, programLicence and
 * libraryVersions into the --version text and returns it instead of printing, which leaves the
 * output and the exit to its caller. No state is kept between calls, and only engineVersion needs
 * a database.
 */
#include "shell/ProgramInfo.h"

#include "Version.h"
#include "data/Database.h"
#include "data/Errors.h"

#include <ibase.h>
#include <sodium.h>
#include <xlsxwriter.h>
#include <zint.h>

namespace tavrin {

QString programVersion()
{
    return QString::fromLatin1(kProgramVersion);
}

QString programVersionLine()
{
    return QStringLiteral("tavrin ") + programVersion();
}

QString programLicence()
{
    return QStringLiteral("Licença MIT");
}

QStringList libraryVersions()
{
    // The client call takes no length, so the buffer has to be larger than the version text; the
    // zero fill leaves an empty string if nothing is written.
    char client[256] = {};
    isc_get_client_version(client);
    // zint reports its version as one number, 21102 for 2.11.2.
    const int z = ZBarcode_Version();
    // For 21102 the divisions give 21102 / 10000 = 2, 211 % 100 = 11 and 21102 % 100 = 2, shown as
    // "2.11.2".
    return {QStringLiteral("Firebird (cliente) ") + QString::fromLatin1(client).trimmed(),
            QStringLiteral("Qt ") + QString::fromLatin1(qVersion()),
            QStringLiteral("libsodium ") + QString::fromLatin1(sodium_version_string()),
            QStringLiteral("libxlsxwriter ") + QString::fromLatin1(lxw_version()),
            QStringLiteral("zint %1.%2.%3").arg(z / 10000).arg(z / 100 % 100).arg(z % 100)};
}

QString engineVersion(Database &db)
{
    try {
        return db.scalar(QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE"))
            .toString()
            .trimmed();
    } catch (const Error &) {
        return QString();
    }
}

CommandLineAnswer answerCommandLine(const QStringList &args, const std::function<QString(const char *)> &env)
{
    CommandLineAnswer a;
    // Tested first, so --help wins when --version is given too; either counts at any position in
    // the list.
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        a.answered = true;
        a.out = QStringLiteral("uso: tavrin [--data-dir PASTA]\n"
                               "     tavrin --screenshot CLASSE ARQUIVO.png\n"
                               "     tavrin --help | --version\n"
                               "Controle de Estoque: produtos, movimentos, notas, compras, relatórios e etiquetas.\n"
                               "  --data-dir PASTA   a pasta da instalação (também TAVRIN_HOME)\n"
                               "  --screenshot CLASSE ARQUIVO.png\n"
                               "                     desenha uma tela sobre um banco de demonstração, sem monitor\n"
                               "  --help             mostra estas opções\n"
                               "  --version          mostra a versão do programa e das bibliotecas\n"
                               "A manutenção do banco (cópia de segurança, criação, conferência) é feita com "
                               "tavrin-admin.\n");
        return a;
    }
    if (args.contains(QLatin1String("--version"))) {
        a.answered = true;
        a.out = programVersionLine() + u'\n' + programLicence() + u'\n' + libraryVersions().join(u'\n') + u'\n';
        return a;
    }
    // Without a display Qt would abort with an English message of its own.
    if (!args.contains(QLatin1String("--screenshot")) && env("QT_QPA_PLATFORM").isEmpty() && env("DISPLAY").isEmpty() &&
        env("WAYLAND_DISPLAY").isEmpty()) {
        // Reached only when all three variables are empty and no screenshot is asked for;
        // QT_QPA_PLATFORM=offscreen alone is enough to go on. The text goes to err with code 1,
        // while the two answers above use out and keep 0.
        a.answered = true;
        a.exitCode = 1;
        a.err = QStringLiteral("tavrin: nenhuma tela gráfica disponível (DISPLAY e WAYLAND_DISPLAY vazios); "
                               "inicie o programa numa sessão gráfica.\n");
    }
    return a;
}

QString unreachableDisplayText(const QString &display, const QString &waylandDisplay)
{
    // Wayland is named when both are set: "wayland-0" and ":0" give "WAYLAND_DISPLAY=wayland-0".
    const QString named = !waylandDisplay.isEmpty() ? QStringLiteral("WAYLAND_DISPLAY=") + waylandDisplay
                                                    : QStringLiteral("DISPLAY=") + display;
    return QStringLiteral("tavrin: não foi possível abrir a tela gráfica (%1): ela não responde ou recusou o "
                          "programa; inicie o programa numa sessão gráfica.\n")
        .arg(named);
}

} // namespace tavrin
