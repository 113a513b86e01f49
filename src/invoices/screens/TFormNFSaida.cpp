/*
 * Runs the exit of goods to a client against a cost centre, typed or filled from an NF-e. The base
 * screen keeps the items and does the posting; this one turns its header boxes into the posted
 * header or the printed sheet. An event filter carries the cost centre picked in the list into the
 * code box, and checks that box when it is left. The sheet is built from what the screen shows, so
 * it has to be printed before processing, which clears the items once they are posted.
 */
#include "invoices/screens/TFormNFSaida.h"

#include "data/Helpers.h"
#include "invoices/InvoiceSheets.h"
#include "invoices/screens/NfeItemChoice.h"
#include "shell/OperatorSession.h"
#include "stock/Movement.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/LookupBoxes.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"
#include "ui/report/ReportWidgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

TFormNFSaida::TFormNFSaida(AppContext &ctx, QWidget *parent) : InvoiceScreen(ctx, InvoiceKind::Saida, parent)
{
    setObjectName(QStringLiteral("FormNFSaida"));
    setWindowTitle(QStringLiteral(".: Saida de Diversos Itens :."));
    documento_ = box("EditDocumento", true, 120);
    data_ = box("MaskData", false, 80);
    makeDateField(data_);
    historico_ = box("EditHistorico");
    ccusto_ = box("EditCCusto", true, 80);
    // ClientBox brings its own line edit, look-up and name label; cliente_ and clienteNome_ merely
    // point into it, so it must be created before they are set.
    client_ = new ClientBox(
        ctx_,
        {.nameOf = [&db = ctx_.db](const QString &code) { return clientName(db, code); }, .notFound = kClientNotFound},
        this);
    cliente_ = client_->box();
    pedido_ = box("EditPedido", false, 120);
    ccustoList_ = new QComboBox(this);
    ccustoList_->setObjectName(QStringLiteral("ComboCCusto"));
    ccustoNome_ = new QLabel(QStringLiteral("+"), this);
    ccustoNome_->setObjectName(QStringLiteral("LabelCCusto"));
    clienteNome_ = client_->nameLabel();
    QPushButton *btnProcessar = commandButton(this, QStringLiteral("&Processar Saida"), QStringLiteral("BtnProcessar"));
    QPushButton *btnImprimir = commandButton(this, QStringLiteral("&Imprimir"), QStringLiteral("BtnImprimir"));
    QPushButton *btnXml = commandButton(this, QStringLiteral("&X-Importar XML"), QStringLiteral("BtnImportarXml"));
    QPushButton *btnRetornar = commandButton(this, QStringLiteral("&Retornar"), QStringLiteral("BtnRetornar"));

    auto *header = new QGridLayout;
    auto caption = [this](const QString &t) { return new QLabel(t, this); };
    header->addWidget(caption(QStringLiteral("Documento")), 0, 0);
    header->addWidget(documento_, 0, 1);
    header->addWidget(caption(QStringLiteral("Data")), 0, 2);
    header->addWidget(data_, 0, 3);
    header->addWidget(caption(QStringLiteral("Histórico")), 1, 0);
    header->addWidget(historico_, 1, 1, 1, 5);
    header->addWidget(caption(QStringLiteral("Centro de Custo")), 2, 0);
    auto *cc = new QHBoxLayout;
    cc->addWidget(ccusto_);
    cc->addWidget(ccustoNome_);
    cc->addWidget(ccustoList_, 1);
    header->addLayout(cc, 2, 1, 1, 5);
    header->addWidget(caption(QStringLiteral("Cliente")), 3, 0);
    header->addWidget(client_, 3, 1, 1, 5);
    header->addWidget(caption(QStringLiteral("Pedido Numero")), 4, 0);
    header->addWidget(pedido_, 4, 1);
    header->setColumnStretch(5, 1);
    finish(QStringLiteral("| Saida de Mercadoria l |"), header, {documento_, data_, historico_, ccusto_, cliente_},
           {btnProcessar, btnImprimir, btnXml, btnTrocar_, btnRetornar});
    // Tab goes from the history to the cost-centre code, the same step the Enter path takes.
    setTabOrder(historico_, ccusto_);

    for (QWidget *w : {static_cast<QWidget *>(ccusto_), static_cast<QWidget *>(ccustoList_)})
        w->installEventFilter(this);
    connect(btnProcessar, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { process(); }));
    connect(btnImprimir, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { printSheet(); }));
    connect(btnXml, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { importXml(); }));
    connect(btnRetornar, &QPushButton::clicked, this, &QDialog::reject);

    guarded(ctx_.prompt, [this] { ccustoList_->addItems(costCentreLines(ctx_.db)); });
    // On an empty list index 0 selects nothing. The code box starts at 0, and its label shows "+"
    // until a code is checked.
    ccustoList_->setCurrentIndex(0);
    ccusto_->setText(QStringLiteral("0"));
}

