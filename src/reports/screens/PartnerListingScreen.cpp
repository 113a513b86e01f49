/*
 * Builds one dialog that serves both the supplier and the client listing: the PartnerKind given at
 * construction picks the captions, the object name and the rows read. Printing goes through the
 * runner, whose build callback queries the partners in the chosen order, hands them to a document
 * with the company row and returns its layout. No rows are kept in the dialog, so each print reads
 * the database again.
 */
#include "reports/screens/PartnerListingScreen.h"

#include "ui/AppContext.h"
#include "ui/Fields.h"
#include "ui/report/ReportScreenParts.h"
#include "ui/report/ReportWidgets.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tavrin {

PartnerListingScreen::PartnerListingScreen(AppContext &ctx, PartnerKind kind, QWidget *parent)
    : QDialog(parent), ctx_(ctx)
{
    const bool suppliers = kind == PartnerKind::Suppliers;
    setObjectName(suppliers ? QStringLiteral("FormRelFor") : QStringLiteral("FormRelCli"));
    setWindowTitle(suppliers ? QStringLiteral("Relacao de Fornecedor") : QStringLiteral("Relação de Clientes"));

    auto *heading =
        new QLabel(suppliers ? QStringLiteral("Listagem de Fornecedor") : QStringLiteral("Listagem de Clientes"), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    auto *ordem = new QGroupBox(QStringLiteral("| Ordem de Impressao |"), this);
    codigo_ = new QRadioButton(QStringLiteral("Codigo"), ordem);
    codigo_->setObjectName(QStringLiteral("RadioCodigo"));
    alfabetica_ = new QRadioButton(QStringLiteral("Alfabetica"), ordem);
    alfabetica_->setObjectName(QStringLiteral("RadioAlfabetica"));
    // Both radios have the group box as parent, so Qt keeps them exclusive. One is checked from
    // the start, which lets the callback test alfabetica_ alone: unchecked means code order.
    codigo_->setChecked(true);
    auto *ordemLay = new QVBoxLayout(ordem);
    ordemLay->addWidget(codigo_);
    ordemLay->addWidget(alfabetica_);
    QPushButton *retornar = makeCloseButton(this, QStringLiteral("&Retornar"));
    QPushButton *imprimir = makePrintButton(this, false);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(heading);
    lay->addWidget(ordem);
    lay->addLayout(buttonRow({retornar, imprimir}));

    new EnterChain(this, {codigo_, alfabetica_, imprimir});
    runner_ = new ReportRunner(ctx_, this, imprimir);
    // kind is captured by value because the constructor's parameter is gone by the time a print
    // calls this.
    runner_->build = [this, kind](const ReportRunner::Progress &) -> std::optional<report::Document> {
        const report::QueryResult partners = readPartnerListing(ctx_.db, kind, alfabetica_->isChecked());
        PartnerListingDocument doc(kind, partners, readCompanyRow(ctx_.db));
        return doc.layout();
    };
    closeAfterPrinting(*runner_, *this);
    setMinimumWidth(340);
}

} // namespace tavrin
