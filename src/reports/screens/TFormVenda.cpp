/*
 * Builds the sale price table dialog, where the family is the only choice, and connects it to a
 * ReportRunner. A run builds the price rows for the selected family and lays them out under the
 * company row.
 */
#include "reports/screens/TFormVenda.h"

#include "reports/PriceTableReport.h"
#include "ui/AppContext.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"
#include "ui/report/ReportScreenParts.h"
#include "ui/report/ReportWidgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin {

TFormVenda::TFormVenda(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormVenda"));
    setWindowTitle(QStringLiteral("Tabela de Venda"));

    familias_ = new FamilyChooser(FamilyForm::Spaced, this);
    familias_->setObjectName(QStringLiteral("ComboFamilia"));
    familias_->load(ctx_.db);
    QPushButton *imprimir = makePrintButton(this, false);
    QPushButton *retorna =
        makeCloseButton(this, QStringLiteral("&Retorna"), QStringLiteral("Retornar ao menu principal"));

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Centro de Custo"), this));
    lay->addWidget(familias_);
    lay->addLayout(buttonRow({imprimir, retorna}));

    new EnterChain(this, {familias_, imprimir});
    runner_ = new ReportRunner(ctx_, this, imprimir);
    // The family is read when the run starts, not when the dialog opens. There is no input that
    // can be refused here, so this step has no nullopt path.
    runner_->build = [this](const ReportRunner::Progress &) -> std::optional<report::Document> {
        const report::QueryResult products = buildPriceTable(ctx_.db, familias_->selection());
        TFormVenQui doc(products, readCompanyRow(ctx_.db));
        return doc.layout();
    };
    // Must follow the creation of runner_, which it dereferences.
    closeAfterPrinting(*runner_, *this);
    setMinimumWidth(380);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormVenda)
