#include "invoices/screens/TFormNFEntrada.h"

#include "data/Helpers.h"
#include "invoices/InvoiceSheets.h"
#include "invoices/screens/NfeItemChoice.h"
#include "shell/OperatorSession.h"
#include "stock/Movement.h"
#include "stock/screens/PostingBoxes.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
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
    QPushButton *btnFornecedor = commandButton(this, QStringLiteral("..."), QStringLiteral("BtnFornecedor"));
    btnFornecedor->setFocusPolicy(Qt::NoFocus);
    btnFornecedor->setFixedWidth(28);
    btnFornecedor->setToolTip(QStringLiteral("Localizar o fornecedor"));
    QPushButton *btnVer = commandButton(this, QStringLiteral("Ver Pedidos"), QStringLiteral("BtnVerPedidos"));
    // The pending orders list is a screen of the purchasing side; until it is built, the
    // button stays disabled.
    btnVer->setEnabled(registeredScreens().contains(QStringLiteral("TFormVerPedComp")));
    QPushButton *btnImportar =
        commandButton(this, QStringLiteral("Importar Pedido"), QStringLiteral("BtnImportarPedido"));
    QPushButton *btnProcessar =
        commandButton(this, QStringLiteral("&Processar entrada"), QStringLiteral("BtnProcessar"));
    QPushButton *btnImprimir = commandButton(this, QStringLiteral("Imprimir Saida"), QStringLiteral("BtnImprimir"));
    QPushButton *btnXml = commandButton(this, QStringLiteral("&X-Importar XML"), QStringLiteral("BtnImportarXml"));
    QPushButton *btnRetornar = commandButton(this, QStringLiteral("&Retornar"), QStringLiteral("BtnRetornar"));

    auto *header = new QGridLayout;
    auto caption = [this](const QString &t) { return new QLabel(t, this); };
    header->addWidget(caption(QStringLiteral("Nota Fiscal N.")), 0, 0);
    header->addWidget(numero_, 0, 1);
    header->addWidget(caption(QStringLiteral("Data")), 0, 2);
    header->addWidget(data_, 0, 3);
    header->addWidget(caption(QStringLiteral("Pedido/Obs")), 1, 0);
    header->addWidget(observacao_, 1, 1, 1, 5);
    header->addWidget(caption(QStringLiteral("Fornecedor")), 2, 0);
    auto *forne = new QHBoxLayout;
    forne->addWidget(fornecedor_);
    forne->addWidget(btnFornecedor);
    forne->addWidget(fornecedorNome_, 1);
    header->addLayout(forne, 2, 1, 1, 5);
    header->addWidget(caption(QStringLiteral("Pedido Numero")), 3, 0);
    auto *order = new QHBoxLayout;
    order->addWidget(pedido_);
    order->addWidget(btnVer);
    order->addWidget(btnImportar);
    order->addStretch();
    header->addLayout(order, 3, 1, 1, 5);
    header->setColumnStretch(5, 1);
    finish(QStringLiteral("| Entrada de Nota Fiscal |"), header, {numero_, data_, observacao_, fornecedor_},
           {btnProcessar, btnImprimir, btnXml, btnTrocar_, btnRetornar});

    fornecedor_->installEventFilter(this);
    searchOnF4(fornecedor_, btnFornecedor);
    connect(btnFornecedor, &QPushButton::clicked, this, [this] {
        guarded(ctx_.prompt, [this] {
            CodigoSelecionado().clear();
            openScreen(ctx_, QStringLiteral("TFormBuscaFor"), this);
            if (!CodigoSelecionado().trimmed().isEmpty()) {
                fornecedor_->setText(CodigoSelecionado().trimmed());
                fornecedorNome_->setText(supplierName(ctx_.db, fornecedor_->text()).value_or(QString()));
            }
            fornecedor_->setFocus(Qt::OtherFocusReason);
        });
    });
    connect(btnVer, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { showOrders(); }); });
    connect(btnImportar, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { onImportOrder(); }); });
    connect(btnProcessar, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { process(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { printSheet(); }); });
    connect(btnXml, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { importXml(); }); });
    connect(btnRetornar, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFormNFEntrada::eventFilter(QObject *watched, QEvent *event)
{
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
    const auto order = importOrder(ctx_.db, orderText);
    pedido_->setText(orderText);
    if (order) {
        fornecedor_->setText(QString::number(order->fornecedor));
        fornecedorNome_->setText(supplierName(ctx_.db, fornecedor_->text()).value_or(QString()));
        observacao_->setText(importedOrderObservation(order->codigo));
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
    InvoiceHeader h{numero_->text(), dateFieldText(data_), observacao_->text(), fornecedor_->text(), {},
                    pedido_->text()};
    if (!postList(h, data_))
        return;
    pedido_->setText(h.pedido);
    listPosted();
    for (QLineEdit *e : {numero_, data_, observacao_, fornecedor_})
        e->clear();
    fornecedorNome_->clear();
    numero_->setFocus(Qt::OtherFocusReason);
}

void TFormNFEntrada::importXml()
{
    const auto doc = pickNfeFile(ctx_.prompt);
    if (!doc)
        return;
    refuseIfImported(ctx_.db, doc->chave);
    const QString company = companyDocument(ctx_.db);
    if (!company.isEmpty() && doc->destinatario.document() != company &&
        !ctx_.prompt.question(notForThisCompanyQuestion(doc->destinatario), QStringLiteral("NF-e")))
        return;
    ImportedDocument imp{*doc, 0, {}};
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
    showImported(std::move(imp));
    observacao_->setFocus(Qt::OtherFocusReason);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormNFEntrada)
