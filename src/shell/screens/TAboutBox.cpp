/*
 * Builds a dialog of read-only texts from the program's version and licence, the library versions
 * and the maker's settings. The constructor does all the work: each text is read once and stays as
 * it was at that moment. After that only two clicks count, one opening the maker's site and one
 * closing the box. The registration at the end lets the setup menu open it by class name.
 */
#include "shell/screens/TAboutBox.h"

#include "data/Database.h"
#include "data/Settings.h"
#include "shell/ProgramInfo.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ScreenRegistry.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace tavrin {

TAboutBox::TAboutBox(AppContext &ctx, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("Brenvik"));
    auto *v = new QVBoxLayout(this);
    auto *product = new QLabel(QStringLiteral("Controle de Estoque 12"), this);
    QFont f = product->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    product->setFont(f);
    v->addWidget(product);
    auto *version =
        new QLabel(QStringLiteral("Versão ") + programVersion() + QStringLiteral(" — ") + programLicence(), this);
    version->setObjectName(QStringLiteral("versao"));
    v->addWidget(version);
    // What the program runs on, for whoever gives support.
    QStringList parts = libraryVersions();
    // The engine line needs an open connection and is left out when the version comes back empty.
    // Index 1 makes it the second line, so libraryVersions() must have given at least one entry.
    if (ctx.db.isOpen())
        if (const QString engine = engineVersion(ctx.db); !engine.isEmpty())
            parts.insert(1, QStringLiteral("Firebird (banco) ") + engine);
    auto *libraries = new QLabel(parts.join(u'\n'), this);
    libraries->setObjectName(QStringLiteral("bibliotecas"));
    // Lets the versions be marked and copied instead of typed off the screen.
    libraries->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(libraries);
    auto *maker = new QLabel(ctx.settings.makerName(), this);
    maker->setObjectName(QStringLiteral("fabricante"));
    v->addWidget(maker);
    auto *email = new QLabel(ctx.settings.makerEmail(), this);
    email->setObjectName(QStringLiteral("email"));
    email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(email);
    const QString site = ctx.settings.makerWebSite();
    auto *web = commandButton(this, site, QStringLiteral("site"));
    v->addWidget(web);
    auto *back =
        commandButton(this, QStringLiteral("&Retornar"), QStringLiteral("retornar"), {}, {.enterPresses = true});
    v->addWidget(back);
    // site is captured by value because the click comes after the constructor has returned.
    // fromUserInput also accepts an address written without its scheme.
    connect(web, &QPushButton::clicked, this, [site] { QDesktopServices::openUrl(QUrl::fromUserInput(site)); });
    connect(back, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TAboutBox)
