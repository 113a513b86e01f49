/*
 * Builds the monthly balance dialog and ties its choices to the report. On a print the callback
 * checks the period, copies the widgets' state into a MonthlyBalanceChoice, has the runner fetch
 * the rows into rela_ and lays out the document from that table. rela_ belongs to the dialog and
 * stays readable through rela() after the run.
 */
#include "reports/screens/TFormBalMen.h"

#include "reports/MonthlyBalanceReport.h"
#include "ui/AppContext.h"
#include "ui/Fields.h"
#include "ui/OptionGroup.h"
#include "ui/ScreenRegistry.h"
#include "ui/report/ReportScreenParts.h"
#include "ui/report/ReportWidgets.h"

#include <QAbstractItemModel>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

TFormBalMen::TFormBalMen(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ctx_(ctx), rela_(makeMonthlyBalanceTable())
{
    setObjectName(QStringLiteral("FormBalMen"));
    setWindowTitle(QStringLiteral("Balancete Mensal"));

    makePeriodBoxes(this, inicio_, fim_, true);
    familias_ = new FamilyChooser(FamilyForm::Compact, this);
    familias_->setObjectName(QStringLiteral("ComboFamilia"));
    // The families have to be loaded before the sort below, which orders the rows present at that
    // moment.
    familias_->load(ctx_.db);
    // This chooser lists the families in code order; "000000-Todos" stays first.
    familias_->model()->sort(0);
    // Set after the sort, because a combo box's current entry moves with its row; this brings the
    // selection back to the first line.
    familias_->setCurrentIndex(0);
    progresso_ = new ProgressBox(this);
    saida_ = new OutputChoice(false, this);
    valores_ = new ValuationChoice(Valuation::Custo, this);
    linhas_ = new OptionGroup(QString(), {QStringLiteral("Todos"), QStringLiteral("Positivo")},
                              {QStringLiteral("RadioTodos"), QStringLiteral("RadioPositivo")}, 1, this);
    auto *note = new QLabel(QStringLiteral("Esse relatório pode demorar um pouco a sua emissão"), this);
    QFont bold = note->font();
    bold.setBold(true);
    note->setFont(bold);
    QPushButton *imprimir = makePrintButton(this, true);
    QPushButton *retorna =
        makeCloseButton(this, QStringLiteral("&Retorna"), QStringLiteral("Retornar ao menu principal"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Periodo"), this), 0, 0);
    grid->addLayout(periodRow(this, inicio_, fim_, QStringLiteral("a ")), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Grupo / Família"), this), 1, 0);
    grid->addWidget(familias_, 1, 1, 1, 2);
    grid->addWidget(saida_, 2, 0);
    grid->addWidget(valores_, 2, 1);
    grid->addWidget(linhas_, 2, 2);
    grid->addWidget(progresso_, 3, 0, 1, 3);
    grid->addWidget(note, 4, 0, 1, 3);
    grid->addLayout(buttonRow({imprimir, retorna}), 5, 0, 1, 3);

    // Enter goes from the period straight to the print button; the family, output, valuation and
    // line choices are not in the chain.
    new EnterChain(this, {inicio_, fim_, imprimir});
    runner_ = new ReportRunner(ctx_, this, imprimir);
    runner_->output = saida_;
    runner_->progress = progresso_;
    runner_->build = [this](const ReportRunner::Progress &) -> std::optional<report::Document> {
        // Without a valid period nothing is fetched, and rela_ keeps what it held before.
        const auto period = checkPeriodFields(ctx_.prompt, inicio_, fim_, DateFailure::MonthlyBalance);
        if (!period)
            return std::nullopt;
        MonthlyBalanceChoice choice;
        choice.start = *period->start;
        choice.end = *period->end;
        choice.family = familias_->selection();
        choice.valuation = valores_->value();
        choice.positivo = linhas_->index() == 1;
        // The fill reports through the step callback that fetch() supplies, not through the build
        // callback's own argument, which is left unnamed. choice is captured by reference and
        // rela_ is read on the next line, so the code relies on the fill having finished when
        // fetch() returns.
        runner_->fetch([&](const ReportRunner::Progress &step) { fillMonthlyBalance(ctx_.db, choice, rela_, step); });
        TFormBal doc(rela_, readCompanyRow(ctx_.db));
        // The document gets the dates as the boxes show them, and the same valuation that the rows
        // were filled with.
        doc.setChoices(dateFieldText(inicio_), dateFieldText(fim_), choice.valuation);
        return doc.layout();
    };
    setMinimumWidth(560);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormBalMen)
