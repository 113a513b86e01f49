/*
 * One dialog serves both the entries and the exits report; `kind` selects its names and labels
 * here and is passed on to the query and the document. The constructor lays out the fields and
 * gives the ReportRunner a callback to build(), which checks the period, reads the rows and
 * returns a finished document, or nothing when the period is not accepted.
 */
#include "reports/screens/MovementListScreen.h"

#include "ui/AppContext.h"
#include "ui/Fields.h"
#include "ui/report/ReportScreenParts.h"
#include "ui/report/ReportWidgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

MovementListScreen::MovementListScreen(AppContext &ctx, CardMovement kind, QWidget *parent)
    : QDialog(parent), ctx_(ctx), kind_(kind)
{
    const bool entries = kind == CardMovement::Entries;
    setObjectName(entries ? QStringLiteral("FormEntrada") : QStringLiteral("FormRelSai"));
    setWindowTitle(entries ? QStringLiteral("Listagem de Entrada no estoque") : QStringLiteral("Relatorio de Saida"));

    auto *heading = new QLabel(entries ? QStringLiteral("Movimento ") : QStringLiteral("Movimento de Saida"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    // Starts at 0, which the label beside it explains as all invoices.
    editNFiscal_ = new QLineEdit(QStringLiteral("0"), this);
    editNFiscal_->setObjectName(QStringLiteral("EditNFiscal"));
    editNFiscal_->setMaximumWidth(90);
    makePeriodBoxes(this, editInicio_, editFim_, false);
    QPushButton *imprimir = makePrintButton(this, false);
    QPushButton *retorna = makeCloseButton(this, QStringLiteral("&Retorna"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(heading, 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("N.Fiscal N."), this), 1, 0);
    grid->addWidget(editNFiscal_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Informar 0 (zero) para todas"), this), 1, 2);
    grid->addWidget(new QLabel(entries ? QStringLiteral("Periodo de ") : QStringLiteral("Periodo "), this), 2, 0);
    grid->addLayout(periodRow(this, editInicio_, editFim_), 2, 1, 1, 2);
    grid->addLayout(buttonRow({imprimir, retorna}), 3, 0, 1, 3);

    new EnterChain(this, {editNFiscal_, editInicio_, editFim_, imprimir});
    runner_ = new ReportRunner(ctx_, this, imprimir);
    // build() reports no progress, so the runner's argument is ignored.
    runner_->build = [this](const ReportRunner::Progress &) { return build(); };
    closeAfterPrinting(*runner_, *this);
    setMinimumWidth(420);
}

std::optional<report::Document> MovementListScreen::build()
{
    // Without a valid period no document is made. Both ends are dereferenced below, so a returned
    // period must have both set.
    const auto period = checkPeriodFields(ctx_.prompt, editInicio_, editFim_, DateFailure::NamedError);
    if (!period)
        return std::nullopt;
    const report::QueryResult rows =
        buildMovementList(ctx_.db, {kind_, *period->start, *period->end, invoiceFilter(editNFiscal_->text())});
    // The query uses the parsed dates, while the heading takes its text from the fields.
    MovementListDocument doc(kind_, rows, readCompanyRow(ctx_.db),
                             movementPeriodText(kind_, dateFieldText(editInicio_), dateFieldText(editFim_)));
    // `rows` and `doc` are locals, so the layout is made while both still exist.
    return doc.layout();
}

} // namespace tavrin
