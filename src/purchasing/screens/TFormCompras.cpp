/*
 * Runs the purchase order screen: one order's header and items, with commands to create, choose,
 * change, delete and print orders. The dataset's current row decides which order is shown.
 * showOrder() copies it into the boxes and showItems() reads its items and totals; after a write,
 * the affected part is read again from the database. Header edits stay in the boxes until they are
 * confirmed, printed with consent or carried along by a new order. The supplier box lies outside
 * the field binding, so it is compared, checked and read separately.
 */
#include "purchasing/screens/TFormCompras.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/RowsModel.h"
#include "data/TableDataset.h"
#include "purchasing/OrderForm.h"
#include "purchasing/screens/TFormAltItens.h"
#include "purchasing/screens/TFormInsItens.h"
#include "shell/OperatorSession.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/FieldBinding.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/LeaveCheck.h"
#include "ui/LookupBoxes.h"
#include "ui/RecordEditor.h"
#include "ui/RecordNavigator.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"
#include "ui/report/ReportWidgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tavrin {

namespace {

QLabel *totalLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}
} // namespace

TFormCompras::TFormCompras(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("TFormCompras"));
    setWindowTitle(QStringLiteral(".: Controle de Compras :."));
    resize(860, 600);
    // Created before the boxes and commands because the record navigator and editor set up below
    // keep working on this dataset.
    ds_ = new TableDataset(ctx_.db, QStringLiteral("COMPRAS"), QStringLiteral("Compras"), QStringLiteral("ID"), this);

    auto *lay = new QVBoxLayout(this);
    // Both are filled in by makeHeaderBox(), because the constructor still has to connect the
    // search button and put the remark box in the Enter chain.
    QPushButton *busca = nullptr;
    QWidget *obs = nullptr;
    lay->addWidget(makeHeaderBox(busca, obs));
    lay->addWidget(makeItemsBox(), 1);

    auto *novo = commandButton(this, QStringLiteral("&A-Novo Pedido"), QStringLiteral("BtnNovoPedido"));
    auto *ver = commandButton(this, QStringLiteral("&B-Ver Pedidos"), QStringLiteral("BtnVerPedidos"));
    auto *excluirPedido = commandButton(this, QStringLiteral("&C-Excluir Pedido"), QStringLiteral("BtnExcluirPedido"));
    auto *confirme = commandButton(this, QStringLiteral("&D-Confirme"), QStringLiteral("BtnConfirme"));
    inserir_ = commandButton(this, QStringLiteral("&E-Inserir"), QStringLiteral("BtnInserir"));
    auto *alterar = commandButton(this, QStringLiteral("&F-Alterar"), QStringLiteral("BtnAlterar"));
    auto *excluirItem = commandButton(this, QStringLiteral("&G-Excluir"), QStringLiteral("BtnExcluirItem"));
    auto *imprimir = commandButton(this, QStringLiteral("&P-Imprimir"), QStringLiteral("BtnImprimir"));
    auto *retornar = commandButton(this, QStringLiteral("&R-Retornar"), QStringLiteral("BtnRetornar"));
    lay->addLayout(layout::grid({{0, 0, novo},
                                 {0, 1, ver},
                                 {0, 2, excluirPedido},
                                 {0, 3, confirme},
                                 {0, 4, inserir_},
                                 {0, 5, alterar},
                                 {0, 6, excluirItem},
                                 {0, 7, imprimir},
                                 {0, 8, retornar}}));

    // The supplier box is in the chain: Enter leaves it, and leaving it checks the supplier.
    new EnterChain(this, {header_->edit(QStringLiteral("EditData")), header_->edit(QStringLiteral("EditEntrega")),
                          header_->edit(QStringLiteral("EditPrazo")), forne_, obs, confirme});
    makeRunner(imprimir);
    // Needs header_ and ds_, so it comes after makeHeaderBox(), and it sets the editor's hooks
    // before the first show() at the end of the constructor.
    editOrders(novo, confirme, excluirPedido);
    connect(forne_, &CodeField::left, this, guardedSlot(ctx_.prompt, this, &TFormCompras::supplierLeft));
    connect(busca, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { forne_->search(); }));
    connect(ver, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, this, &TFormCompras::onShowOrders));
    connect(inserir_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, this, &TFormCompras::onInserir));
    connect(alterar, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, this, &TFormCompras::onChange));
    connect(excluirItem, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, this, &TFormCompras::onDeleteItem));
    connect(retornar, &QPushButton::clicked, this, &QDialog::reject);

    // The first load reads the database outside a slot, so it gets the same guard the button
    // handlers have.
    guarded(ctx_.prompt, [this] {
        ds_->open();
        ds_->first();
        editor_->show();
    });
}

