/*
 * Sets up the supplier movement screen on top of PartnerMovementScreen. Its build step fills
 * table_ for the chosen supplier and lays out the document; the true passed to setBuild() makes
 * the screen close after printing.
 */
#include "reports/screens/TFormEstFor.h"

#include "ui/AppContext.h"
#include "ui/ScreenRegistry.h"
#include "ui/report/ReportWidgets.h"

#include <QComboBox>

namespace tavrin {

TFormEstFor::TFormEstFor(AppContext &ctx, QWidget *parent)
    : PartnerMovementScreen(ctx,
                            {"FormEstFor", QStringLiteral(".: Relatório de Entrada/Saida Fornecedor :."),
                             QStringLiteral("Fornecedores"), "ComboFornecedor", supplierChoices(ctx.db),
                             makeSupplierMovementTable()},
                            parent)
{
    setBuild(
        [this](const QDate &from, const QDate &to, const BuildProgress &progress) {
            const Valuation v = valuation_->value();
            buildSupplierMovement(ctx_.db, {supplierOfChoice(chooser_->currentText()), from, to, v}, table_, progress);
            // Unlike the cost centre and client documents, this one is not given the period text.
            TFormBalFor doc(table_, readCompanyRow(ctx_.db), chooser_->currentText(), v);
            return doc.layout();
        },
        true);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormEstFor)
