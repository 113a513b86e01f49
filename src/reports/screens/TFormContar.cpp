/*
 * Builds the count sheet dialog: a family, a balance filter and a print order, with no period to
 * check. On a print the callback gathers these into a CountSheetChoice, the runner fetches the
 * rows into rela_, and the document is laid out from that table. The three choices are read at
 * print time, so changes made before pressing the button count.
 */
#include "reports/screens/TFormContar.h"

#include "reports/CountSheetReport.h"
#include "ui/AppContext.h"
#include "ui/Fields.h"
#include "ui/OptionGroup.h"
#include "ui/ScreenRegistry.h"
#include "ui/report/ReportScreenParts.h"
#include "ui/report/ReportWidgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace tavrin {

TFormContar::TFormContar(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx), rela_(makeCountSheetTable())
{
    setObjectName(QStringLiteral("FormContar"));
    setWindowTitle(QStringLiteral("Listagem para Contar Estoque"));

    familias_ = new FamilyChooser(FamilyForm::Spaced, this);
    familias_->setObjectName(QStringLiteral("ComboFamilia"));
    familias_->load(ctx_.db);
    filtros_ =
        new OptionGroup(QStringLiteral("| Filtros |"), {QStringLiteral("Somente com saldos"), QStringLiteral("Todos")},
                        {QStringLiteral("RadioSaldos"), QStringLiteral("RadioTodos")}, 1, this);
    ordem_ = new OptionGroup(QStringLiteral("| Ordem de Impressao |"),
                             {QStringLiteral("Codigo"), QStringLiteral("Alfabetica")},
                             {QStringLiteral("RadioCodigo"), QStringLiteral("RadioAlfabetica")}, 0, this);
    progresso_ = new ProgressBox(this);
    QPushButton *imprimir = makePrintButton(this, false);
    QPushButton *retorna = makeCloseButton(this, QStringLiteral("&Retorna"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Grupo/Familia"), this), 0, 0, 1, 2);
    grid->addWidget(familias_, 1, 0, 1, 2);
    grid->addWidget(filtros_, 2, 0);
    grid->addWidget(ordem_, 2, 1);
    grid->addWidget(progresso_, 3, 0, 1, 2);
    grid->addLayout(buttonRow({imprimir, retorna}), 4, 0, 1, 2);

    // Enter goes from the family to the print button and passes over the filter and the order.
    new EnterChain(this, {familias_, imprimir});
    runner_ = new ReportRunner(ctx_, this, imprimir);
    runner_->progress = progresso_;
    // There is no input to refuse here, so the callback has no empty return: an empty selection of
    // rows still goes on to the layout.
    runner_->build = [this](const ReportRunner::Progress &) -> std::optional<report::Document> {
        CountSheetChoice choice;
        choice.family = familias_->selection();
        // The indexes follow the caption lists given above: in filtros_ 0 is "Somente com saldos",
        // and in ordem_ 1 is "Alfabetica". Reordering either list means changing its comparison
        // too.
        choice.onlyWithBalance = filtros_->index() == 0;
        choice.alphabetical = ordem_->index() == 1;
        // choice is a local captured by reference, which holds as long as the fill runs inside
        // this call; the document below reads rela_ straight after it.
        runner_->fetch([&](const ReportRunner::Progress &step) { fillCountSheet(ctx_.db, choice, rela_, step); });
        TFormConQui doc(rela_, readCompanyRow(ctx_.db));
        return doc.layout();
    };
    closeAfterPrinting(*runner_, *this);
    setMinimumWidth(420);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormContar)