// "| Dados do Pedido |": the order's number, dates, term, supplier and remark.
QWidget *TFormCompras::makeHeaderBox(QPushButton *&busca, QWidget *&obs)
{
    auto *dados = new QGroupBox(QStringLiteral("| Dados do Pedido |"), this);
    auto *grid = new QGridLayout(dados);
    // The number comes from the company's counter and cannot be typed. hasOrder() also reads this
    // box: an empty one means no order is shown.
    pedido_ = new QLineEdit(dados);
    pedido_->setObjectName(QStringLiteral("EditPedido"));
    pedido_->setReadOnly(true);
    pedido_->setFocusPolicy(Qt::NoFocus);
    pedido_->setMaximumWidth(100);
    layout::place(grid, {{0, 0, new QLabel(QStringLiteral("Pedido"), dados)}, {0, 1, pedido_}});

    // Binds the dates, the term and the remark. FORNE is not among them, so changes() and
    // modified() say nothing about the supplier.
    header_ = new FieldBinding(ctx_.db, QStringLiteral("COMPRAS"), dados);
    header_->layOut(
        grid,
        {{QStringLiteral("Data pedido"), QStringLiteral("EditData"), QStringLiteral("DATA"), FieldKind::Date},
         {QStringLiteral("Data para entrega"),
          QStringLiteral("EditEntrega"),
          QStringLiteral("ENTREGA"),
          FieldKind::Date,
          0,
          {},
          FieldDef::Beside},
         {QStringLiteral("Prazo"), QStringLiteral("EditPrazo"), QStringLiteral("PRAZO")}},
        1);
    forne_ = new CodeField(dados, QStringLiteral("EditForne"), CodeField::Plain);
    forne_->setMaxLength(11);
    forne_->setSearch(ctx_, QStringLiteral("TFormBuscaFor"));
    busca = searchButton(dados, QStringLiteral("BtnBuscaForne"), QString(), forne_);
    forneNome_ = new QLabel(dados);
    forneNome_->setObjectName(QStringLiteral("LabelForneNome"));
    // Added apart from the other bound boxes so it can be placed below the supplier row.
    obs = header_->add({QStringLiteral("Observação"), QStringLiteral("EditObs"), QStringLiteral("OBS")});
    using namespace layout;
    place(grid, {{3, 0, new QLabel(QStringLiteral("Fornecedor"), dados)},
                 {3, 1, row({forne_, busca, {forneNome_, 1}}), 1, 3},
                 {4, 0, new QLabel(QStringLiteral("Observação"), dados)},
                 {4, 1, obs, 1, 3}});
    for (const char *box : {"EditData", "EditEntrega"}) {
        QLineEdit *date = header_->edit(QString::fromLatin1(box));
        date->setMaximumWidth(100);
        checkDateOnLeave(date, ctx_.prompt);
    }
    return dados;
}

