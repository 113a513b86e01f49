/*
 * Dialog in which invoice items are typed or taken from an NF-e, listed, corrected and posted.
 * items_ holds the list and the grid is a view of it, redrawn by refreshList after each change. A
 * typed entry passes through leaveProduct, leaveCost and confirmEntry; an imported one through
 * resolveOpenItems and showImported, which keeps the document and its matches in imported_. The
 * origem of an item ties its row to that document until postList has posted it. finish lays out
 * the widgets the constructor makes, so it must run before the dialog is shown.
 */
#include "invoices/screens/InvoiceScreen.h"

#include "invoices/screens/NfeItemChoice.h"
#include "shell/OperatorSession.h"
#include "ui/RefusedBox.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/RowsModel.h"
#include "stock/Movement.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/LookupBoxes.h"
#include "ui/TextFilter.h"
#include "ui/UserPrompt.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tavrin {

InvoiceScreen::InvoiceScreen(AppContext &ctx, InvoiceKind kind, QWidget *parent)
    : QDialog(parent), ctx_(ctx), kind_(kind)
{
    product_ = new ProductCodeBox(ctx_, QStringLiteral("EditProduto"), 14, this);
    produto_ = product_->field();
    produto_->setMaximumWidth(150);
    nome_ = new QLabel(QString(), this);
    nome_->setObjectName(QStringLiteral("LabelNome"));
    estoque_ = new QLabel(QString(), this);
    estoque_->setObjectName(QStringLiteral("LabelEstoque"));
    total_ = new QLabel(QStringLiteral("0,00"), this);
    total_->setObjectName(QStringLiteral("LabelTotal"));
    totalNote_ = new QLabel(QString(), this);
    totalNote_->setObjectName(QStringLiteral("LabelTotalDocumento"));
    QFont bold = total_->font();
    bold.setBold(true);
    for (QLabel *l : {nome_, estoque_, total_})
        l->setFont(bold);
    quantidade_ = box("EditQuantidade", false, 110);
    custo_ = box("EditCusto", false, 110);
    venda_ = box("EditVenda", false, 110);
    for (QLineEdit *e : {quantidade_, custo_, venda_})
        makeDecimalField(e);
    btnConfirme_ = commandButton(this, QStringLiteral("&Confirme"), QStringLiteral("BtnConfirme"));
    btnEstornar_ = commandButton(this, QStringLiteral("&Estornar"), QStringLiteral("BtnEstornar"));
    btnTrocar_ = commandButton(this, QStringLiteral("&V-Trocar Produto"), QStringLiteral("BtnTrocarProduto"));
    btnTrocar_->setToolTip(QStringLiteral("Escolher outro produto para o item da NF-e destacado na lista"));
    // Has a meaning only while a document is held: showImported enables it, postList disables it
    // again.
    btnTrocar_->setEnabled(false);

    model_ = new RowsModel({QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Quantidade"),
                            QStringLiteral("Custo"), QStringLiteral("Total")},
                           this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GridItens"));
    grid_->setModel(model_);
    makeReadOnlyGrid(grid_);
    grid_->setMinimumHeight(180);

    // eventFilter clears the entry when the product box is entered and works out the sale price
    // when the cost box is left. The last header box gets its filter in setWalk.
    produto_->installEventFilter(this);
    custo_->installEventFilter(this);
    product_->onLeave([this] { return leaveProduct(); }, quantidade_);
    connect(btnConfirme_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { confirmEntry(); }));
    connect(btnEstornar_, &QPushButton::clicked, this, &InvoiceScreen::reverse);
    connect(btnTrocar_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { changeProduct(); }));

    guarded(ctx_.prompt, [this] {
        // Read once here, not each time the cost box is left. lastSupplier_ starts from the first
        // product and is replaced whenever leaveProduct finds one.
        priceFollowsCost_ = salePriceFollowsCost(ctx_.db);
        lastSupplier_ = firstProductSupplier(ctx_.db);
    });
}

// A width of 0 or less leaves the box without a maximum.
QLineEdit *InvoiceScreen::box(const char *name, bool upper, int width)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    makeTextField(e, upper);
    if (width > 0)
        e->setMaximumWidth(width);
    return e;
}

