/*
 * Builds the inventory dialog, which has two separate outputs sharing one date box. Printing goes
 * through the ReportRunner: the date is checked, the product counters are recomputed in the
 * database, the rows are selected by family and then laid out. The SPED button runs writeSped()
 * instead, which builds its own inventory for the date, writes it to a chosen file and shows a
 * summary in the dialog. The two value option groups are independent: one serves the report, the
 * other the file.
 */
#include "reports/screens/TFormInve.h"

#include "data/NumberFormat.h"
#include "reports/InventoryReport.h"
#include "reports/SpedInventory.h"
#include "ui/AppContext.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/OptionGroup.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"
#include "ui/report/DateBox.h"
#include "ui/report/ReportScreenParts.h"
#include "ui/report/ReportWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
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
    // In the order of SpedValue.
    valorSped_ = new OptionGroup(
        QStringLiteral("Valor no arquivo SPED"), {QStringLiteral("Custo médio"), QStringLiteral("Custo real")},
        {QStringLiteral("RadioSpedMedio"), QStringLiteral("RadioSpedCusto")}, int(SpedValue::Medio), this);
    progresso_ = new ProgressBox(this);
    QPushButton *imprimir = makePrintButton(this, false);
    auto *sped = new QPushButton(QStringLiteral("&S-Arquivo SPED (Bloco H)"), this);
    sped->setObjectName(QStringLiteral("BtnSped"));
    sped->setAutoDefault(false);
    resumoSped_ = new QPlainTextEdit(this);
    resumoSped_->setObjectName(QStringLiteral("MemoSped"));
    resumoSped_->setReadOnly(true);
    // Hidden until writeSped() has a summary to show, so the dialog opens without an empty text
    // area.
    resumoSped_->setVisible(false);
    QPushButton *retorna = makeCloseButton(this, QStringLiteral("&Retorna"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Data do Inventario"), this), 0, 0);
    grid->addWidget(data_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Centro de Custo"), this), 1, 0);
    grid->addWidget(familias_, 1, 1);
    grid->addWidget(valores_, 2, 0, 1, 2);
    grid->addWidget(valorSped_, 3, 0, 1, 2);
    grid->addWidget(progresso_, 4, 0, 1, 2);
    grid->addWidget(resumoSped_, 5, 0, 1, 2);
    grid->addLayout(buttonRow({imprimir, sped, retorna}), 6, 0, 1, 2);
    connect(sped, &QPushButton::clicked, this, &TFormInve::writeSped);

    new EnterChain(this, {data_, imprimir});
    runner_ = new ReportRunner(ctx_, this, imprimir);
    runner_->progress = progresso_;
    // Runs in a fixed order: the date first, since a refused date must leave the counters
    // untouched; then the recount, since the selection that follows depends on the counters it
    // sets.
    runner_->build = [this](const ReportRunner::Progress &progress) -> std::optional<report::Document> {
        const auto date = checkPeriodFields(ctx_.prompt, data_, nullptr, DateFailure::Inventory);
        if (!date)
            return std::nullopt;
        // Every product is recomputed, whichever family is listed.
        recomputeCounters(ctx_.db, *date->start, progress);
        // Kept in a member rather than a local, so the rows outlive this call.
        rows_ = inventorySelection(ctx_.db, familias_->selection());
        const auto value = InventoryValue(valores_->index());
        TFormInvQui doc(rows_, readCompanyRow(ctx_.db), dateFieldText(data_), value);
        return doc.layout();
    };
    // Applies to the print path only; writeSped() does not use the runner, so the dialog stays
    // open and its summary can be read.
    closeAfterPrinting(*runner_, *this);
    setMinimumWidth(420);
}

// Checks the date, asks for the target file, then builds, writes and reports. The family chooser
// and valores_ play no part: only the date and valorSped_ shape the file. A refused date or an
// empty file name ends it before anything is built.
void TFormInve::writeSped()
{
    const auto date = checkPeriodFields(ctx_.prompt, data_, nullptr, DateFailure::Inventory);
    if (!date)
        return;
    // The suggested name carries the date, which is why the date is checked before the dialog
    // opens: 31 January 2024 gives BlocoH-20240131.txt.
    const QString file =
        ctx_.prompt.saveFile(QStringLiteral("Arquivo SPED (Bloco H)"), QStringLiteral("Arquivo texto (*.txt)"),
                             QStringLiteral("BlocoH-%1.txt").arg(date->start->toString(QStringLiteral("yyyyMMdd"))));
    if (file.isEmpty())
        return;
    // The build and the write both run inside guarded(), which is given the prompt. The `return`
    // in the failure branch leaves only this lambda, skipping the summary and the success message.
    guarded(ctx_.prompt, [&] {
        const SpedInventory inv = buildSpedInventory(ctx_.db, *date->start, SpedValue(valorSped_->index()),
                                                     [this](int row, int rows) { progresso_->step(row, rows); });
        QString error;
        if (!writeSpedInventory(inv, file, &error)) {
            ctx_.prompt.message(QStringLiteral("Não foi possível gravar o arquivo ") + file + QStringLiteral(": ") +
                                error);
            return;
        }
        const QStringList summary = spedSummary(inv);
        resumoSped_->setPlainText(summary.join(u'\n'));
        resumoSped_->setVisible(true);
        // The message repeats just the first two summary lines, while the full list goes to the
        // text area; mid() simply returns fewer when the list is shorter. The two notes below are
        // appended only when they apply.
        QString text = QStringLiteral("Arquivo gravado: ") + file + u'\n' + summary.mid(0, 2).join(u'\n');
        if (inv.differsFromReport())
            text += QStringLiteral("\nO total difere do relatório de inventário (") +
                    formatNumber(QStringLiteral("##,##0.00"), inv.reportTotal) + QStringLiteral("): veja a lista.");
        if (!inv.negatives.empty())
            text +=
                QStringLiteral("\n%1 produto(s) com saldo negativo ficaram fora do arquivo.").arg(inv.negatives.size());
        ctx_.prompt.message(text);
    });
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormInve)
