#pragma once
#include <QString>
#include <QStringList>

namespace tavrin {

// The date settings are right when today's date in the short format is "dd/mm/yy".
bool dateSettingsOk(const QString &todayText);
QStringList dateSettingsWarning();
QString statusBarText(const QString &operatorName);

// The program's title: the caption of a message box that names no title of its own. Not
// Qt's application display name, which the platforms append to every window's caption.
inline const QString kApplicationTitle = QStringLiteral("Controle de Estoque / Brenvik - Firebird");
inline const QString kBackupReminder = QStringLiteral(
    "** Faça backup do sistema regularmente **\n** Utilize o aplicativo instalado junto com o programa  **\n"
    "** Menu \"6-Setup\", \"Cópia de segurança\", ou o comando: tavrin-admin backup **");
inline const QString kExitLogText = QStringLiteral("Saiu do sistema nessa data e hora ");
inline const QString kBackupMessage = QStringLiteral("**     Utilize o Aplicativo instalado          /\n"
                                                     "**     junto com o programa\n"
                                                     "**     para fazer o Backup e restauração\n"
                                                     "**     da base de dados");

} // namespace tavrin