// "|  Itens do Pedido |": the totals above the grid of the order's items.
QWidget *TFormCompras::makeItemsBox()
{
    auto *itens = new QGroupBox(QStringLiteral("|  Itens do Pedido |"), this);
    totalPedido_ = totalLabel(itens, QStringLiteral("LabelPedido"));
    totalIpi_ = totalLabel(itens, QStringLiteral("LabelIpi"));
    total_ = totalLabel(itens, QStringLiteral("LabelTotal"));
    // The captions are read as Latin-1, which suits the plain ASCII ones passed below. An accented
    // caption in a UTF-8 source would come out garbled.
    auto caption = [itens](const char *text) { return new QLabel(QString::fromLatin1(text), itens); };
    // showItems() builds its rows in this column order, so the two lists must change together.
    // Column 1, the name, takes the spare width.
    itemsModel_ = new RowsModel({QStringLiteral("CODIGO"), QStringLiteral("Nome"), QStringLiteral("UNID"),
                                 QStringLiteral("QUANT"), QStringLiteral("CUSTO"), QStringLiteral("IPI"),
                                 QStringLiteral("ICM"), QStringLiteral("Total")},
                                this);
    grid_ = new QTableView(itens);
    grid_->setObjectName(QStringLiteral("GridItens"));
    makeReadOnlyGrid(grid_);
    grid_->setModel(itemsModel_);
    grid_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    using namespace layout;
    column(itens,
           {row({stretch(), caption("Pedido"), totalPedido_, caption("IPI"), totalIpi_, caption("Total"), total_}),
            {grid_, 1}});
    return itens;
}

// "&P-Imprimir" prints the stored order: a header changed on screen is stored first if the
// operator wants it printed.
void TFormCompras::makeRunner(QPushButton *imprimir)
{
    runner_ = new ReportRunner(ctx_, this, imprimir);
    runner_->build = [this](const ReportRunner::Progress &) -> std::optional<report::Document> {
        // Without an order there is no document, so nothing is laid out.
        if (!hasOrder())
            return std::nullopt;
        // The conditions run in order: the question appears only for a changed header, and storing
        // happens only after a yes. After a no, the form is built from the stored header and the
        // typed one stays on screen. If the supplier is refused while storing, no document is
        // built.
        if (headerTyped() &&
            ctx_.prompt.question(QStringLiteral("Gravar as alterações do pedido antes de imprimir?"),
                                 QStringLiteral("Imprimir")) &&
            !storeTypedHeader())
            return std::nullopt;
        OrderForm form(ctx_.db, orderNumber());
        return form.layout();
    };
}

// The order's commands through the record editor: "Novo Pedido" numbers a new order (storing
// the header typed on the one shown), "Confirme" stores the header, "Excluir Pedido" deletes
// the order with its items. There is no row navigation: "Ver Pedidos" chooses the order shown.
void TFormCompras::editOrders(QPushButton *novo, QPushButton *confirme, QPushButton *excluir)
{
    nav_ = new RecordNavigator(ctx_.prompt, *ds_, nullptr, this);
    editor_ = new RecordEditor(ctx_.prompt, *ds_, *header_, *nav_, this);
    editor_->staging = nullptr;
    editor_->showing = [this](RecordEditor::Via) { showOrder(); };
    editor_->creating = [this] { onNewOrder(); };
    editor_->storing = [this] { onConfirm(); };
    // hasOrder() comes first, so the question is not asked when there is no order to delete.
    editor_->removalAgreed = [this] {
        return hasOrder() &&
               ctx_.prompt.question(QStringLiteral("Deseja excluir este pedido?"), QStringLiteral("Excluir"));
    };
    editor_->removing = [this] { onDeleteOrder(); };
    editor_->attach(novo, confirme, excluir);
}

// Both conditions count: the dataset must stand on a row, and showOrder() must have put that row's
// number in the box.
bool TFormCompras::hasOrder() const
{
    return !pedido_->text().isEmpty() && ds_->current() >= 0;
}

int TFormCompras::orderNumber() const
{
    return intOr0(ds_->value(QStringLiteral("CODIGO")));
}

// The number box is set before showItems() runs, because hasOrder() reads it. In the other order,
// the first order shown would come up without items.
void TFormCompras::showOrder()
{
    header_->show(*ds_);
    const bool any = ds_->current() >= 0;
    pedido_->setText(any ? QString::number(orderNumber()) : QString());
    const QVariant forne = ds_->value(QStringLiteral("FORNE"));
    // The supplier is remembered as the text put in the box. headerTyped() compares against it
    // later to tell whether the operator changed it.
    shownForne_ = any && !forne.isNull() ? QString::number(forne.toInt()) : QString();
    forne_->setCode(shownForne_);
    const auto nome = shownForne_.isEmpty() ? std::nullopt : supplierName(ctx_.db, forne.toInt());
    forneNome_->setText(nome.value_or(QString()));
    showItems();
}

