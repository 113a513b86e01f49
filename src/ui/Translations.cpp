/*
 * Installs Qt's own texts in Brazilian Portuguese, falling back to the general Portuguese file;
 * the application owns the translator, which must outlive this call.
 */
#include "ui/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavrin {

bool loadQtTranslations(QCoreApplication &app)
{
    auto *tr = new QTranslator(&app);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (tr->load(QStringLiteral("qtbase_pt_BR"), dir) || tr->load(QStringLiteral("qtbase_pt"), dir))
        return app.installTranslator(tr);
    delete tr;
    return false;
}

} // namespace tavrin
