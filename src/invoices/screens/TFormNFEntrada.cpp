/*
 * Runs the entry of a supplier's invoice: header boxes above the item list kept by the base
 * screen, filled by hand, from a purchase order or from an NF-e file. All three ways end in
 * process, which hands the boxes to postList and empties the screen only after it reports success.
 * Look-ups open other screens and come back through the shared string CodigoSelecionado, cleared
 * before the opening and read right after it.
 */
#include "invoices/screens/TFormNFEntrada.h"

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
#include "ui/Layout.h"
#include "ui/LookupBoxes.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"
#include "ui/report/ReportWidgets.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

TFormNFEntrada::TFormNFEntrada(AppContext &ctx, QWidget *parent) : InvoiceScreen(ctx, InvoiceKind::Entrada, parent)
{
    setObjectName(QStringLiteral("FormNFEntrada"));
    setWindowTitle(QStringLiteral(".: Entrada N. Fiscais :."));
    numero_ = box("EditNumero", true, 120);
    data_ = box("MaskData", false, 80);
    makeDateField(data_);
    observacao_ = box("EditObservacao");
    fornecedor_ = box("EditFornecedor", true, 80);
    pedido_ = box("EditPedido", true, 80);
    fornecedorNome_ = new QLabel(QString(), this);
    fornecedorNome_->setObjectName(QStringLiteral("LabelFornecedor"));
    btnFornecedor_ =
        searchButton(this, QStringLiteral("BtnFornecedor"), QStringLiteral("Localizar o fornecedor"), fornecedor_);
    btnVer_ = commandButton(this, QStringLiteral("Ver Pedidos"), QStringLiteral("BtnVerPedidos"));
    // The pending orders list is a screen of the purchasing side; until it is built, the
    // button stays disabled.
    btnVer_->setEnabled(registeredScreens().contains(QStringLiteral("TFormVerPedComp")));
    btnImportar_ = commandButton(this, QStringLiteral("Importar Pedido"), QStringLiteral("BtnImportarPedido"));
    btnProcessar_ = commandButton(this, QStringLiteral("&Processar entrada"), QStringLiteral("BtnProcessar"));
    btnImprimir_ = commandButton(this, QStringLiteral("Imprimir Saida"), QStringLiteral("BtnImprimir"));
    btnXml_ = commandButton(this, QStringLiteral("&X-Importar XML"), QStringLiteral("BtnImportarXml"));
    btnRetornar_ = commandButton(this, QStringLiteral("&Retornar"), QStringLiteral("BtnRetornar"));
    // layOutHeader runs while these arguments are built, so its boxes and buttons must exist by
    // now. The boxes listed are the header's Enter path, which leaves out the order number.
    finish(QStringLiteral("| Entrada de Nota Fiscal |"), layOutHeader(), {numero_, data_, observacao_, fornecedor_},
           {btnProcessar_, btnImprimir_, btnXml_, btnTrocar_, btnRetornar_});
    fornecedor_->installEventFilter(this);
    connectCommands();
}

QLayout *TFormNFEntrada::layOutHeader()
{
    auto caption = [this](const QString &t) { return new QLabel(t, this); };
    using namespace layout;
    QGridLayout *header = grid({{0, 0, caption(QStringLiteral("Nota Fiscal N."))},
                                {0, 1, numero_},
                                {0, 2, caption(QStringLiteral("Data"))},
                                {0, 3, data_},
                                {1, 0, caption(QStringLiteral("Pedido/Obs"))},
                                {1, 1, observacao_, 1, 5},
                                {2, 0, caption(QStringLiteral("Fornecedor"))},
                                {2, 1, row({fornecedor_, btnFornecedor_, {fornecedorNome_, 1}}), 1, 5},
                                {3, 0, caption(QStringLiteral("Pedido Numero"))},
                                {3, 1, row({pedido_, btnVer_, btnImportar_, stretch()}), 1, 5}});
    // Column 5 takes the spare width: the rows spanning columns 1 to 5 grow with the window, while
    // the number and date boxes in columns 1 and 3 do not.
    header->setColumnStretch(5, 1);
    return header;
}