void TFormCompras::showItems()
{
    // items_ and the grid's rows are filled in the same order, so a grid row number is also an
    // index into items_. onChange() and onDeleteItem() rely on this.
    items_ = hasOrder() ? orderItems(ctx_.db, orderNumber()) : std::vector<OrderItem>{};
    QVector<QVariantList> rows;
    for (const OrderItem &i : items_)
        rows.push_back({i.codigo, i.nome, i.unidade, formatGeneral(i.quant),
                        formatNumber(QStringLiteral("0.00"), i.custo), i.ipi, i.icm,
                        formatNumber(QStringLiteral("0.00"), i.total())});
    itemsModel_->setRows(std::move(rows));
    // The highlight returns to the first item after each reload. A caller that wants it elsewhere
    // must set it afterwards, as onChange() does.
    if (!items_.empty())
        grid_->setCurrentIndex(itemsModel_->index(0, 0));
    const OrderTotals t = orderTotals(items_);
    totalPedido_->setText(totalText(t.pedido));
    totalIpi_->setText(totalText(t.ipi));
    total_->setText(totalText(t.total()));
}

// Storing writes all the header's columns, so a header made from the typed boxes alone would erase
// the others. If the row holds a term and only the date was typed, the new date goes out together
// with the old term.
OrderHeader TFormCompras::typedHeader() const
{
    // The stored header with what was typed over it: a box left alone keeps its stored value.
    QVariantMap v;
    for (const char *column : {"DATA", "ENTREGA", "PRAZO", "OBS"})
        v.insert(QLatin1String(column), ds_->value(QLatin1String(column)));
    const QVariantMap typed = header_->changes();
    for (auto it = typed.begin(); it != typed.end(); ++it)
        v.insert(it.key(), it.value());
    OrderHeader h;
    h.data = v.value(QStringLiteral("DATA")).toDate();
    h.entrega = v.value(QStringLiteral("ENTREGA")).toDate();
    h.prazo = v.value(QStringLiteral("PRAZO")).toString();
    h.obs = v.value(QStringLiteral("OBS")).toString();
    // Text that is no number gives no supplier here, just like an empty box. Callers therefore run
    // supplierBoxRefused() first, or a mistyped code would clear FORNE.
    h.forne = supplierOfBox(forne_->text());
    return h;
}

