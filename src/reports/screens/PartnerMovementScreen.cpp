/*
 * Lays out the period, drop-down, valuation and progress widgets shared by the partner movement
 * screens, and wraps each screen's own report step. A subclass passes its texts, choices and empty
 * table in a Setup, then calls setBuild() from its constructor body, once the runner exists. On a
 * print the wrapper empties the table, checks the period and only then calls the subclass's step,
 * which fills table_.
 */
#include "reports/screens/PartnerMovementScreen.h"

#include "ui/AppContext.h"
#include "ui/Fields.h"
#include "ui/report/ReportScreenParts.h"
#include "ui/report/ReportWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

// The table is moved out of setup in the initialiser list, so the body may read the other members
// of setup but not setup.table.
PartnerMovementScreen::PartnerMovementScreen(AppContext &ctx, Setup setup, QWidget *parent)
    : QDialog(parent), ctx_(ctx), table_(std::move(setup.table))
{
    setObjectName(QString::fromLatin1(setup.objectName));
    setWindowTitle(setup.caption);

    makePeriodBoxes(this, editInicio_, editFim_, true);
    chooser_ = new QComboBox(this);
    chooser_->setObjectName(QString::fromLatin1(setup.chooserName));
    chooser_->addItems(setup.items);
    // With no items the index is -1 and currentText() is empty; otherwise the first item is
    // chosen.
    chooser_->setCurrentIndex(setup.items.isEmpty() ? -1 : 0);
    valuation_ = new ValuationChoice(Valuation::Custo, this);
    valuation_->setObjectName(QStringLiteral("RadioValores"));
    progress_ = new ProgressBox(this);
    QPushButton *imprimir = makePrintButton(this, true);
    QPushButton *retorna =
        makeCloseButton(this, QStringLiteral("&Retorna"), QStringLiteral("Retornar ao menu principal"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Periodo"), this), 0, 0);
    grid->addLayout(periodRow(this, editInicio_, editFim_, QStringLiteral("a ")), 0, 1);
    grid->addWidget(new QLabel(setup.chooserLabel, this), 1, 0);
    grid->addWidget(chooser_, 1, 1);
    grid->addWidget(valuation_, 2, 0, 1, 2);
    grid->addWidget(progress_, 3, 0, 1, 2);
    grid->addLayout(buttonRow({imprimir, retorna}), 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    new EnterChain(this, {editInicio_, editFim_, chooser_, imprimir});
    runner_ = new ReportRunner(ctx_, this, imprimir);
    runner_->progress = progress_;
    setMinimumWidth(480);
}

void PartnerMovementScreen::setBuild(Build build, bool closesAfterPrinting)
{
    runner_->build =
        [this, build = std::move(build)](const ReportRunner::Progress &progress) -> std::optional<report::Document> {
        // Cleared before the dates are checked, so a refused period leaves an empty table rather
        // than the rows of the run before.
        table_.clear();
        const auto period = checkPeriodFields(ctx_.prompt, editInicio_, editFim_, DateFailure::Silent);
        if (!period)
            return std::nullopt;
        return build(*period->start, *period->end, progress);
    };
    if (closesAfterPrinting)
        closeAfterPrinting(*runner_, *this);
}

QString PartnerMovementScreen::periodText() const
{
    // Reads the boxes at the time of the call. The build steps call it after the period check, so
    // the text is that of the period being printed.
    return periodDeText(dateFieldText(editInicio_), dateFieldText(editFim_));
}

} // namespace tavrin
