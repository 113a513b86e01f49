/*
 * Builds the expiry dialog around one date. On a print the callback checks the date, locks the
 * return button, recomputes the stock of expired products and then reads the rows to list into
 * rows_ for the document. The recomputation and the query take the same date, and their order
 * matters.
 */
#include "reports/screens/TFormDatValid.h"

#include "reports/MinimumExpiryReports.h"
#include "ui/AppContext.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"
#include "ui/report/DateBox.h"
#include "ui/report/ReportScreenParts.h"
#include "ui/report/ReportWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace tavrin {

TFormDatValid::TFormDatValid(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormDatValid"));
    setWindowTitle(QStringLiteral("Relatório de Produto por data de validade"));

    saida_ = new OutputChoice(false, this);
    data_ = makeDateBox(this, "MaskData", true);
    progresso_ = new ProgressBox(this);
    QPushButton *imprimir = makePrintButton(this, false);
    retornar_ = makeCloseButton(this, QStringLiteral("&Retornar"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(saida_, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Data para verificação"), this), 1, 0);
    grid->addWidget(data_, 1, 1);
    grid->addWidget(progresso_, 2, 0, 1, 2);
    grid->addLayout(buttonRow({imprimir, retornar_}), 3, 0, 1, 2);

    new EnterChain(this, {data_, imprimir});
    runner_ = new ReportRunner(ctx_, this, imprimir);
    runner_->output = saida_;
    runner_->progress = progresso_;
    runner_->build = [this](const ReportRunner::Progress &progress) -> std::optional<report::Document> {
        // There is one date box, so the end field is null and only start is read from the result.
        const auto date = checkPeriodFields(ctx_.prompt, data_, nullptr, DateFailure::Silent);
        if (!date)
            return std::nullopt;
        // Done after the date check, so a refused date leaves the button as it was.
        retornar_->setEnabled(false);
        // Gives the button back on every way out of the callback, an exception from the database
        // work included, and not before the layout is finished.
        const auto giveBack = qScopeGuard([this] { retornar_->setEnabled(true); });
        // Must come before expiredRows(), which would otherwise list from stock figures not yet
        // recomputed.
        recomputeExpiredStock(ctx_.db, *date->start, progress);
        rows_ = expiredRows(ctx_.db, *date->start);
        TFormDatValidQ doc(rows_, readCompanyRow(ctx_.db));
        return doc.layout();
    };
    closeAfterPrinting(*runner_, *this);
    data_->setFocus(); // the screen opens on its date
    setMinimumWidth(400);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormDatValid)