// True means the caller must stop: the message has been shown and the cursor is back in the
// supplier box.
bool TFormCompras::supplierBoxRefused()
{
    if (supplierBoxAccepted(ctx_.db, forne_->text()))
        return false;
    ctx_.prompt.message(kOrderSupplierNotFound);
    forne_->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TFormCompras::storeTypedHeader()
{
    if (supplierBoxRefused())
        return false;
    // The ID is taken before the store so the same order can be found again once the dataset is
    // reopened.
    const int id = intOr0(ds_->value(QStringLiteral("ID")));
    storeOrderHeader(ctx_.db, id, typedHeader());
    locateOrder(id);
    return true;
}

// The supplier is compared as text without outer spaces: with 7 stored, " 7 " is unchanged but
// "07" counts as typed.
bool TFormCompras::headerTyped() const
{
    return hasOrder() && (header_->modified() || forne_->text().trimmed() != shownForne_);
}

// Reopening brings in what was just stored. The row is then found by ID, because its place in the
// dataset may have changed.
void TFormCompras::locateOrder(int orderId)
{
    ds_->open();
    ds_->locate(QStringLiteral("ID"), orderId);
    showOrder();
}

void TFormCompras::onNewOrder()
{
    // Declining reloads the items and leaves the header boxes as typed.
    if (!ctx_.prompt.question(QStringLiteral("Cadastrar um novo pedido de Compras ?"), QStringLiteral("Cadastrar"))) {
        showItems();
        return;
    }
    // The header still being typed on the order shown is stored with the new order.
    std::optional<PendingHeader> typed;
    // The supplier is checked before newOrder() is called, so a wrong code is corrected on screen
    // before a number is taken from the counter.
    if (headerTyped() && supplierBoxRefused())
        return;
    if (headerTyped())
        typed = PendingHeader{intOr0(ds_->value(QStringLiteral("ID"))), typedHeader()};
    // The typed header goes along so that both are stored in one transaction: if the new order
    // fails, the old header is not stored either.
    const Order order = newOrder(ctx_.db, typed);
    locateOrder(order.id);
    header_->edit(QStringLiteral("EditData"))->setFocus(Qt::OtherFocusReason);
}

void TFormCompras::onShowOrders()
{
    // The selection is shared between screens, so it is cleared first. Otherwise a code left by an
    // earlier search could pass for the operator's choice.
    CodigoSelecionado().clear();
    openScreen(ctx_, QStringLiteral("TFormVerPedComp"), this);
    // An empty selection or one that is no number becomes 0, which the test below treats as no
    // choice, so the first order is shown. The same happens when no order has the chosen number.
    const int chosen = CodigoSelecionado().trimmed().toInt();
    // The header typed and not stored is dropped.
    ds_->open();
    if (!(chosen > 0 && ds_->locate(QStringLiteral("CODIGO"), chosen)))
        ds_->first();
    showOrder();
}

void TFormCompras::onDeleteOrder()
{
    // The position is read before the delete so the screen can stay near it. With five orders,
    // deleting the last (row 4) leaves four and selects row 3, while deleting row 1 selects the
    // row now in its place. After the only order is deleted, the index passed is -1.
    const int row = ds_->current();
    deleteOrder(ctx_.db, intOr0(ds_->value(QStringLiteral("ID"))), orderNumber());
    ds_->open();
    ds_->setCurrent(qMin(row, ds_->count() - 1));
    showOrder();
}

void TFormCompras::onConfirm()
{
    if (!hasOrder())
        return;
    // After a successful store the cursor moves to the insert button, ready for the items. After a
    // refusal it stays in the supplier box.
    if (storeTypedHeader())
        inserir_->setFocus(Qt::OtherFocusReason);
}

// Checks the code and shows the name without storing anything. An empty box is accepted and clears
// the name.
void TFormCompras::supplierLeft()
{
    if (!supplierBoxAccepted(ctx_.db, forne_->text())) {
        ctx_.prompt.message(kOrderSupplierNotFound);
        forne_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const auto code = supplierOfBox(forne_->text());
    forneNome_->setText(code ? supplierName(ctx_.db, *code).value_or(QString()) : QString());
}

// Gives -1 when no row is highlighted or the row lies beyond items_, so callers can use the result
// as an index once they have ruled out negatives.
int TFormCompras::highlightedItem() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() && i.row() < int(items_.size()) ? i.row() : -1;
}

void TFormCompras::onInserir()
{
    if (!hasOrder())
        return;
    TFormInsItens window(ctx_, this);
    window.setOrder(orderNumber());
    ctx_.opener.open(window);
    // Only the items and totals are reloaded, whether or not an item was stored. showOrder() would
    // also refill the header boxes and lose what is being typed there.
    showItems();
}

void TFormCompras::onChange()
{
    // Taken before the window opens, because showItems() moves the highlight to the first item.
    // The row is restored below, limited to the last one in case the list became shorter.
    const int row = highlightedItem();
    if (!hasOrder() || row < 0)
        return;
    TFormAltItens window(ctx_, this);
    window.setItem(orderNumber(), items_[size_t(row)]);
    ctx_.opener.open(window);
    showItems();
    grid_->setCurrentIndex(itemsModel_->index(qMin(row, itemsModel_->rowCount() - 1), 0));
}

void TFormCompras::onDeleteItem()
{
    const int row = highlightedItem();
    // The confirmation comes last, so it is asked only when an order is shown and an item is
    // highlighted.
    if (!hasOrder() || row < 0 || !confirmDelete(ctx_.prompt))
        return;
    deleteItem(ctx_.db, items_[size_t(row)].id);
    showItems();
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormCompras)
