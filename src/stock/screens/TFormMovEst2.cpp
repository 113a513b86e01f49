/*
 * Posts a single stock movement, in or out, for a product or a kit. Leaving the code box loads
 * what is known of the product, leaving the type box shows the boxes that type uses, and
 * confirming gathers the texts into a MovementInput for postMovement() and readies the form for
 * the next code. nextAfter() decides where Enter goes, while eventFilter() turns focus changes
 * into the enter and leave steps. These steps share the visible and enabled state of the boxes, so
 * enterCode(), leaveFamily() and nextAfter() have to agree on which boxes a type uses.
 */
#include "stock/screens/TFormMovEst2.h"

#include "catalogue/Products.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/SharedDatasets.h"
#include "shell/OperatorSession.h"
#include "stock/Movement.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/CommandButton.h"
#include "ui/EnterRoute.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/LookupBoxes.h"
#include "ui/RefusedBox.h"
#include "ui/ScreenRegistry.h"
#include "ui/TextFilter.h"
#include "ui/UserPrompt.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

namespace {

const QString kTypeCaption = QStringLiteral("(0) Saida / (1) Entrada");
// Stands in the balance label when there is no product balance to show. confirmEntry() reads that
// label back as a number, so this must remain a text that yields zero.
const QString kNoStock = QStringLiteral("0.0");
// Heading entry of the supplier list. It is added before the names, so index 0 shows the heading
// and not a supplier.
const QString kSuppliers = QStringLiteral("Fornecedores");
// Widths in pixels of the cost centre list, with and without the focus; eventFilter() switches
// between them.
constexpr int kListFocusedWidth = 240;
constexpr int kListWidth = 31;

// The numeric boxes pass false for `upper` and are then given to makeDecimalField().
QLineEdit *field(QWidget *parent, const char *name, const QString &tooltip, bool upper = true)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setToolTip(tooltip);
    makeTextField(e, upper);
    return e;
}

