/*
 * Sets up the supplier register on top of PartnerScreen, with lower-case e-mail and homepage boxes
 * and a proposed code for new suppliers. Leaving the code box parses the text, stores pending
 * edits, then shows the supplier found or offers to create one. Text that is no code, or a No to
 * the offer, brings the current supplier back.
 */
#include "partners/screens/TFormForne.h"

#include "data/TableDataset.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/LowerCaseField.h"
#include "ui/ScreenRegistry.h"

namespace tavrin {

namespace {
PartnerScreen::Config config()
{
    using P = PartnerScreen::Place;
    const auto box = &PartnerScreen::box;
    // Of the two lists that close this value, the empty one is the hints and the other names the
    // box that shows OPERADOR without taking typing.
    return {PartnerType::Supplier,
            QStringLiteral(".:  Cadastro de Fornecedor  :."),
            {
                box("Fornecedor", "EditNome", "NOME", P::Wide, 0, true),
                box("Endereço", "EditEndereco", "ENDERECO", P::Wide, 0, true),
                box("Cidade", "EditCidade", "CIDADE", P::Half, 0, true),
                box("Estado", "EditEstado", "ESTADO", P::Beside, 0, true),
                box("CEP", "EditCep", "CEP", P::Half, 0, true),
                box("CNPJ/CPF", "EditCnpj", "CNPJ", P::Beside, 0, true),
                box("I Estadual/Identidade", "EditEstadual", "ESTADUAL", P::Half, 0, true),
                box("Telefone", "EditFone", "FONE", P::Beside, 0, true),
                box("Fax", "EditFax", "FAX", P::Half, 0, true),
                box("Email", "EditEmail", "EMAIL", P::Wide, 0, false),
                box("homepage", "EditPagina", "PAGINA", P::Wide, 0, false),
                box("Contato", "EditContato", "CONTATO", P::Wide, 0, true),
                box("Ultima Alteração feita por", "EditOperador", "OPERADOR", P::Wide, 0, true),
            },
            QStringLiteral("Fornecedor Nao Cadastrado"),
            QStringLiteral("Confirme"),
            QStringLiteral("TFormBuscaFor"),
            {},
            {QStringLiteral("EditOperador")}};
}
} // namespace

TFormForne::TFormForne(AppContext &ctx, QWidget *parent) : PartnerScreen(ctx, parent, config())
{
    setObjectName(QStringLiteral("TFormForne"));
    // config() turns upper case off for these two boxes; here they are made lower case, as
    // storePartner() keeps them.
    makeLowerCaseField(fields_->edit(QStringLiteral("EditEmail")));
    makeLowerCaseField(fields_->edit(QStringLiteral("EditPagina")));
}

QString TFormForne::newCodeProposal()
{
    // With 8 as the highest code this gives 000009. The number is not reserved: if another station
    // takes it first, createRow() handles the refusal.
    return sixDigitCode(nextSupplierCode(ctx_.db));
}

void TFormForne::codeLeft()
{
    const auto code = typedSupplierCode(codigo_->text());
    if (!code) {
        // Not a code: the current supplier's code again, and the cursor stays.
        showCurrent();
        codigo_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Runs before showCode(), which would replace the typed texts with another row's.
    storeTyped();
    if (showCode(*code)) {
        focusName();
        return;
    }
    // Entered on a No only; after a Yes, createRow() has already dealt with the boxes.
    if (!offerToCreate(*code)) {
        showCurrent();
        codigo_->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormForne)
