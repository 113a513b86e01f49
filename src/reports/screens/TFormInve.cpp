#include "reports/screens/TFormInve.h"

#include "reports/InventoryReport.h"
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

TFormInve::TFormInve(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormInve"));
    setWindowTitle(QStringLiteral("Relatorio - Inventario"));

    data_ = makeDateBox(this, "MaskData", false);
    familias_ = new FamilyChooser(FamilyForm::Spaced, this);
    familias_->setObjectName(QStringLiteral("ComboFamilia"));
    familias_->load(ctx_.db);
    // In the order of InventoryValue.
    valores_ = new OptionGroup(
        QString(), {QStringLiteral("Cusro Medio"), QStringLiteral("Custo Real"), QStringLiteral("Venda")},
        {QStringLiteral("RadioMedio"), QStringLiteral("RadioCusto"), QStringLiteral("RadioVenda")},
        int(InventoryValue::Custo), this);
    progresso_ = new ProgressBox(this);
    QPushButton *imprimir = makePrintButton(this, false);
    QPushButton *retorna = makeCloseButton(this, QStringLiteral("&Retorna"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Data do Inventario"), this), 0, 0);
    grid->addWidget(data_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Centro de Custo"), this), 1, 0);
    grid->addWidget(familias_, 1, 1);
    grid->addWidget(valores_, 2, 0, 1, 2);
    grid->addWidget(progresso_, 3, 0, 1, 2);
    grid->addLayout(buttonRow({imprimir, retorna}), 4, 0, 1, 2);

    new EnterChain(this, {data_, imprimir});
    runner_ = new ReportRunner(ctx_, this, imprimir);
    runner_->progress = progresso_;
    runner_->build = [this](const ReportRunner::Progress &progress) -> std::optional<report::Document> {
        const auto date = checkPeriodFields(ctx_.prompt, data_, nullptr, DateFailure::Inventory);
        if (!date)
            return std::nullopt;
        // Every product is recomputed, whichever family is listed.
        recomputeCounters(ctx_.db, *date->start, progress);
        rows_ = inventorySelection(ctx_.db, familias_->selection());
        const auto value = InventoryValue(valores_->index());
        TFormInvQui doc(rows_, readCompanyRow(ctx_.db), dateFieldText(data_), value);
        return doc.layout();
    };
    closeAfterPrinting(*runner_, *this);
    setMinimumWidth(420);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormInve)
