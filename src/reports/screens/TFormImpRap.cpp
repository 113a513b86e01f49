/*
 * Builds the quick stock position dialog and gives its ReportRunner a build step that turns the
 * widgets' values into a laid-out document. A run checks the date, gathers the choices, fills the
 * working table rela_ from the database, then lays that table out with the company row and the
 * family names. The build step reads the widgets through `this` when it runs, so changed choices
 * apply to the next run.
 */
#include "reports/screens/TFormImpRap.h"

#include "reports/PartnerMovementReports.h"
#include "reports/StockPositionReport.h"
#include "ui/AppContext.h"
#include "ui/Fields.h"
#include "ui/OptionGroup.h"
#include "ui/ScreenRegistry.h"
#include "ui/report/DateBox.h"
#include "ui/report/ReportScreenParts.h"
#include "ui/report/ReportWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

TFormImpRap::TFormImpRap(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx), rela_(makeStockPositionTable())
{
    setObjectName(QStringLiteral("FormImpRap"));
    setWindowTitle(QStringLiteral(".: Estoque  - Impressão Rapida :."));

    familias_ = new FamilyChooser(FamilyForm::Spaced, this);
    familias_->setObjectName(QStringLiteral("ComboFamilia"));
    familias_->load(ctx_.db);
    data_ = makeDateBox(this, "MaskData", true);
    saida_ = new OutputChoice(true, this);
    valores_ = new ValuationChoice(Valuation::Venda, this);
    estoque_ = new OptionGroup(
        QStringLiteral("Estoque"), {QStringLiteral("Todos"), QStringLiteral("Positivo"), QStringLiteral("Negativo")},
        {QStringLiteral("RadioTodos"), QStringLiteral("RadioPositivo"), QStringLiteral("RadioNegativo")}, 0, this);
    progresso_ = new ProgressBox(this);
    QPushButton *retorna =
        makeCloseButton(this, QStringLiteral("&Retorna"), QStringLiteral("Retornar ao menu principal"));
    QPushButton *imprimir = makePrintButton(this, false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Grupo / Família"), this), 0, 0, 1, 3);
    grid->addWidget(familias_, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Data"), this), 2, 0);
    grid->addWidget(data_, 2, 1);
    grid->addWidget(saida_, 3, 0);
    grid->addWidget(valores_, 3, 1);
    grid->addWidget(estoque_, 3, 2);
    grid->addWidget(progresso_, 4, 0, 1, 3);
    grid->addLayout(buttonRow({retorna, imprimir}), 5, 0, 1, 3);

    new EnterChain(this, {familias_, data_, imprimir});
    runner_ = new ReportRunner(ctx_, this, imprimir);
    runner_->output = saida_;
    runner_->progress = progresso_;
    // Returning nullopt gives the runner no document for this run. The progress argument stays
    // unnamed because fetch() hands its own one to the query.
    runner_->build = [this](const ReportRunner::Progress &) -> std::optional<report::Document> {
        // The date is not checked beforehand: the run stops with the parser's message.
        const auto date = checkPeriodFields(ctx_.prompt, data_, nullptr, DateFailure::ParserMessage);
        if (!date)
            return std::nullopt;
        StockPositionChoice choice;
        // There is a single date, so checkPeriodFields got nullptr for the second field and only
        // `start` is read here.
        choice.date = *date->start;
        choice.family = familias_->selection();
        choice.valuation = valores_->value();
        choice.sign = StockSign(estoque_->index());
        // The table must be filled before the document below is built from it.
        runner_->fetch([&](const ReportRunner::Progress &step) { fillStockPosition(ctx_.db, choice, rela_, step); });
        TFormRapQui doc(rela_, readCompanyRow(ctx_.db), readFamilyNames(ctx_.db));
        doc.setChoices(dateFieldText(data_), choice.valuation);
        return doc.layout();
    };
    setMinimumWidth(520);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormImpRap)