QLabel *label(QWidget *parent, const QString &text, const char *name = nullptr)
{
    auto *l = new QLabel(text, parent);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// The order of the calls matters: makeLabels() and makeButtons() take parts from client_, which
// makeBoxes() creates, the search button is given fornecedor_, and layOut(), setWalk() and
// connectCommands() use the finished widgets.
TFormMovEst2::TFormMovEst2(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormMovEst2"));
    setWindowTitle(QStringLiteral(".: Movimenta Estoque :."));
    makeBoxes();
    makeLabels();
    makeButtons();
    layOut();
    setWalk();
    connectCommands();

    // Opening: every field cleared, the cost centre "0", the date today, the type blank.
    guarded(ctx_.prompt, [this] { fillCostCentres(); });
    fornecedores_->addItem(kSuppliers);
    ccusto_->setText(QStringLiteral("0"));
    data_->setText(formatDate(QDate::currentDate()));
    // The same five widgets that enterCode() hides. leaveFamily() brings back the ones the type
    // uses, and btnCliente_ appears once the client box gets the focus.
    for (QWidget *w :
         {static_cast<QWidget *>(fornecedor_), static_cast<QWidget *>(btnFornecedor_), static_cast<QWidget *>(ccusto_),
          static_cast<QWidget *>(ccustoList_), static_cast<QWidget *>(btnCliente_)})
        w->setVisible(false);
    codigo_->setFocus(Qt::OtherFocusReason);
    setMinimumWidth(640);
}

void TFormMovEst2::makeBoxes()
{
    product_ =
        new ProductCodeBox(ctx_, QStringLiteral("EditCodigo"), 15, this); // "/" and a kit code, or a product code
    // codigo_ is the line edit inside the composite box: the layout takes product_, while focus,
    // tab order and text go through codigo_. client_ and cliente_ are split the same way.
    codigo_ = product_->field();
    codigo_->setToolTip(QStringLiteral("Codigo do Produto"));
    codigo_->setMaximumWidth(160);
    data_ = field(this, "MaskData", QStringLiteral("Data da movimentação"));
    makeDateField(data_);
    historico_ = field(this, "EditHistorico", QStringLiteral("Historico da movimentação"));
    historico_->setMaxLength(30);
    tipo_ = field(this, "MaskTipo", QStringLiteral("informe 0 para saida e 1 para entrada "));
    // The mask allows one digit but does not demand it, so the text may be empty or anything from
    // 0 to 9. leaveFamily() turns away what is neither 0 nor 1.
    tipo_->setInputMask(QStringLiteral("0;_"));
    tipo_->setMaximumWidth(30);
    quantidade_ = field(this, "EditQuantidade",
                        QStringLiteral("Informar a quantidade movimentada,  (separar somente a fração)"), false);
    makeDecimalField(quantidade_);
    custo_ = field(this, "EditCusto", QStringLiteral("Custo do produto, \"só usar a virgula para separar centavos\""),
                   false);
    makeDecimalField(custo_);
    fornecedor_ = field(this, "EditFornecedor", QString());
    fornecedores_ = new QComboBox(this);
    fornecedores_->setObjectName(QStringLiteral("ComboFornecedores"));
    ccustoList_ = new QComboBox(this);
    ccustoList_->setObjectName(QStringLiteral("ComboCCusto"));
    ccustoList_->setToolTip(QStringLiteral("Escolha um Centro de Custo"));
    ccustoList_->setFixedWidth(kListWidth);
    ccusto_ = field(this, "EditCCusto", QString());
    // The name lookup holds the database by reference, so the context must outlive this box.
    client_ = new ClientBox(ctx_,
                            {.nameOf = [&db = ctx_.db](const QString &code) { return clientName(db, code); },
                             .normalise = wholeNumberText,
                             .notFound = kClientNotFound},
                            this, ClientBox::NoClient::KeepsName);
    cliente_ = client_->box();
    for (QLineEdit *e : {fornecedor_, ccusto_})
        e->setMaximumWidth(80);
    for (QLineEdit *e : {quantidade_, custo_})
        e->setMaximumWidth(120);
    data_->setMaximumWidth(80);
}

void TFormMovEst2::makeLabels()
{
    nome_ = label(this, QStringLiteral("Nome do Produto"), "LabelNome");
    estoque_ = label(this, kNoStock, "LabelEstoque");
    locacao_ = label(this, QString(), "LabelLocacao");
    tipoCaption_ = label(this, kTypeCaption, "LabelTipo");
    clienteNome_ = client_->nameLabel();
    ccustoNome_ = label(this, QString(), "LabelCCusto");
    QFont bold = nome_->font();
    bold.setBold(true);
    for (QLabel *l : {nome_, estoque_})
        l->setFont(bold);
}

void TFormMovEst2::makeButtons()
{
    btnFornecedor_ =
        searchButton(this, QStringLiteral("BtnFornecedor"), QStringLiteral("Localizar o fornecedor"), fornecedor_);
    btnCliente_ = client_->button();
    btnConfirme_ =
        commandButton(this, QStringLiteral("Confirme"), "BtnConfirme", QStringLiteral("Confirmar a movimentação"));
    btnNao_ = commandButton(this, QStringLiteral("Nao Confirmar"), "BtnNaoConfirmar",
                            QStringLiteral("Não confirmar a movimentação"));
    btnRetornar_ =
        commandButton(this, QStringLiteral("Retornar"), "BtnRetornar", QStringLiteral("Retornar ao menu principal"));
    btnEntradas_ = commandButton(this, QStringLiteral("Entrada Varios Itens"), "BtnEntradaVarios");
    btnSaidas_ = commandButton(this, QStringLiteral("Saida Varios Itens"), "BtnSaidaVarios");
}

void TFormMovEst2::layOut()
{
    auto *heading = label(this, QStringLiteral("Movimenta Estoque"));
    QFont big = heading->font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    heading->setFont(big);

    using namespace layout;
    auto *grid = new QGridLayout;
    fieldTable(grid, this, {{QStringLiteral("Produto"), row({product_, stretch()})}});
    place(grid, {{1, 1, nome_},
                 {2, 1,
                  row({label(this, QStringLiteral("Estoque Atual")), estoque_, space(30),
                       label(this, QStringLiteral("Localização")), locacao_, stretch()})}});
    // The closing 3 is the first grid row of this table: the product takes row 0, its name row 1
    // and its balance row 2. A row added above means raising this number.
    fieldTable(grid, this,
               {{QStringLiteral("Data"), row({data_, stretch()})},
                {QStringLiteral("Historico"), row({historico_, stretch()})},
                {QStringLiteral("Cod Movimento"), row({tipo_, tipoCaption_, stretch()})},
                {QStringLiteral("Quantidade"), row({quantidade_, stretch()})},
                {QStringLiteral("Custo"), row({custo_, stretch()})},
                {QStringLiteral("Fornecedor"), row({fornecedor_, btnFornecedor_, fornecedores_, stretch()})},
                {QStringLiteral("Centro de Custo"), row({ccustoList_, ccusto_, ccustoNome_, stretch()})},
                {QStringLiteral("Cliente"), row({client_, stretch()})}},
               3);
    grid->setColumnStretch(1, 1);
    historico_->setMinimumWidth(260);
    column(
        this,
        {{heading, 0, Qt::AlignHCenter}, grid, row({btnConfirme_, btnNao_, btnEntradas_, btnSaidas_, btnRetornar_})});
}

// Tab and Enter walk the boxes in screen order; Enter skips what the type of movement does
// not use.
void TFormMovEst2::setWalk()
{
    setTabOrder(codigo_, data_);
    // codigo_ is linked to data_ separately, just above. With 15 entries the loop ends at index
    // 13, which links the last two buttons.
    QWidget *order[] = {data_,        historico_,    tipo_,        quantidade_, custo_,
                        fornecedor_,  fornecedores_, ccustoList_,  ccusto_,     cliente_,
                        btnConfirme_, btnNao_,       btnEntradas_, btnSaidas_,  btnRetornar_};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // The code box is absent because its own onLeave() handler names data_ as the box that
    // follows.
    new EnterRoute(this, {data_, historico_, tipo_, quantidade_, custo_, fornecedor_, ccustoList_, ccusto_, cliente_},
                   [this](QWidget *from) { return nextAfter(from); });
    // These are the boxes whose entering or leaving has an effect in eventFilter(). A box that
    // gains such a step must be added here, or its events never arrive there.
    for (QWidget *w :
         {static_cast<QWidget *>(codigo_), static_cast<QWidget *>(tipo_), static_cast<QWidget *>(fornecedor_),
          static_cast<QWidget *>(ccustoList_), static_cast<QWidget *>(ccusto_), static_cast<QWidget *>(cliente_)})
        w->installEventFilter(this);
}

void TFormMovEst2::connectCommands()
{
    // leaveCode() returns false exactly when it has itself sent the focus somewhere, and true when
    // the walk may go on to data_.
    product_->onLeave([this] { return leaveCode(); }, data_);
    connect(btnFornecedor_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] {
                // The selection is shared between screens. Emptying it first means that a search
                // closed without a choice leaves the typed supplier alone instead of picking up an
                // older selection.
                CodigoSelecionado().clear();
                openScreen(ctx_, QStringLiteral("TFormBuscaFor"), this);
                if (!CodigoSelecionado().trimmed().isEmpty())
                    fornecedor_->setText(CodigoSelecionado().trimmed());
                fornecedor_->setFocus(Qt::OtherFocusReason);
            }));
    connect(btnConfirme_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { confirmEntry(); }));
    connect(btnNao_, &QPushButton::clicked, this, &TFormMovEst2::discard);
    connect(btnRetornar_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnEntradas_, &QPushButton::clicked, this, [this] { openInvoice(QStringLiteral("TFormNFEntrada")); });
    connect(btnSaidas_, &QPushButton::clicked, this, [this] { openInvoice(QStringLiteral("TFormNFSaida")); });
}