bool TFormNFSaida::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ccustoList_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // With the popup open, Enter is left to it for picking a line. With it closed, moving the
        // focus first makes the list lose it, which writes the picked code through
        // leaveCostCentreList; selectAll then marks that new code. Returning true keeps Enter from
        // reaching the dialog's default button.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !ccustoList_->view()->isVisible()) {
            ccusto_->setFocus(Qt::TabFocusReason); // Enter in the list goes to the cost-centre box
            ccusto_->selectAll();
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut && isVisible() && isRealFocusOut(static_cast<QFocusEvent *>(event))) {
        if (watched == ccustoList_)
            leaveCostCentreList();
        else if (watched == ccusto_)
            guarded(ctx_.prompt, [this] { leaveCostCentre(); });
    }
    return InvoiceScreen::eventFilter(watched, event);
}

// The code is taken from the text of the line itself, with no database read. It replaces whatever
// the code box held, even if the operator only passed through the list.
void TFormNFSaida::leaveCostCentreList()
{
    ccusto_->setText(costCentreCodeOfLine(ccustoList_->currentText()));
}

void TFormNFSaida::leaveCostCentre()
{
    checkCodeBox(ccusto_, ccustoNome_,
                 {.nameOf = [&db = ctx_.db](const QString &code) { return costCentreName(db, code); },
                  .normalise = wholeNumberText});
}

void TFormNFSaida::printSheet()
{
    ExitSheetHeader h;
    h.ccustoCode = ccusto_->text();
    // This name is the one the last check left in the label, whereas the client's is looked up
    // again from its code.
    h.ccustoName = ccustoNome_->text();
    h.clienteCode = cliente_->text();
    h.clienteNome = clientName(ctx_.db, cliente_->text());
    h.historico = historico_->text();
    h.documento = documento_->text();
    h.pedido = pedido_->text();
    showReport(ctx_, exitSheet(items(), readCompanyRow(ctx_.db), h), this);
}

void TFormNFSaida::process()
{
    // By position, the client is fourth and the cost centre fifth. The order number stays empty
    // here: pedido_ goes to the printed sheet only.
    InvoiceHeader h{documento_->text(), dateFieldText(data_), historico_->text(),
                    cliente_->text(),   ccusto_->text(),      {}};
    if (!postList(h, data_))
        return;
    // The cost centre, as postList left it, stays in its box for the next exit, which is why it is
    // not cleared below with the others.
    ccusto_->setText(h.ccusto);
    listPosted();
    for (QLineEdit *e : {documento_, data_, historico_, cliente_})
        e->clear();
    clienteNome_->clear();
    documento_->setFocus(Qt::OtherFocusReason);
}

void TFormNFSaida::importXml()
{
    const auto doc = pickNfeFile(ctx_.prompt);
    if (!doc)
        return;
    refuseIfImported(ctx_.db, doc->chave);
    // An empty reason lets the import go on. The test comes before the client question, so no
    // client is registered for a document that is then refused.
    if (const QString why = outgoingRefusal(*doc, companyDocument(ctx_.db)); !why.isEmpty()) {
        ctx_.prompt.message(why);
        return;
    }
    // A recipient not registered is offered for registration, or the exit goes to no client.
    ImportedDocument imp{*doc, 0, {}};
    // A recipient without a document number raises no question. That case and a declined
    // registration both leave parceiro at 0, which does not stop an exit as it would an entry.
    if (const auto code = clientByDocument(ctx_.db, doc->destinatario.document()))
        imp.parceiro = *code;
    else if (!doc->destinatario.document().isEmpty() &&
             ctx_.prompt.question(clientNotRegisteredQuestion(doc->destinatario), QStringLiteral("NF-e")))
        imp.parceiro = registerClient(ctx_.db, doc->destinatario);
    imp.matches = matchOutgoing(ctx_.db, imp.doc);
    if (!resolveOpenItems(imp))
        return;
    documento_->setText(QString::number(imp.doc.numero));
    data_->setText(formatDate(imp.doc.emissao));
    // Client 57 is shown as "57", but 0 gives an empty box and not a "0".
    client_->showCode(imp.parceiro ? QString::number(imp.parceiro) : QString());
    showImported(std::move(imp));
    historico_->setFocus(Qt::OtherFocusReason);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormNFSaida)
