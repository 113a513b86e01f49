/*
 * Builds the general product listing dialog, with a choice of order and family, and connects it to
 * a ReportRunner. On printing, both choices are read, the rows are fetched and a document is laid
 * out with the company row and the family names.
 */
#include "reports/screens/TFormListGeral.h"

#include "reports/PartnerMovementReports.h"
#include "reports/StockPositionReport.h"
#include "ui/AppContext.h"
#include "ui/Fields.h"
#include "ui/OptionGroup.h"
#include "ui/ScreenRegistry.h"
#include "ui/report/ReportScreenParts.h"
#include "ui/report/ReportWidgets.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin {

TFormListGeral::TFormListGeral(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormListGeral"));
    setWindowTitle(QStringLiteral("Listagem Geral dos Produtos"));

    // The index is cast to ListingOrder in the build step, so the two captions must keep the order
    // of that enum; 0 preselects "Codigo".
    ordem_ = new OptionGroup(QStringLiteral("| Ordem de Impressao |"),
                             {QStringLiteral("Codigo"), QStringLiteral("Alfabetica")},
                             {QStringLiteral("RadioCodigo"), QStringLiteral("RadioAlfabetica")}, 0, this);
    familias_ = new FamilyChooser(FamilyForm::Spaced, this);
    familias_->setObjectName(QStringLiteral("ComboFamilia"));
    familias_->load(ctx_.db);
    QPushButton *imprimir = makePrintButton(this, true);
    QPushButton *retorna =
        makeCloseButton(this, QStringLiteral("&Retorna"), QStringLiteral("Retornar ao menu principal"));

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(ordem_);
    lay->addWidget(new QLabel(QStringLiteral("Grupo / Família"), this));
    lay->addWidget(familias_);
    lay->addLayout(buttonRow({imprimir, retorna}));

    new EnterChain(this, {familias_, imprimir});
    runner_ = new ReportRunner(ctx_, this, imprimir);
    runner_->build = [this](const ReportRunner::Progress &) -> std::optional<report::Document> {
        const QString family = familias_->selection();
        const auto order = ListingOrder(ordem_->index());
        // Declared outside the fetch so that the lambda can fill it by reference and the document
        // can use it afterwards. The query gets no progress callback, and this dialog has no
        // progress box.
        report::QueryResult rows;
        runner_->fetch([&](const ReportRunner::Progress &) { rows = generalListing(ctx_.db, family, order); });
        TFormLGeral doc(rows, readCompanyRow(ctx_.db), readFamilyNames(ctx_.db));
        return doc.layout();
    };
    // Needs the runner to exist already, so it comes after the runner's setup.
    closeAfterPrinting(*runner_, *this);
    setMinimumWidth(400);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormListGeral)