// Runs at opening and again after an invoice screen, so the list is emptied first to avoid doubled
// lines.
void TFormMovEst2::fillCostCentres()
{
    ccustoList_->clear();
    ccustoList_->addItems(costCentreLines(ctx_.db));
}

// Gives the box that Enter moves to, judged by the type as it stands now. With "0" the quantity
// leads to the cost centre list, the cost centre code, the client and then the confirm button.
// With "1" it leads to the cost, the supplier and then the confirm button. Tab does not come
// through here and follows the fixed order of setWalk().
QWidget *TFormMovEst2::nextAfter(QWidget *from) const
{
    const bool saida = tipo_->text() == QLatin1String("0");
    if (from == data_)
        return historico_;
    if (from == historico_)
        return tipo_->isEnabled() ? static_cast<QWidget *>(tipo_) : quantidade_;
    if (from == tipo_)
        return quantidade_;
    if (from == quantidade_)
        return saida ? static_cast<QWidget *>(ccustoList_) : custo_;
    if (from == custo_)
        return fornecedor_;
    if (from == ccustoList_)
        return ccusto_;
    if (from == ccusto_)
        return cliente_;
    return btnConfirme_; // supplier, client
}

bool TFormMovEst2::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Focus that merely comes back with the window or after a popup is not an entry into the
        // box. Without this test, closing a message box would run enterCode() and wipe the
        // supplier and client already filled in.
        const bool real = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        if (watched == codigo_ && real)
            enterCode();
        if (watched == ccustoList_)
            ccustoList_->setFixedWidth(kListFocusedWidth);
        if (watched == fornecedor_)
            btnFornecedor_->setVisible(true);
        if (watched == cliente_)
            btnCliente_->setVisible(true);
    }
    if (event->type() == QEvent::FocusOut) {
        // The width follows each loss of focus, whereas the checks below wait for a real one.
        if (watched == ccustoList_)
            ccustoList_->setFixedWidth(kListWidth);
        // The leave checks can raise messages and move the focus, so they are skipped when the
        // dialog is not visible.
        if (isVisible() && isRealFocusOut(static_cast<QFocusEvent *>(event))) {
            if (watched == tipo_)
                guarded(ctx_.prompt, [this] { leaveFamily(); });
            else if (watched == fornecedor_)
                guarded(ctx_.prompt, [this] { leaveSupplier(); });
            else if (watched == ccustoList_)
                leaveCostCentreList();
            else if (watched == ccusto_)
                guarded(ctx_.prompt, [this] { leaveCostCentre(); });
        }
    }
    // The filter only observes: the focus event still reaches the widget, which needs it for its
    // own cursor and selection handling.
    return QDialog::eventFilter(watched, event);
}

