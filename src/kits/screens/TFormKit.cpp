/*
 * Runs the kit screen: one current kit, its filtered components, and the boxes and commands that
 * change them. The kit dataset's current record drives everything: the record editor stores typed
 * changes, the record moves, and showKit redraws the boxes, filters the components by the kit's
 * code and prices the kit again. Writes go through the functions of Kits.h straight to the
 * database, so the datasets have to be refreshed or reopened afterwards to show them. The new-kit
 * panel borrows the cost label while it is open, and its ways out put the cost back.
 */
#include "kits/screens/TFormKit.h"

#include "data/Helpers.h"
#include "data/SharedDatasets.h"
#include "data/TableDataset.h"
#include "kits/KitReports.h"
#include "kits/Kits.h"
#include "kits/screens/TFormVerKits.h"
#include "partners/UniqueCode.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/FieldBinding.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/LookupBoxes.h"
#include "ui/NumberDelegate.h"
#include "ui/RecordEditor.h"
#include "ui/RecordNavigator.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"
#include "ui/report/ReportWidgets.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tavrin {

namespace {
// The width limits typing only. Text set from code is cut to it as well, since QLineEdit applies
// its maximum length to setText.
QLineEdit *panelBox(QWidget *parent, const QString &name, int width)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(width);
    makeUpperCase(e);
    return e;
}
} // namespace

TFormKit::TFormKit(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("TFormKit"));
    setWindowTitle(QStringLiteral(".: Composição de Custo :."));
    resize(760, 560);
    // With shared tables the screen works on the datasets other screens use, so their current
    // record and filter are visible outside it. Without them it owns private ones, and kits_ and
    // components_ point at whichever pair applies; neither pointer owns anything.
    if (ctx_.tables) {
        kits_ = &ctx_.tables->TabkitMaster;
        components_ = &ctx_.tables->TabKitProd;
    } else {
        ownKits_ =
            std::make_unique<TableDataset>(ctx_.db, QStringLiteral("KITMASTER"), QString(), QStringLiteral("CODIGO"));
        ownComponents_ = std::make_unique<TableDataset>(ctx_.db, QStringLiteral("KITPROD"), QString());
        kits_ = ownKits_.get();
        components_ = ownComponents_.get();
    }
    // The order fixes the column numbers: QUANT is column 2, where makeComponentBox puts the
    // number delegate.
    components_->setDisplayColumns({QStringLiteral("CODPROD"), QStringLiteral("NOME"), QStringLiteral("QUANT")},
                                   {QStringLiteral("Cod Produto"), QStringLiteral("Nome"), QStringLiteral("QUANT")});

    auto *lay = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    lay->setMenuBar(menu);
    // The button pointers start out unset. Each builder fills in its own, so all three must run
    // before the Enter chains and connectCommands read them.
    Commands c;
    lay->addWidget(makeKitBox(c));
    lay->addWidget(makeNewKitPanel(c));
    lay->addWidget(makeComponentBox(c), 1);
    fillMenu(menu);

    new EnterChain(this, fields_->chain());
    new EnterChain(this, {novoCodigo_, novoNome_, novoValor_, c.confirmarNovo});
    // Enter in the product box skips the name.
    new EnterChain(this, {produto_, quantidade_, c.confirma});
    // Creates editor_ and its steps, so it has to come before the first editor_->show() below.
    connectCommands(c);

    // Hidden explicitly, because a child widget otherwise appears together with its dialog.
    panel_->hide();
    // Products are looked up by code in the database; the whole product table is not loaded.
    guarded(ctx_.prompt, [this] {
        // The first kit is made current before the editor shows anything, since showKit reads the
        // current record. An empty table leaves no kit, which kitCode() reports as an empty code.
        nav_->change([this] {
            kits_->open();
            kits_->first();
        });
        editor_->show();
    });
    clearComponentBoxes();
}