void InvoiceScreen::finish(const QString &heading, QLayout *header, const QList<QWidget *> &headerChain,
                           const QList<QPushButton *> &commands)
{
    auto *title = new QLabel(heading, this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 5);
    big.setBold(true);
    title->setFont(big);

    auto caption = [this](const QString &text) { return new QLabel(text, this); };
    using namespace layout;
    // The figures after a widget are its row and column span: product and stock lines span columns
    // 1 to 5, to line up with the three pairs of caption and box in row 2.
    QGridLayout *itemBox = grid({{0, 0, caption(QStringLiteral("Produto"))},
                                 {0, 1, row({product_, {nome_, 1}}), 1, 5},
                                 {1, 0, caption(QStringLiteral("Nome do Produto"))},
                                 {1, 1, estoque_, 1, 5},
                                 {2, 0, caption(QStringLiteral("Quantidade"))},
                                 {2, 1, quantidade_},
                                 {2, 2, caption(QStringLiteral("Custo"))},
                                 {2, 3, custo_},
                                 {2, 4, caption(QStringLiteral("Venda"))},
                                 {2, 5, venda_}});
    QHBoxLayout *itemButtons =
        row({btnConfirme_, btnEstornar_, stretch(), totalNote_, caption(QStringLiteral("Total Custo")), total_});
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : commands)
        buttons->addWidget(b);
    column(this, {{title, 0, Qt::AlignHCenter}, header, itemBox, itemButtons, {grid_, 1}, buttons});
    // Comes after the layout, which gives parentless widgets this dialog as parent; setTabOrder
    // needs both of its widgets in one window.
    setWalk(headerChain);
    resize(760, 560);
}

// Enter and Tab walk the header boxes, then the product, quantity, cost and sale price boxes.
void InvoiceScreen::setWalk(const QList<QWidget *> &chain)
{
    // The product box is left out: its Enter looks the product up, then moves on.
    new EnterChain(this, chain);
    new EnterChain(this, {quantidade_, custo_, venda_, btnConfirme_});
    if (!chain.isEmpty()) {
        lastHeaderBox_ = chain.last();
        // The product box is in neither chain, so the step to it is made apart: by eventFilter for
        // Enter and by setTabOrder for Tab.
        lastHeaderBox_->installEventFilter(this);
        // Links neighbours: three boxes give the pairs 0-1 and 1-2, a single box gives none.
        for (int i = 0; i + 1 < chain.size(); ++i)
            setTabOrder(chain[i], chain[i + 1]);
        setTabOrder(chain.last(), produto_);
    }
    setTabOrder(produto_, quantidade_);
    setTabOrder(quantidade_, custo_);
    setTabOrder(custo_, venda_);
    setTabOrder(venda_, btnConfirme_);
    if (!chain.isEmpty())
        chain.first()->setFocus(Qt::OtherFocusReason);
}

