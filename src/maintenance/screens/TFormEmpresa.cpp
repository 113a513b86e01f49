/*
 * Edits the company row through a set of bound boxes. The constructor reads the row and shows it;
 * goBack stores the changed boxes, reads the row again and copies it into the operator's session.
 * That order matters, as the session is filled from the database and not from the boxes. Closing
 * the dialog with Escape goes past goBack, so nothing is stored.
 */
#include "maintenance/screens/TFormEmpresa.h"

#include "maintenance/Company.h"
#include "shell/OperatorSession.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/FieldBinding.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin {

namespace {
// The third text of each entry is the column name. The constructor uses the same names as keys
// when it shows the row, so a new field must be added in both places.
const QList<FieldDef> kFields = {
    {"Empresa", "EditEmpresa", "EMPRESA"}, {"Endereço", "EditEndereco", "ENDERECO"},
    {"Cidade", "EditCidade", "CIDADE"},    {"Estado", "EditEstado", "ESTADO"},
    {"CNPJ", "EditCNPJ", "CNPJ"},          {"I Estadual", "EditIEstadual", "IESTADUAL"},
};
}

TFormEmpresa::TFormEmpresa(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormEmpresa"));
    setWindowTitle(QStringLiteral("Cadastro da Empresa"));
    auto *frame = new QGroupBox(QStringLiteral("Cadastro da Empresa"), this);
    auto *grid = new QGridLayout(frame);
    binding_ = new FieldBinding(ctx_.db, QStringLiteral("EMPRESA"), frame);
    binding_->layOut(grid, kFields);

    auto *back =
        commandButton(this, QStringLiteral("Retornar"), QStringLiteral("BtnRetornar"), {}, {.enterPresses = true});
    auto *v = new QVBoxLayout(this);
    v->addWidget(frame);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(back);
    v->addLayout(buttons);

    const CompanyRow row = readCompanyRow(ctx_.db);
    binding_->show(QVariantMap{{"EMPRESA", row.empresa},
                               {"ENDERECO", row.endereco},
                               {"CIDADE", row.cidade},
                               {"ESTADO", row.estado},
                               {"CNPJ", row.cnpj},
                               {"IESTADUAL", row.iestadual}});
    // The chain visits the boxes in their order and ends at the button. It has the dialog as
    // parent and is deleted with it.
    new EnterChain(this, binding_->chain() << back);
    // goBack may throw, and an exception must not leave a Qt slot, so guarded catches it and
    // reports through the prompt.
    connect(back, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { goBack(); }); });
    setMinimumWidth(480);
}

void TFormEmpresa::goBack()
{
    // Only what the operator changed: a box left alone keeps what is stored, whoever stored it.
    storeCompanyChanges(ctx_.db, binding_->changes()); // a refusal throws: shown, and the screen stays
    // Read again because the boxes that were left alone may hold older values than the table does
    // now.
    copyToSession(readCompanyRow(ctx_.db), OperatorSession::current());
    // Reached when neither the store nor the read threw, so an accepted dialog means the session
    // has the stored row.
    accept();
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormEmpresa)
