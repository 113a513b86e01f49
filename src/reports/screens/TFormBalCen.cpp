/*
 * Sets up the cost centre movement screen on top of PartnerMovementScreen, which supplies the
 * widgets and the period check. Its build step turns the chosen entry into a cost centre, fills
 * the shared table_ and lays out the document from it.
 */
#include "reports/screens/TFormBalCen.h"

#include "ui/AppContext.h"
#include "ui/ScreenRegistry.h"
#include "ui/report/ReportWidgets.h"

#include <QComboBox>

namespace tavrin {

TFormBalCen::TFormBalCen(AppContext &ctx, QWidget *parent)
    : PartnerMovementScreen(ctx,
                            {"FormBalCen", QStringLiteral("Relatorio por Centro de Custo (Saida)"),
                             QStringLiteral("Centro de Custo"), "ComboCentro", costCentreChoices(ctx.db),
                             makeCostCentreTable()},
                            parent)
{
    // The screen stays open for another run.
    setBuild(
        [this](const QDate &from, const QDate &to, const BuildProgress &progress) {
            // Read once, so the table and the document are given the same valuation.
            const Valuation v = valuation_->value();
            buildCostCentre(ctx_.db, {costCentreOfChoice(chooser_->currentText()), from, to, v}, table_, progress);
            TFormBalCenQui doc(table_, readCompanyRow(ctx_.db), readFamilyNames(ctx_.db), chooser_->currentText(),
                               periodText(), v);
            return doc.layout();
        },
        false);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormBalCen)