// Drops what belonged to the previous product and returns to the state before a type is chosen.
// The history, type, quantity and cost texts are not touched here, as leaveCode() clears them.
void TFormMovEst2::enterCode()
{
    for (QLabel *l : {locacao_, clienteNome_, ccustoNome_})
        l->clear();
    fornecedor_->clear();
    cliente_->clear();
    for (QWidget *w :
         {static_cast<QWidget *>(fornecedor_), static_cast<QWidget *>(ccusto_), static_cast<QWidget *>(ccustoList_),
          static_cast<QWidget *>(btnFornecedor_), static_cast<QWidget *>(btnCliente_)})
        w->setVisible(false);
    estoque_->setText(kNoStock);
    tipo_->setEnabled(true);
    // Undoes the disabling that leaveFamily() does for an outgoing movement, so that the next code
    // starts with an editable cost.
    custo_->setEnabled(true);
}

// Loads the form from the typed code and tells whether the walk may go on. A kit gives a name and
// a total but no balance or supplier; a product gives all its details and its linked suppliers; an
// unknown code brings a message and returns to the box.
bool TFormMovEst2::leaveCode()
{
    tipoCaption_->setText(kTypeCaption);
    // Must come before the lookups, which write the kit's or product's cost into custo_.
    for (QLineEdit *e : {historico_, quantidade_, custo_, tipo_})
        e->clear();
    // Normalised before anything else, because the kit test, the lookups and the later posting all
    // work from the text in the box.
    codigo_->setCode(normaliseMovementCode(codigo_->text()));
    const QString codigo = codigo_->text();
    if (namesKit(codigo)) {
        if (const auto kit = findKit(ctx_.db, kitCodeOf(codigo))) {
            nome_->setText(QStringLiteral("[KIT] ") + kit->nome);
            custo_->setText(formatNumber(QStringLiteral("0.0000"), kit->valot));
            fornecedor_->clear();
            estoque_->setText(kNoStock);
            fornecedores_->setCurrentIndex(0);
            return true;
        }
        ctx_.prompt.message(kProductNotFound);
        codigo_->setFocus(Qt::OtherFocusReason);
        fornecedores_->setCurrentIndex(0);
        return false;
    }
    // An empty code is not an error: the focus goes to the return button, so Enter on an empty box
    // leads to the way out.
    if (codigo.isEmpty()) {
        btnRetornar_->setFocus(Qt::OtherFocusReason);
        return false;
    }
    bool found = false;
    if (const auto p = movementProduct(ctx_.db, codigo)) {
        nome_->setText(p->nome);
        custo_->setText(formatNumber(QStringLiteral("0.0000"), p->custo));
        fornecedor_->setText(p->fornecedor);
        // Kept so that leaveSupplier() can put the product's own supplier back after a wrong code
        // is typed.
        productSupplier_ = p->fornecedor;
        estoque_->setText(formatNumber(QStringLiteral("0.0"), p->saldo));
        locacao_->setText(p->locacao);
        found = true;
    } else {
        ctx_.prompt.message(kProductNotFound);
        codigo_->setFocus(Qt::OtherFocusReason);
    }
    // Emptied and refilled for each product code, so names linked to the previous product do not
    // linger.
    fornecedores_->clear();
    fornecedores_->addItem(kSuppliers);
    fornecedores_->addItems(linkedSupplierNames(ctx_.db, codigo));
    fornecedores_->setCurrentIndex(0);
    return found;
}

