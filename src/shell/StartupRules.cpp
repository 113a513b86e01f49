/*
 * Holds the start-up check of the short date format, the lines that explain how to correct it, and
 * the status bar text.
 */
#include "shell/StartupRules.h"

namespace tavrin {

bool dateSettingsOk(const QString &todayText)
{
    const QString t = todayText.trimmed();
    // Looks at length and slashes only: "31/12/24" passes, "31/12/2024" has ten characters and
    // does not. The size is tested first because at() needs a valid index.
    return t.size() == 8 && t.at(2) == u'/' && t.at(5) == u'/';
}

QStringList dateSettingsWarning()
{
    return {QStringLiteral("O formato da data em seu computador"),
            QStringLiteral("precisa ser corrigido."),
            QStringLiteral("O formato correto é DD/MM/AA, "),
            QStringLiteral("os passos para resolver esse problema "),
            QStringLiteral("são os seguintes:"),
            QStringLiteral("Iniciar , Configurações , Painel de Controle"),
            QStringLiteral("selecionar \"opções regionais e de idioma\""),
            QStringLiteral("selecionar pesonalizado.. Data.. e selecionar"),
            QStringLiteral("o formato DD/MM/AA.")};
}

QString statusBarText(const QString &operatorName)
{
    return QStringLiteral("Operador: ") + operatorName + QStringLiteral(" *  ") +
           QStringLiteral("para ajuda, coloque o mouse sobre o objeto") +
           QStringLiteral(" /  F2-Calculadora  F3-Calendario");
}

} // namespace tavrin
