/*
 * Sets up the client movement screen on top of PartnerMovementScreen and renames its valuation
 * buttons. The build step runs after the base has accepted a period: it fills table_ for the
 * chosen client and lays out the document from it.
 */
#include "reports/screens/TFormBalCli.h"

#include "ui/AppContext.h"
#include "ui/ScreenRegistry.h"
#include "ui/report/ReportWidgets.h"

#include <QComboBox>
#include <QRadioButton>

namespace tavrin {

TFormBalCli::TFormBalCli(AppContext &ctx, QWidget *parent)
    : PartnerMovementScreen(ctx,
                            {"FormBalCli", QStringLiteral("Balancete por Cliente (Saida)"), QStringLiteral("Clientes"),
                             "ComboCliente", clientChoices(ctx.db), makeClientMovementTable()},
                            parent)
{
    // This screen names the three values its own way.
    valuation_->setTitle(QStringLiteral("| Selecione |"));
    const QStringList captions = clientValuationCaptions();
    // Pairs with captions by position: captions[0] goes to Custo, captions[1] to Venda and
    // captions[2] to Medio. A change of order in one list needs the same change in the other.
    const Valuation order[] = {Valuation::Custo, Valuation::Venda, Valuation::Medio};
    for (int i = 0; i < 3; ++i)
        valuation_->button(order[i])->setText(captions[i]);
    // The screen stays open for another run.
    setBuild(
        [this](const QDate &from, const QDate &to, const BuildProgress &progress) {
            const Valuation v = valuation_->value();
            buildClientMovement(ctx_.db, {partnerOfChoice(chooser_->currentText()), from, to, v}, table_, progress);
            TFormBalCliQui doc(table_, readCompanyRow(ctx_.db), chooser_->currentText(), periodText(), v);
            return doc.layout();
        },
        false);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormBalCli)
