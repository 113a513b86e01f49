/*
 * Sets up the client register on top of PartnerScreen: its boxes and texts, a label with the
 * number of clients, and what leaving the code box does. A typed code passes from parsing, through
 * storing pending edits, to either the row found or the offer to create one.
 */
#include "partners/screens/TFormCliente.h"

#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/ErrorHandler.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tavrin {

namespace {
PartnerScreen::Config config()
{
    using P = PartnerScreen::Place;
    // A call through a function pointer cannot use default arguments, so each box below spells out
    // its width and case.
    const auto box = &PartnerScreen::box;
    return {PartnerType::Client,
            QStringLiteral(".:  Cadastro de Cliente  :."),
            {
                box("Cliente", "EditNome", "NOME", P::Wide, 0, true),
                box("Endereço", "EditEndereco", "ENDERECO", P::Wide, 40, true),
                box("Cidade", "EditCidade", "CIDADE", P::Half, 0, true),
                box("Estado", "EditEstado", "ESTADO", P::Beside, 0, true),
                box("CEP", "EditCep", "CEP", P::Half, 0, true),
                box("CPF", "EditCnpj", "CNPJ", P::Beside, 0, true),
                box("Identitade", "EditEstadual", "ESTADUAL", P::Half, 0, true),
                // The one phone box writes FAX.
                box("Fone", "EditFone", "FAX", P::Beside, 0, true),
            },
            QStringLiteral("Cliente Nao Cadastrado"),
            QStringLiteral("Confirma / Alterar"),
            QStringLiteral("TFormBusca"),
            {QStringLiteral("Click aqui para inserir novo cliente"),
             QStringLiteral("Click aqui para deletar o cliente"), QStringLiteral("Localiza cliente pelo Nome"),
             QStringLiteral("Digite o Codigo  e tecle ENTER, para cadastrar cliente tecle en NOVO")}};
}
} // namespace

TFormCliente::TFormCliente(AppContext &ctx, QWidget *parent) : PartnerScreen(ctx, parent, config())
{
    setObjectName(QStringLiteral("TFormCliente"));
    count_ = new QLabel(codeRow_);
    count_->setObjectName(QStringLiteral("LabelQuant"));
    // Index 2 places the count after the code box and the Procura button, ahead of the stretch.
    // The cast relies on buildCodeRow() having given the row a horizontal layout.
    static_cast<QHBoxLayout *>(codeRow_->layout())->insertWidget(2, count_);
    // The count is otherwise refreshed only by the confirm button, so it is filled once here,
    // after the label exists.
    guarded(ctx_.prompt, [this] { afterConfirm(); });
}

void TFormCliente::afterConfirm()
{
    count_->setText(clientCountText(clientCount(ctx_.db)));
}

void TFormCliente::codeLeft()
{
    const TypedClientCode typed = typedClientCode(codigo_->text());
    if (!typed.readsAsNumber()) {
        reject();
        return;
    }
    storeTyped();
    // isWhole() must be tested first because codeOf() throws on decimals: 12.5 skips the lookup
    // and goes on to the question.
    if (typed.isWhole() && showCode(typed.codeOf())) {
        focusName();
        return;
    }
    if (!ctx_.prompt.question(config_.notRegistered, QStringLiteral("Cadastra?"))) {
        codigo_->clear();
        codigo_->setFocus(Qt::OtherFocusReason);
        return;
    }
    createRow(typed.codeOf()); // a code with decimals is refused here, nothing stored
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormCliente)