// Adapts the form to the type. An entry shows cost and supplier and hides the cost centre boxes;
// an exit locks the cost and shows the cost centre and supplier boxes. An empty box or another
// digit sends the focus back to the type.
void TFormMovEst2::leaveFamily()
{
    const QString tipo = tipo_->text();
    if (tipo == QLatin1String("1")) {
        tipoCaption_->setText(QStringLiteral("Entrada"));
        for (QWidget *w : {static_cast<QWidget *>(custo_), static_cast<QWidget *>(fornecedor_),
                           static_cast<QWidget *>(btnFornecedor_)})
            w->setVisible(true);
        // Needed when the type is changed from 0 to 1 for the same code, as the earlier pass had
        // shown these two.
        ccusto_->setVisible(false);
        ccustoList_->setVisible(false);
    } else if (tipo == QLatin1String("0")) {
        tipoCaption_->setText(QStringLiteral("Saida"));
        custo_->setEnabled(false);
        for (QWidget *w : {static_cast<QWidget *>(ccusto_), static_cast<QWidget *>(ccustoList_),
                           static_cast<QWidget *>(fornecedor_), static_cast<QWidget *>(btnFornecedor_)})
            w->setVisible(true);
    } else {
        tipo_->setFocus(Qt::OtherFocusReason);
    }
}

// Accepts the supplier silently when its name is found. Otherwise it replaces the typed code with
// the one read from the product and keeps the user in the box.
void TFormMovEst2::leaveSupplier()
{
    fornecedor_->setText(wholeNumberText(fornecedor_->text()));
    if (supplierName(ctx_.db, fornecedor_->text()))
        return;
    ctx_.prompt.message(kSupplierNotFound);
    fornecedor_->setText(productSupplier_);
    fornecedor_->setFocus(Qt::OtherFocusReason);
}

