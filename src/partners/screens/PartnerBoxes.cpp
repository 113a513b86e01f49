/*
 * Puts the code the operator picks or types into a cost-centre or client box, looking its name up
 * through the context's database.
 */
#include "partners/screens/PartnerBoxes.h"

#include "shell/OperatorSession.h"
#include "stock/Movement.h"
#include "ui/AppContext.h"
#include "ui/ScreenRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace tavrin {

void takeCostCentreOfList(const QComboBox *list, QLineEdit *box)
{
    box->setText(costCentreCodeOfLine(list->currentText()));
}

void checkCostCentreBox(AppContext &ctx, QLineEdit *box, QLabel *name)
{
    box->setText(wholeNumberText(box->text()));
    if (const auto nome = costCentreName(ctx.db, box->text()))
        name->setText(*nome);
    else
        box->setText(QStringLiteral("0"));
}

void searchClientInto(AppContext &ctx, QWidget *parent, QLineEdit *box, QLabel *name)
{
    // Emptied first because the search's choice is read back from this shared string: when it
    // stays empty, box and name keep what they showed.
    CodigoSelecionado().clear();
    openScreen(ctx, QStringLiteral("TFormBusca"), parent);
    const QString chosen = CodigoSelecionado().trimmed();
    if (!chosen.isEmpty()) {
        box->setText(chosen);
        name->setText(clientName(ctx.db, chosen).value_or(QString()));
    }
    box->setFocus(Qt::OtherFocusReason);
}

} // namespace tavrin