bool InvoiceScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == produto_ && event->type() == QEvent::FocusIn) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Entering the product box starts a new entry, so the old one is cleared. Coming back from
        // another window or a closed popup is not a new entry; without this test, switching
        // programs would wipe what was half typed.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            for (QLineEdit *e : {static_cast<QLineEdit *>(produto_), quantidade_, custo_})
                e->clear();
            nome_->clear();
            estoque_->clear();
        }
    }
    // The price is left alone once the dialog is hidden. The work is guarded because an exception
    // must not leave a Qt event handler.
    if (watched == custo_ && event->type() == QEvent::FocusOut && isVisible() &&
        isRealFocusOut(static_cast<QFocusEvent *>(event)))
        guarded(ctx_.prompt, [this] { leaveCost(); });
    if (event->type() == QEvent::KeyPress && watched == lastHeaderBox_) {
        // Enter in the last header box walks on to the product box.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            produto_->setFocus(Qt::TabFocusReason);
            // Consumed here, since QDialog would otherwise take Enter as a press of its default
            // button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool InvoiceScreen::leaveProduct()
{
    // The normalised code is written back, so confirmEntry later reads the same code that was
    // looked up here.
    produto_->setCode(normaliseProductCode(produto_->text()));
    const QString codigo = produto_->text();
    if (codigo.isEmpty())
        return false;
    if (const auto p = invoiceProduct(ctx_.db, codigo)) {
        nome_->setText(p->nome);
        estoque_->setText(invoiceStockText(p->estgeral));
        // Cost and sale price are proposals the operator may overwrite before confirming.
        custo_->setText(formatNumber(QStringLiteral("0.00"), p->custo));
        venda_->setText(formatNumber(QStringLiteral("0.00"), p->valor));
        lastSupplier_ = p->fornecedor;
        return true;
    }
    ctx_.prompt.message(kProductNotFound);
    produto_->setFocus(Qt::OtherFocusReason);
    return false;
}

void InvoiceScreen::leaveCost()
{
    // With the setting on, leaving the cost box replaces the sale price, also one typed by hand
    // before.
    if (priceFollowsCost_)
        venda_->setText(salePriceFromCost(custo_->text()));
}

void InvoiceScreen::confirmEntry()
{
    ItemBoxes boxes{produto_->text(), nome_->text(), quantidade_->text(), custo_->text(), venda_->text()};
    const auto item = itemFromBoxes(boxes, kind_ == InvoiceKind::Entrada);
    // itemFromBoxes may change these two texts, so they are shown again before its result is
    // tested, also when the entry is refused.
    custo_->setText(boxes.custo);
    venda_->setText(boxes.venda);
    if (!item) {
        ctx_.prompt.message(kFillError);
        return;
    }
    // Tested before the item joins items_, so an entry over the limit stays in the boxes to be
    // corrected. A missing sale price counts as 0.
    if (const QString tooLarge = figureLimitError({{QStringLiteral("Quantidade"), item->quantidade},
                                                   {QStringLiteral("Custo"), item->valor},
                                                   {QStringLiteral("Venda"), item->vendedor.value_or(0.0)}});
        !tooLarge.isEmpty()) {
        ctx_.prompt.message(tooLarge);
        (withinFigureLimit(item->quantidade) ? custo_ : quantidade_)->setFocus(Qt::OtherFocusReason);
        return;
    }
    items_.push_back(*item);
    refreshList();
    // Moving the focus there also empties the boxes, through the FocusIn branch of eventFilter, so
    // it must follow the reading of the boxes above.
    produto_->setFocus(Qt::OtherFocusReason);
}

void InvoiceScreen::reverse()
{
    const int row = currentRow();
    // With no row highlighted nothing is erased. Removing an imported row leaves imported_ as it
    // is; postList goes by the rows still listed, so the item's link is not stored.
    if (confirmDelete(ctx_.prompt) && row >= 0)
        items_.erase(items_.begin() + row);
    refreshList();
}

void InvoiceScreen::appendItems(const std::vector<InvoiceItem> &more)
{
    items_.insert(items_.end(), more.begin(), more.end());
    refreshList();
}

void InvoiceScreen::setItems(std::vector<InvoiceItem> items)
{
    items_ = std::move(items);
    refreshList();
}

void InvoiceScreen::replaceItem(int row, const InvoiceItem &item)
{
    if (row >= 0 && row < int(items_.size()))
        items_[row] = item;
    refreshList();
    // The rows have just been set anew, so the highlight is put back on the row that was replaced.
    grid_->selectRow(row);
}

// Gives -1 when no cell is current or the row lies beyond items_; callers must test for that
// before indexing.
int InvoiceScreen::currentRow() const
{
    const int row = grid_->currentIndex().isValid() ? grid_->currentIndex().row() : -1;
    return row < int(items_.size()) ? row : -1;
}

void InvoiceScreen::refreshList()
{
    QVector<QVariantList> rows;
    // One row per item in the order of items_, which lets currentRow use the grid row as an index.
    // The cells follow the column titles given in the constructor.
    for (const InvoiceItem &i : items_)
        rows.push_back({i.codigo, i.nome, formatGeneral(i.quantidade), formatNumber(QStringLiteral("0.00"), i.valor),
                        formatNumber(QStringLiteral("0.00"), i.total())});
    model_->setRows(rows);
    fitColumnsToText(grid_, 1);
    total_->setText(totalCostText(items_));
}

// Readies the dialog for the next invoice. imported_ is not touched here, because postList drops
// it after a successful posting.
void InvoiceScreen::listPosted()
{
    items_.clear();
    refreshList();
    total_->setText(QStringLiteral("0,00"));
    totalNote_->clear();
    for (QLineEdit *e : {static_cast<QLineEdit *>(produto_), quantidade_, custo_})
        e->clear();
    nome_->clear();
}

// Writes the match at the very end, so giving up the product choice leaves the former match in
// place. reported is true for resolveOpenItems, where the item is left without a product, and
// false for changeProduct, where it keeps the one it had.
bool InvoiceScreen::resolveItem(ImportedDocument &imp, size_t index, bool reported)
{
    const NfeItem &item = imp.doc.items[index];
    auto match = askProduct(ctx_, this, item, kind_ == InvoiceKind::Entrada);
    if (!match) {
        if (reported)
            ctx_.prompt.message(itemLeftWithoutProduct(item));
        return false;
    }
    // Outgoing items are not asked for a factor, as invoiceItemOf does not use it for them.
    if (kind_ == InvoiceKind::Entrada)
        match->fator = askFactor(ctx_.prompt, item, *match);
    imp.matches[index] = *match;
    return true;
}

bool InvoiceScreen::resolveOpenItems(ImportedDocument &imp)
{
    // Stops at the first item left without a product; the matches made before it stay in imp.
    for (size_t i = 0; i < imp.matches.size(); ++i)
        if (!imp.matches[i].matched() && !resolveItem(imp, i, true))
            return false;
    return true;
}

void InvoiceScreen::showImported(ImportedDocument imp)
{
    // Replaces the whole list, including items typed before. List and totals are taken from imp
    // first, because it is moved into imported_ afterwards.
    setItems(invoiceItemsOf(kind_, imp.doc, imp.matches));
    totalNote_->setText(nfeTotalsText(imp.doc.totals));
    imported_ = std::move(imp);
    btnTrocar_->setEnabled(true);
}

void InvoiceScreen::changeProduct()
{
    const int row = currentRow();
    if (!imported_ || row < 0 || items_[row].origem <= 0) {
        ctx_.prompt.message(QStringLiteral("Destaque na lista um item importado do XML."));
        return;
    }
    // The row number cannot serve as the index: if the first of three items was removed, row 1
    // holds origem 3, which is index 2 in the document.
    const int origem = items_[row].origem;
    if (!resolveItem(*imported_, size_t(origem - 1), false))
        return;
    // Built afresh from the document, so an incoming item's quantity and cost follow the new
    // factor.
    InvoiceItem item = invoiceItemOf(kind_, imported_->doc.items[origem - 1], imported_->matches[origem - 1]);
    // invoiceItemOf does not set origem; without it postList would take the row for a typed one
    // and store no link.
    item.origem = origem;
    replaceItem(row, item);
}

bool InvoiceScreen::postList(InvoiceHeader &h, QLineEdit *dateBox)
{
    // Links only for the document's items still in the list; with none left, the list is
    // posted as typed and the document stays to be imported.
    std::vector<ItemMatch> kept(imported_ ? imported_->matches.size() : 0);
    bool fromDocument = false;
    for (const InvoiceItem &i : items_)
        if (imported_ && i.origem > 0) {
            // For a document of three items with the second removed, kept holds matches 0 and 2
            // and a default at 1, which linksToStore passes over.
            kept[i.origem - 1] = imported_->matches[i.origem - 1];
            fromDocument = true;
        }
    const bool posted = postRefocusingBadBox<PostingInputError>(
        ctx_.prompt,
        [&] {
            if (!fromDocument) {
                postInvoice(ctx_.db, kind_, h, items_);
                return;
            }
            const NfeDocument &doc = imported_->doc;
            // A link belongs to a supplier and its cProd, so an outgoing invoice stores none.
            const std::vector<NfeLink> links =
                kind_ == InvoiceKind::Entrada ? linksToStore(imported_->parceiro, doc, kept) : std::vector<NfeLink>{};
            // The list goes in whole: rows typed in beside the document's items are posted with
            // it.
            postImportedInvoice(
                ctx_.db, kind_, h, items_,
                {doc.chave, doc.numero, doc.serie, doc.emissao, OperatorSession::current().operatorName}, links);
        },
        dateBox);
    // After a refusal the list and the document stay as they were, so the operator can correct
    // them and post again.
    if (!posted)
        return false;
    // Dropped also when the list was posted as typed, in which case the document's key has not
    // been stored.
    imported_.reset();
    btnTrocar_->setEnabled(false);
    return true;
}

} // namespace tavrin