// Copies just the code part of the chosen line. Enter then goes to ccusto_, and leaving that box
// runs the check against the database.
void TFormMovEst2::leaveCostCentreList()
{
    ccusto_->setText(costCentreCodeOfLine(ccustoList_->currentText()));
}

void TFormMovEst2::leaveCostCentre()
{
    checkCodeBox(ccusto_, ccustoNome_,
                 {.nameOf = [&db = ctx_.db](const QString &code) { return costCentreName(db, code); },
                  .normalise = wholeNumberText});
}

// Posts what the boxes hold. The texts are passed on largely as typed, and a rejected posting
// leaves the form filled for correction; after a successful one the form is ready for the next
// code.
void TFormMovEst2::confirmEntry()
{
    codigo_->setCode(normaliseMovementCode(codigo_->text()));
    MovementInput in;
    in.codigo = codigo_->text();
    in.dataText = dateFieldText(data_);
    in.historico = historico_->text();
    in.tipo = tipo_->text();
    // The boxes are rewritten first and read into `in` afterwards, so the posting receives the
    // same texts the user sees. The quantity is left out of this and goes on as typed.
    for (QLineEdit *e : {custo_, ccusto_, cliente_, fornecedor_})
        e->setText(numberText(e->text()));
    in.quantidadeText = quantidade_->text();
    in.custoText = custo_->text();
    in.ccustoText = ccusto_->text();
    in.clienteText = cliente_->text();
    in.fornecedorText = fornecedor_->text();
    // Name and balance are taken from the labels, so the posting is told what the user had on
    // screen and not a fresh reading.
    in.nomeMostrado = nome_->text();
    in.saldoMostrado = toNumberOr0(estoque_->text());
    // data_ and quantidade_ are the boxes the focus can return to when postMovement() throws
    // PostingInputError.
    const bool posted = postRefocusingBadBox<PostingInputError>(
        ctx_.prompt,
        [&] {
            postMovement(ctx_.db, in, OperatorSession::current().operatorName,
                         [this](const QString &aviso) { ctx_.prompt.message(aviso); });
        },
        data_, quantidade_);
    if (!posted)
        return;
    // Screens opened later read the stock anew; the run's product list is reread now.
    if (ctx_.tables && ctx_.tables->TabProd.isOpen())
        ctx_.tables->TabProd.open();
    // The date is kept, so several movements of one day can be entered in a row. History and type
    // go when leaveCode() handles the next code.
    for (QLineEdit *e : {static_cast<QLineEdit *>(codigo_), quantidade_, custo_})
        e->clear();
    // The code box's reset is done here, not left to its focus: after a message (the minimum
    // warning) the focus comes back with the window, which does not count as entering.
    enterCode();
    codigo_->setFocus(Qt::OtherFocusReason);
}

void TFormMovEst2::discard()
{
    for (QLineEdit *e : {static_cast<QLineEdit *>(codigo_), historico_, quantidade_, custo_, data_, tipo_})
        e->clear();
    // This goes beyond placing the cursor: arriving here from another widget counts as a real
    // entry, so eventFilter() calls enterCode(), which clears the supplier, client, location and
    // balance.
    codigo_->setFocus(Qt::OtherFocusReason);
}

// Opens the screen registered under the given name and then refreshes what it may have changed. An
// error while opening leaves the lambda at once, so the refresh is skipped.
void TFormMovEst2::openInvoice(const QString &screenClass)
{
    guarded(ctx_.prompt, [&] {
        openScreen(ctx_, screenClass, this);
        fillCostCentres();
        // The invoice may have moved the product shown: its stock is read again.
        if (!namesKit(codigo_->text()))
            if (const auto p = movementProduct(ctx_.db, codigo_->text()))
                estoque_->setText(formatNumber(QStringLiteral("0.0"), p->saldo));
    });
}

} // namespace tavrin

// The constructor takes just the context and a parent, so the macro is enough. TFormEstIni also
// needs a product and a date and therefore registers its own factory.
TAVRIN_REGISTER_SCREEN(TFormMovEst2)