// The kit on screen: code, name, value and cost, the navigator, "Novo Kit" and "Excluir".
QWidget *TFormKit::makeKitBox(Commands &c)
{
    auto *kitBox = new QGroupBox(this);
    auto *kitGrid = new QGridLayout(kitBox);
    codigo_ = new QLineEdit(kitBox);
    codigo_->setObjectName(QStringLiteral("EditCodigo"));
    // The code is shown but cannot be edited or focused: component rows refer to the kit by it,
    // and storeKit does not write it.
    codigo_->setReadOnly(true);
    codigo_->setFocusPolicy(Qt::NoFocus);
    codigo_->setMaximumWidth(120);
    fields_ = new FieldBinding(ctx_.db, QStringLiteral("KITMASTER"), kitBox);
    FieldDef valor{QStringLiteral("Valor"), QStringLiteral("EditValor"), QStringLiteral("VALOT"), FieldKind::Decimal};
    valor.pattern = QStringLiteral("0.00");
    valor.span = 1;
    layout::place(kitGrid, {{0, 0, new QLabel(QStringLiteral("Codigo"), kitBox)}, {0, 1, codigo_}});
    fields_->layOut(kitGrid, {{QStringLiteral("Nome"), QStringLiteral("EditNome"), QStringLiteral("NOME")}, valor}, 1);
    custo_ = new QLabel(kitBox);
    custo_->setObjectName(QStringLiteral("LabelCusto"));
    QFont bold = custo_->font();
    bold.setBold(true);
    custo_->setFont(bold);
    custo_->setMinimumWidth(110);
    custo_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The navigator is bound to the dataset chosen in the constructor, so kits_ must be set before
    // this runs.
    nav_ = new RecordNavigator(ctx_.prompt, *kits_, nullptr, this);
    c.novoKit = commandButton(kitBox, QStringLiteral("Novo Kit"), QStringLiteral("BtnNovoKit"));
    c.excluirKit = commandButton(kitBox, QStringLiteral("Excluir"), QStringLiteral("BtnExcluirKit"));
    using namespace layout;
    place(kitGrid, {{2, 2, new QLabel(QStringLiteral("Custo"), kitBox)},
                    {2, 3, custo_},
                    {3, 0, row({nav_->buttons(false), stretch(), c.novoKit, c.excluirKit}), 1, 4}});
    return kitBox;
}

// The new-kit panel, hidden until "Novo Kit".
QWidget *TFormKit::makeNewKitPanel(Commands &c)
{
    panel_ = new QGroupBox(this);
    panel_->setObjectName(QStringLiteral("PanelNovoKit"));
    auto *pl = new QGridLayout(panel_);
    // The box takes up to 40 characters, but createKit cuts the code to the width of its column. A
    // longer entry is therefore stored shortened, and onConfirmNew goes on with the code createKit
    // returns.
    novoCodigo_ = panelBox(panel_, QStringLiteral("EditNovoCodigo"), 40);
    novoNome_ = panelBox(panel_, QStringLiteral("EditNovoNome"), 30);
    novoValor_ = panelBox(panel_, QStringLiteral("EditNovoValor"), 18);
    makeDecimalField(novoValor_);
    c.retornarNovo = commandButton(panel_, QStringLiteral("Retornar"), QStringLiteral("BtnRetornarNovo"));
    c.confirmarNovo = commandButton(panel_, QStringLiteral("Confirmar"), QStringLiteral("BtnConfirmarNovo"));
    auto caption = [this](const char *text) { return new QLabel(QString::fromUtf8(text), panel_); };
    layout::place(pl, {{0, 0, caption("CADASTRO DE COMPOSOÇÃO"), 1, 4},
                       {1, 0, caption("Digite o Codigo da  nova composição"), 1, 4},
                       {2, 0, caption("Codigo")},
                       {2, 1, novoCodigo_, 1, 3},
                       {3, 0, caption("Nome")},
                       {3, 1, novoNome_, 1, 3},
                       {4, 0, caption("Valor")},
                       {4, 1, novoValor_, 1, 3},
                       {5, 2, c.retornarNovo},
                       {5, 3, c.confirmarNovo}});
    return panel_;
}

