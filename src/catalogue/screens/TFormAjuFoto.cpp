/*
 * Shows a fixed help text in a dialog with one button that accepts it. The text comes from a
 * static method, so it can be read without making the dialog.
 */
#include "catalogue/screens/TFormAjuFoto.h"

#include "ui/CommandButton.h"
#include "ui/ScreenRegistry.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin {

// The line breaks matter: a QLabel does not wrap words unless told to, so each \n decides where a
// line ends and the longest line decides how wide the dialog must be.
QString TFormAjuFoto::helpText()
{
    return QStringLiteral("A foto do produto poderá ser capturada, utilizando uma WebCam, \n"
                          "um Scanner ou uma maquina digital.\n"
                          "\n"
                          "O tipo da Imagem JPG (JPEG)\n"
                          "\n"
                          "Tente fazer a foto a menor possivel, para que não ocupe muita \n"
                          "memoria\n"
                          "\n"
                          "apos a captura delete a foto do seu computador para liberar mais \n"
                          "espaço, pois a mesma ja foi gravada em um arquivo de dados");
}

TFormAjuFoto::TFormAjuFoto(AppContext &, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAjuFoto"));
    setWindowTitle(QStringLiteral(".: Auxiliar com a imagem :."));
    auto *lay = new QVBoxLayout(this);
    auto *text = new QLabel(helpText(), this);
    text->setObjectName(QStringLiteral("LabelAjuda"));
    lay->addWidget(text);
    auto *retornar =
        commandButton(this, QStringLiteral("Retornar"), QStringLiteral("BtnRetornar"), {}, {.enterPresses = true});
    lay->addWidget(retornar);
    // The button ends the dialog as accepted, while Esc ends it as rejected; nothing is saved in
    // either case.
    connect(retornar, &QPushButton::clicked, this, &QDialog::accept);
}

TAVRIN_REGISTER_SCREEN(TFormAjuFoto)

} // namespace tavrin
