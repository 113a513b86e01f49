/*
 * Builds the minimum stock dialog, which has no input besides its two buttons. On a print the
 * callback reads the rows into rows_, lays out the document with the company row, and the dialog
 * closes afterwards.
 */
#include "reports/screens/TFormEstMin.h"

#include "reports/MinimumExpiryReports.h"
#include "ui/AppContext.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"
#include "ui/report/ReportScreenParts.h"
#include "ui/report/ReportWidgets.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin {

TFormEstMin::TFormEstMin(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormEstMin"));
    setWindowTitle(QStringLiteral("Listagem de Estoque Minimo"));

    // No date box: the listing compares the current counters, whatever the date.
    progresso_ = new ProgressBox(this);
    QPushButton *imprimir = makePrintButton(this, false);
    QPushButton *retorna = makeCloseButton(this, QStringLiteral("&Retorna"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(progresso_);
    lay->addLayout(buttonRow({imprimir, retorna}));
    // With no box to fill in, the focus starts on the print button.
    imprimir->setFocus();

    runner_ = new ReportRunner(ctx_, this, imprimir);
    runner_->progress = progresso_;
    runner_->allowPdf = false;
    runner_->build = [this](const ReportRunner::Progress &) -> std::optional<report::Document> {
        // Replaces the rows of any earlier run, so nothing has to be cleared first.
        rows_ = minimumStockRows(ctx_.db);
        TFormMinQui doc(rows_, readCompanyRow(ctx_.db));
        return doc.layout();
    };
    closeAfterPrinting(*runner_, *this);
    setMinimumWidth(360);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormEstMin)