// The components of the kit on screen: the grid, and the boxes and commands beside it.
QWidget *TFormKit::makeComponentBox(Commands &c)
{
    auto *compBox = new QGroupBox(this);
    auto *cl = new QGridLayout(compBox);
    grid_ = new QTableView(compBox);
    grid_->setObjectName(QStringLiteral("GridComponentes"));
    makeReadOnlyGrid(grid_);
    // The dataset itself is the model, so a grid row number is also a dataset row number;
    // onDeleteComponent relies on this.
    grid_->setModel(components_);
    grid_->setItemDelegateForColumn(2, new NumberDelegate(QString(), grid_));
    grid_->horizontalHeader()->setStretchLastSection(true);
    produto_ = new CodeField(compBox, QStringLiteral("EditProduto"), CodeField::SixDigits);
    produto_->setMaxLength(14);
    produto_->setSearch(ctx_, QStringLiteral("TFormLcPro"));
    // Lets eventFilter see the focus entering the box, which is when the component boxes are
    // cleared.
    produto_->installEventFilter(this);
    c.busca = searchButton(compBox, QStringLiteral("BtnBuscaProduto"), QString(), produto_);
    nomeProduto_ = panelBox(compBox, QStringLiteral("EditNomeProduto"), 20);
    quantidade_ = panelBox(compBox, QStringLiteral("EditQuantidade"), 18);
    makeDecimalField(quantidade_);
    c.novoProd = commandButton(compBox, QStringLiteral("Novo Prod"), QStringLiteral("BtnNovoProd"));
    c.confirma = commandButton(compBox, QStringLiteral("Confirma"), QStringLiteral("BtnConfirma"));
    c.excluirComponente = commandButton(compBox, QStringLiteral("Excluir"), QStringLiteral("BtnExcluirComponente"));
    using namespace layout;
    auto *side = new QGridLayout;
    const int buttons = fieldTable(side, compBox,
                                   {{QStringLiteral("Cod Produto"), row({produto_, c.busca})},
                                    {QStringLiteral("Nome do Produto"), nomeProduto_},
                                    {QStringLiteral("Quantidade"), quantidade_}});
    place(side, {{buttons, 0, row({c.novoProd, c.confirma, c.excluirComponente}), 1, 2}});
    place(cl, {{0, 0, grid_, 5, 1}, {0, 1, side}});
    cl->setColumnStretch(0, 1);
    return compBox;
}

void TFormKit::fillMenu(QMenuBar *menu)
{
    QMenu *manutencao = menu->addMenu(QStringLiteral("&1-Manutenção"));
    manutencao->addAction(QStringLiteral("&A-Visualizar Arquivos"), this,
                          guardedSlot(ctx_.prompt, this, &TFormKit::onView));
    manutencao->addAction(QStringLiteral("&Z-Sair do Kits"), this, &QDialog::reject);
    QMenu *relatorios = menu->addMenu(QStringLiteral("&2-Relatórios"));
    relatorios->addAction(QStringLiteral("&A-Relatorios dos Kits"), this,
                          guardedSlot(ctx_.prompt, this, &TFormKit::onKitReports));
    relatorios->addAction(QStringLiteral("&B-Imprimir Composição"), this,
                          guardedSlot(ctx_.prompt, this, &TFormKit::onPrintComposition));
    menu->addMenu(QStringLiteral("&3-Sair"))->addAction(QStringLiteral("&Z-Sair do Kits"), this, &QDialog::reject);
}

