#pragma once
#include <QChar>
#include <QString>
#include <QStringList>

namespace tavrin {

// Separators, month names and the long time form used for every conversion between
// numbers, dates and text. One process-wide value, set at start-up from the system
// locale or from the installation's override.
struct Regional {
    QChar dateSeparator = u'/';
    QChar decimalSeparator = u',';
    QChar thousandsSeparator = u'.';
    QStringList monthNames; // 12 full names, January first
    QString longTimeFormat = QStringLiteral("hh:mm:ss");

    static Regional brazilian();
    // The settings of the running system's locale.
    static Regional fromSystem();
    // "pt_BR" (or any locale name), "sistema"/empty for the system locale.
    static Regional fromSetting(const QString &setting);

    static const Regional &current();
    static void setCurrent(const Regional &r);
};

} // namespace tavrin
