/*
 * Lets the user change the server's IP address kept in SetupRede.Ini. The constructor fills the
 * edit from that file and shows a fixed note for the server machine. confirm() writes the text
 * back, tells the user that a restart is needed, closes the dialog and ends the program; Retornar
 * leaves without writing.
 */
#include "shell/screens/TFormSetupRede.h"

#include "data/Settings.h"
#include "shell/ProgramEnd.h"
#include "shell/Session.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tavrin {

TFormSetupRede::TFormSetupRede(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("TFormSetupRede"));
    setWindowTitle(QStringLiteral("..::  Setup da Rede::.."));
    setFixedSize(620, 230);

    auto *heading = new QLabel(QStringLiteral("Informe o Endereco IP do Servidor"), this);
    heading->setGeometry(10, 10, 280, 20);
    auto *label = new QLabel(QStringLiteral("Endereco IP"), this);
    label->setGeometry(10, 40, 280, 20);
    address_ = new QLineEdit(this);
    address_->setObjectName(QStringLiteral("enderecoIP"));
    address_->setGeometry(10, 62, 280, 24);
    // Reads the same file that confirm() writes, and hands over the settings' default address
    // along with it.
    address_->setText(shownServerAddress(ctx.settings.filePath(QStringLiteral("SetupRede.Ini")),
                                         ctx.settings.defaultServerAddress()));

    auto *note = new QPlainTextEdit(this);
    note->setObjectName(QStringLiteral("nota"));
    note->setReadOnly(true);
    note->setGeometry(300, 10, 310, 170);
    note->setPlainText(QStringLiteral("=======   SOMENTE NO SERVIDOR  =======\n"
                                      "Se esse computador for o SERVIDOR\n"
                                      "- Não esquecer de instalar o Firebird\n"
                                      "- Abrir a porte no FIREWALL do windows 3050\n"
                                      "- Excluir os arquivos na pasta\n"
                                      "  C:\\brenvik\\estoque\n"
                                      "    - aliases.conf,  firebird.conf ,  gds32.dll\n"
                                      "\n"));

    auto *ok =
        commandButton(this, QStringLiteral("&C-Confirmar"), QStringLiteral("confirmar"), {}, {.enterPresses = true});
    ok->setGeometry(10, 190, 130, 30);
    auto *back =
        commandButton(this, QStringLiteral("&R-Retornar"), QStringLiteral("retornar"), {}, {.enterPresses = true});
    back->setGeometry(160, 190, 130, 30);
    // Enter in the address walks to the button; only the button stores and ends the program.
    new EnterChain(this, {address_, ok});
    // Both this screen's exits are wired here: this one may end the program, the other only closes
    // the dialog.
    connect(ok, &QPushButton::clicked, this, &TFormSetupRede::confirm);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormSetupRede::confirm()
{
    // guarded() gives false when the write throws, after showing the error. The dialog then stays
    // open with the address still in the box, ready for another try.
    const bool written = guarded(ctx_.prompt, [&] {
        writeServerAddress(ctx_.settings.filePath(QStringLiteral("SetupRede.Ini")), address_->text());
    });
    if (!written)
        return; // the file was not changed: nothing to restart for
    // Shown before anything closes, so the user knows why the program is about to end.
    ctx_.prompt.message(QStringLiteral("** IP do Servidor Gravado com sucesso...\n"
                                       "** O sistema precisa ser reiniciado para reconhecer o novo IP"));
    // The dialog is closed as accepted first; endProgram() comes last because nothing here should
    // depend on running after it.
    accept();
    endProgram(0);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormSetupRede)