// The kit's commands through the record editor: leaving a kit stores what was typed into it,
// "Novo Kit" opens the panel whose "Confirmar" creates the kit, "Excluir" deletes the kit
// with its components. The components' commands are the screen's own.
void TFormKit::connectCommands(const Commands &c)
{
    editor_ = new RecordEditor(ctx_.prompt, *kits_, *fields_, *nav_, this);
    // Typed changes are stored against the current record, so storing has to happen while the kit
    // they belong to is still current.
    editor_->staging = [this] { storeTyped(); };
    editor_->showing = [this](RecordEditor::Via) { showKit(); };
    editor_->creating = [this] { onNewKit(); };
    editor_->storing = [this] { onConfirmNew(); };
    // The question comes first, and the current record is checked after it, so that agreeing with
    // no kit on screen removes nothing.
    editor_->removalAgreed = [this] { return confirmDelete(ctx_.prompt) && kits_->current() >= 0; };
    editor_->removing = [this] { onDeleteKit(); };
    editor_->attach(c.novoKit, c.confirmarNovo, c.excluirKit);
    // onNewKit set the cost label to zero for the panel, although the kit behind it never changed.
    connect(c.retornarNovo, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] {
                panel_->hide();
                showCost(); // the kit on screen has its cost again
            }));
    connect(produto_, &CodeField::left, this, guardedSlot(ctx_.prompt, this, &TFormKit::componentLeft));
    // The flag is raised before the focus returns. Without it the FocusIn would run
    // clearComponentBoxes and wipe the code just chosen.
    connect(c.busca, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] {
                produto_->search(); // the chosen code is looked up at once
                keepProductBox_ = true;
                produto_->setFocus(Qt::OtherFocusReason);
            }));
    // Here the flag stays down on purpose: the focus entering the box clears the three boxes for a
    // new component.
    connect(c.novoProd, &QPushButton::clicked, this, [this] { produto_->setFocus(Qt::OtherFocusReason); });
    connect(c.confirma, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, this, &TFormKit::onConfirmComponent));
    connect(c.excluirComponente, &QPushButton::clicked, this,
            guardedSlot(ctx_.prompt, this, &TFormKit::onDeleteComponent));
}

TFormKit::~TFormKit()
{
    // The shared component dataset is left unfiltered for its next user.
    if (ctx_.tables)
        components_->clearFilter();
}

// An empty result stands for "no kit". The cost, the component commands and the composition sheet
// all test for it instead of looking at the record.
QString TFormKit::kitCode() const
{
    return kits_->current() >= 0 ? kits_->value(QStringLiteral("CODIGO")).toString() : QString();
}

void TFormKit::showKit()
{
    fields_->show(*kits_);
    codigo_->setText(kitCode());
    // The filter is set before the first open, so the dataset opens already limited to this kit.
    // With no kit the filter value is empty.
    components_->setFilter(QStringLiteral("CODIGO"), kitCode());
    if (!components_->isOpen())
        components_->open();
    showCost();
}

void TFormKit::showCost()
{
    // The price is read from the database, not from the grid, so it also follows product costs
    // changed elsewhere since the kit was shown.
    custo_->setText(kitCostText(kitCode().isEmpty() ? 0.0 : kitCost(ctx_.db, kitCode())));
}

void TFormKit::storeTyped()
{
    // Untouched boxes write nothing, so merely walking through the kits does not rewrite them.
    if (kits_->current() < 0 || !fields_->modified())
        return;
    const int id = intOr0(kits_->value(QStringLiteral("ID")));
    // If storeKit refuses the value, its exception skips the two steps below. The boxes then still
    // count as modified and the typed text is not lost.
    storeKit(ctx_.db, id, fields_->edit(QStringLiteral("EditNome"))->text(),
             fields_->edit(QStringLiteral("EditValor"))->text());
    // The refresh brings the stored row, with its upper-cased name, into the dataset. Marking the
    // boxes as shown then keeps the same text from being stored again at the next step.
    kits_->refresh();
    fields_->markShown();
}

void TFormKit::clearComponentBoxes()
{
    produto_->setCode(QString());
    nomeProduto_->clear();
    quantidade_->clear();
}