void TFormNFEntrada::connectCommands()
{
    connect(btnFornecedor_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] {
                CodigoSelecionado().clear();
                openScreen(ctx_, QStringLiteral("TFormBuscaFor"), this);
                if (!CodigoSelecionado().trimmed().isEmpty()) {
                    fornecedor_->setText(CodigoSelecionado().trimmed());
                    fornecedorNome_->setText(supplierName(ctx_.db, fornecedor_->text()).value_or(QString()));
                }
                // The focus returns even when nothing was picked, so leaving the box later runs
                // leaveSupplier on whatever code it holds.
                fornecedor_->setFocus(Qt::OtherFocusReason);
            }));
    connect(btnVer_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { showOrders(); }));
    connect(btnImportar_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { onImportOrder(); }));
    connect(btnProcessar_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { process(); }));
    connect(btnImprimir_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { printSheet(); }));
    connect(btnXml_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { importXml(); }));
    connect(btnRetornar_, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormNFEntrada::eventFilter(QObject *watched, QEvent *event)
{
    // Focus lost because the dialog is being hidden must not start a look-up, hence the isVisible
    // test. The event is not consumed here: it goes on to the base screen either way.
    if (watched == fornecedor_ && event->type() == QEvent::FocusOut && isVisible() &&
        isRealFocusOut(static_cast<QFocusEvent *>(event)))
        guarded(ctx_.prompt, [this] { leaveSupplier(); });
    return InvoiceScreen::eventFilter(watched, event);
}

void TFormNFEntrada::leaveSupplier()
{
    if (const auto nome = supplierName(ctx_.db, fornecedor_->text())) {
        fornecedorNome_->setText(*nome);
        return;
    }
    ctx_.prompt.message(kSupplierNotFound);
    // The unknown code gives way to the supplier of the last product as a suggestion; with the
    // focus back in the box, that code is checked in its turn when the box is left.
    fornecedor_->setText(lastProductSupplier());
    fornecedor_->setFocus(Qt::OtherFocusReason);
}

void TFormNFEntrada::showOrders()
{
    CodigoSelecionado().clear();
    openScreen(ctx_, QStringLiteral("TFormVerPedComp"), this);
    if (!CodigoSelecionado().trimmed().isEmpty())
        pedido_->setText(CodigoSelecionado().trimmed());
}

void TFormNFEntrada::onImportOrder()
{
    QString orderText = pedido_->text();
    // importOrder can change the text it is given, so the box is rewritten from orderText whether
    // or not an order was found.
    const auto order = importOrder(ctx_.db, orderText);
    pedido_->setText(orderText);
    if (order) {
        fornecedor_->setText(QString::number(order->fornecedor));
        fornecedorNome_->setText(supplierName(ctx_.db, fornecedor_->text()).value_or(QString()));
        observacao_->setText(importedOrderObservation(order->codigo));
        // The order's items join those already listed, so one invoice can gather several orders.
        appendItems(order->items);
    }
    refreshList();
    numero_->setFocus(Qt::OtherFocusReason);
}

void TFormNFEntrada::printSheet()
{
    showReport(ctx_, entrySheet(items(), readCompanyRow(ctx_.db)), this);
}

void TFormNFEntrada::process()
{
    // The members are set by position: the fifth, the cost centre, stays empty in an entry, and
    // the sixth is the order number.
    InvoiceHeader h{numero_->text(), dateFieldText(data_), observacao_->text(), fornecedor_->text(), {},
                    pedido_->text()};
    if (!postList(h, data_))
        return;
    // The order box takes its number back from the header that postList worked on, and is not
    // among the boxes cleared below. When posting fails the method has already returned, so the
    // typed data stays for another try.
    pedido_->setText(h.pedido);
    listPosted();
    for (QLineEdit *e : {numero_, data_, observacao_, fornecedor_})
        e->clear();
    fornecedorNome_->clear();
    numero_->setFocus(Qt::OtherFocusReason);
}

// Whatever can stop the import comes before the first box is filled, so a refusal, a cancelled
// dialog or an item without a product leaves the boxes and the list as they were.
void TFormNFEntrada::importXml()
{
    const auto doc = pickNfeFile(ctx_.prompt);
    if (!doc)
        return;
    refuseIfImported(ctx_.db, doc->chave);
    const QString company = companyDocument(ctx_.db);
    // With no company document on record the check is skipped; otherwise a document addressed to
    // someone else goes on only if the operator agrees.
    if (!company.isEmpty() && doc->destinatario.document() != company &&
        !ctx_.prompt.question(notForThisCompanyQuestion(doc->destinatario), QStringLiteral("NF-e")))
        return;
    ImportedDocument imp{*doc, 0, {}};
    // An entry needs a supplier, so declining the registration ends the import. The code is
    // settled here because matchIncoming takes it to find the products.
    if (const auto code = supplierByDocument(ctx_.db, doc->emitente.document()))
        imp.parceiro = *code;
    else if (ctx_.prompt.question(supplierNotRegisteredQuestion(doc->emitente), QStringLiteral("NF-e")))
        imp.parceiro = registerSupplier(ctx_.db, doc->emitente, OperatorSession::current().operatorName);
    else
        return;
    imp.matches = matchIncoming(ctx_.db, imp.parceiro, imp.doc);
    if (!resolveOpenItems(imp))
        return;
    numero_->setText(QString::number(imp.doc.numero));
    data_->setText(formatDate(imp.doc.emissao));
    fornecedor_->setText(QString::number(imp.parceiro));
    fornecedorNome_->setText(supplierName(ctx_.db, fornecedor_->text()).value_or(QString()));
    // This gives imp away, so it has to follow the lines that fill the boxes from it.
    showImported(std::move(imp));
    observacao_->setFocus(Qt::OtherFocusReason);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormNFEntrada)