bool TFormKit::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the product box clears the three component boxes, unless the cursor is being
    // put back there (a product not found, a search).
    if (watched == produto_ && event->type() == QEvent::FocusIn) {
        // The flag serves for one entry only. It is lowered here so that the next ordinary entry
        // clears the boxes again.
        if (keepProductBox_)
            keepProductBox_ = false;
        else
            clearComponentBoxes();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormKit::onNewKit()
{
    novoCodigo_->clear();
    novoNome_->clear();
    // The cost label shows zero while the panel is open, since the kit being typed has no
    // components yet.
    novoValor_->setText(QStringLiteral("0"));
    custo_->setText(kitCostText(0));
    panel_->show();
    novoCodigo_->setFocus(Qt::OtherFocusReason);
}

void TFormKit::onConfirmNew()
{
    // This comes before the creation: if the value typed into the old kit is refused, no new kit
    // is created either.
    storeTyped(); // the kit shown changes
    std::optional<QString> codigo;
    try {
        codigo = createKit(ctx_.db, novoCodigo_->text(), novoNome_->text(), novoValor_->text());
    } catch (const CodeInUse &e) {
        // A code in use closes the panel and returns to the kit behind it. A ConversionError is
        // not caught here, so it leaves the function with the panel still open and its text in
        // place.
        ctx_.prompt.message(e.text());
        panel_->hide();
        showCost();
        return;
    }
    // Without a code nothing was created, and the panel stays open for one to be typed.
    if (!codigo)
        return;
    panel_->hide();
    // The dataset does not know the row createKit inserted, so it is reopened on the new code
    // before the screen is redrawn.
    editor_->reopenOn(QStringLiteral("CODIGO"), *codigo);
    editor_->show();
    fields_->edit(QStringLiteral("EditNome"))->setFocus(Qt::OtherFocusReason);
}

void TFormKit::onDeleteKit()
{
    // The position is taken before the deletion, because reopening loses it. Of five kits,
    // deleting row 1 leaves row 1, now the following kit; deleting row 4 gives min(4, 3) = 3, the
    // new last one. Deleting the only kit gives min(0, -1) = -1, no current kit.
    const int row = kits_->current();
    deleteKit(ctx_.db, intOr0(kits_->value(QStringLiteral("ID"))), kitCode());
    nav_->change([&] {
        kits_->open();
        kits_->setCurrent(qMin(row, kits_->count() - 1)); // the following kit, or the one before the last
    });
    editor_->show();
}

void TFormKit::componentLeft()
{
    if (produto_->text().trimmed().isEmpty())
        return; // nothing to look up; the box may be left empty
    const ComponentProduct found = lookUpComponent(ctx_.db, produto_->text());
    // The normalised code goes into the box even when no product has it, so the user sees what was
    // looked up.
    produto_->setCode(found.codigo);
    if (found.nome) {
        nomeProduto_->setText(found.nome->left(20));
        return;
    }
    ctx_.prompt.message(QString::fromUtf8(kComponentNotFound));
    // Raised before setFocus, as the focus event would otherwise erase the code the user has to
    // correct.
    keepProductBox_ = true;
    produto_->setFocus(Qt::OtherFocusReason);
}

void TFormKit::onConfirmComponent()
{
    // On a refusal the boxes keep their contents, so only the missing or unreadable part has to be
    // typed again.
    if (!addComponent(ctx_.db, kitCode(), produto_->text(), nomeProduto_->text(), quantidade_->text()))
        return;
    components_->refresh();
    showCost();
    clearComponentBoxes();
}

void TFormKit::onDeleteComponent()
{
    if (!confirmDelete(ctx_.prompt))
        return;
    // The row is read after the question is answered, and an invalid index, as in an empty grid,
    // deletes nothing.
    const QModelIndex i = grid_->currentIndex();
    if (!i.isValid() || kitCode().isEmpty())
        return;
    deleteComponent(ctx_.db, intOr0(components_->valueAt(i.row(), QStringLiteral("ID"))));
    components_->refresh();
    showCost();
}

void TFormKit::onView()
{
    // The list moves the current record of this same dataset. Changes still unsaved when it opened
    // would then be stored into whichever kit was chosen there.
    storeTyped();
    TFormVerKits list(ctx_, *kits_, this);
    ctx_.opener.open(list);
    // The record moved without the navigator taking part, so the navigator is brought into line
    // first and the boxes, components and cost are redrawn after it.
    nav_->sync();
    editor_->show();
}

void TFormKit::onKitReports()
{
    KitsReport report(ctx_.db);
    const report::Document doc = report.layout();
    showReport(ctx_, doc, this);
}

void TFormKit::onPrintComposition()
{
    if (kitCode().isEmpty())
        return;
    // The sheet reads the kit from the database by its code, and stays alive until showReport
    // returns.
    TechnicalSheet sheet(ctx_.db, kitCode());
    const report::Document doc = sheet.layout();
    showReport(ctx_, doc, this);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormKit)
