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
#include "ui/NumberDelegate.h"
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
    components_->setDisplayColumns({QStringLiteral("CODPROD"), QStringLiteral("NOME"), QStringLiteral("QUANT")},
                                   {QStringLiteral("Cod Produto"), QStringLiteral("Nome"), QStringLiteral("QUANT")});

    auto *lay = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    lay->setMenuBar(menu);

    // The kit on screen.
    auto *kitBox = new QGroupBox(this);
    auto *kitGrid = new QGridLayout(kitBox);
    codigo_ = new QLineEdit(kitBox);
    codigo_->setObjectName(QStringLiteral("EditCodigo"));
    codigo_->setReadOnly(true);
    codigo_->setFocusPolicy(Qt::NoFocus);
    codigo_->setMaximumWidth(120);
    kitGrid->addWidget(new QLabel(QStringLiteral("Codigo"), kitBox), 0, 0);
    kitGrid->addWidget(codigo_, 0, 1);
    fields_ = new FieldBinding(ctx_.db, QStringLiteral("KITMASTER"), kitBox);
    FieldDef valor{QStringLiteral("Valor"), QStringLiteral("EditValor"), QStringLiteral("VALOT"), FieldKind::Decimal};
    valor.pattern = QStringLiteral("0.00");
    valor.span = 1;
    fields_->layOut(kitGrid, {{QStringLiteral("Nome"), QStringLiteral("EditNome"), QStringLiteral("NOME")}, valor}, 1);
    custo_ = new QLabel(kitBox);
    custo_->setObjectName(QStringLiteral("LabelCusto"));
    QFont bold = custo_->font();
    bold.setBold(true);
    custo_->setFont(bold);
    custo_->setMinimumWidth(110);
    custo_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    kitGrid->addWidget(new QLabel(QStringLiteral("Custo"), kitBox), 2, 2);
    kitGrid->addWidget(custo_, 2, 3);
    nav_ = new RecordNavigator(ctx_.prompt, *kits_, nullptr, this);
    nav_->leaving = [this] { storeTyped(); };
    nav_->arrived = [this](RecordNavigator::Via) { showKit(); };
    auto *novoKit = commandButton(kitBox, QStringLiteral("Novo Kit"), QStringLiteral("BtnNovoKit"));
    auto *excluirKit = commandButton(kitBox, QStringLiteral("Excluir"), QStringLiteral("BtnExcluirKit"));
    auto *kitButtons = new QHBoxLayout;
    kitButtons->addWidget(nav_->buttons(false));
    kitButtons->addStretch();
    kitButtons->addWidget(novoKit);
    kitButtons->addWidget(excluirKit);
    kitGrid->addLayout(kitButtons, 3, 0, 1, 4);
    lay->addWidget(kitBox);

    // The new-kit panel, hidden until "Novo Kit".
    panel_ = new QGroupBox(this);
    panel_->setObjectName(QStringLiteral("PanelNovoKit"));
    auto *pl = new QGridLayout(panel_);
    pl->addWidget(new QLabel(QStringLiteral("CADASTRO DE COMPOSOÇÃO"), panel_), 0, 0, 1, 4);
    pl->addWidget(new QLabel(QStringLiteral("Digite o Codigo da  nova composição"), panel_), 1, 0, 1, 4);
    novoCodigo_ = panelBox(panel_, QStringLiteral("EditNovoCodigo"), 40);
    novoNome_ = panelBox(panel_, QStringLiteral("EditNovoNome"), 30);
    novoValor_ = panelBox(panel_, QStringLiteral("EditNovoValor"), 18);
    makeDecimalField(novoValor_);
    const std::pair<const char *, QLineEdit *> panelBoxes[] = {
        {"Codigo", novoCodigo_}, {"Nome", novoNome_}, {"Valor", novoValor_}};
    int row = 2;
    for (const auto &[caption, box] : panelBoxes) {
        pl->addWidget(new QLabel(QString::fromLatin1(caption), panel_), row, 0);
        pl->addWidget(box, row++, 1, 1, 3);
    }
    auto *retornarNovo = commandButton(panel_, QStringLiteral("Retornar"), QStringLiteral("BtnRetornarNovo"));
    auto *confirmarNovo = commandButton(panel_, QStringLiteral("Confirmar"), QStringLiteral("BtnConfirmarNovo"));
    pl->addWidget(retornarNovo, row, 2);
    pl->addWidget(confirmarNovo, row, 3);
    lay->addWidget(panel_);

    // The components of the kit on screen.
    auto *compBox = new QGroupBox(this);
    auto *cl = new QGridLayout(compBox);
    grid_ = new QTableView(compBox);
    grid_->setObjectName(QStringLiteral("GridComponentes"));
    makeReadOnlyGrid(grid_);
    grid_->setModel(components_);
    grid_->setItemDelegateForColumn(2, new NumberDelegate(QString(), grid_));
    grid_->horizontalHeader()->setStretchLastSection(true);
    cl->addWidget(grid_, 0, 0, 5, 1);
    produto_ = new CodeField(compBox, QStringLiteral("EditProduto"), CodeField::SixDigits);
    produto_->setMaxLength(14);
    produto_->setSearch(ctx_, QStringLiteral("TFormLcPro"));
    produto_->installEventFilter(this);
    auto *busca = commandButton(compBox, QStringLiteral("..."), QStringLiteral("BtnBuscaProduto"));
    busca->setFocusPolicy(Qt::NoFocus);
    busca->setFixedWidth(28);
    nomeProduto_ = panelBox(compBox, QStringLiteral("EditNomeProduto"), 20);
    quantidade_ = panelBox(compBox, QStringLiteral("EditQuantidade"), 18);
    makeDecimalField(quantidade_);
    auto *side = new QGridLayout;
    side->addWidget(new QLabel(QStringLiteral("Cod Produto"), compBox), 0, 0);
    auto *codeRow = new QHBoxLayout;
    codeRow->addWidget(produto_);
    codeRow->addWidget(busca);
    side->addLayout(codeRow, 0, 1);
    side->addWidget(new QLabel(QStringLiteral("Nome do Produto"), compBox), 1, 0);
    side->addWidget(nomeProduto_, 1, 1);
    side->addWidget(new QLabel(QStringLiteral("Quantidade"), compBox), 2, 0);
    side->addWidget(quantidade_, 2, 1);
    auto *novoProd = commandButton(compBox, QStringLiteral("Novo Prod"), QStringLiteral("BtnNovoProd"));
    auto *confirma = commandButton(compBox, QStringLiteral("Confirma"), QStringLiteral("BtnConfirma"));
    auto *excluirComp = commandButton(compBox, QStringLiteral("Excluir"), QStringLiteral("BtnExcluirComponente"));
    auto *compButtons = new QHBoxLayout;
    for (QPushButton *b : {novoProd, confirma, excluirComp})
        compButtons->addWidget(b);
    side->addLayout(compButtons, 3, 0, 1, 2);
    cl->addLayout(side, 0, 1);
    cl->setColumnStretch(0, 1);
    lay->addWidget(compBox, 1);

    // Menu of the screen.
    const auto guardedStep = [this](void (TFormKit::*step)()) {
        return [this, step] { guarded(ctx_.prompt, [this, step] { (this->*step)(); }); };
    };
    QMenu *manutencao = menu->addMenu(QStringLiteral("&1-Manutenção"));
    manutencao->addAction(QStringLiteral("&A-Visualizar Arquivos"), this, guardedStep(&TFormKit::onView));
    manutencao->addAction(QStringLiteral("&Z-Sair do Kits"), this, &QDialog::reject);
    QMenu *relatorios = menu->addMenu(QStringLiteral("&2-Relatórios"));
    relatorios->addAction(QStringLiteral("&A-Relatorios dos Kits"), this, guardedStep(&TFormKit::onKitReports));
    relatorios->addAction(QStringLiteral("&B-Imprimir Composição"), this, guardedStep(&TFormKit::onPrintComposition));
    menu->addMenu(QStringLiteral("&3-Sair"))->addAction(QStringLiteral("&Z-Sair do Kits"), this, &QDialog::reject);

    new EnterChain(this, fields_->chain());
    new EnterChain(this, {novoCodigo_, novoNome_, novoValor_, confirmarNovo});
    // Enter in the product box skips the name.
    new EnterChain(this, {produto_, quantidade_, confirma});

    connect(novoKit, &QPushButton::clicked, this, guardedStep(&TFormKit::onNewKit));
    connect(confirmarNovo, &QPushButton::clicked, this, guardedStep(&TFormKit::onConfirmNew));
    connect(retornarNovo, &QPushButton::clicked, this, [this] {
        panel_->hide();
        guarded(ctx_.prompt, [this] { showCost(); }); // the kit on screen has its cost again
    });
    connect(excluirKit, &QPushButton::clicked, this, guardedStep(&TFormKit::onDeleteKit));
    connect(produto_, &CodeField::left, this, guardedStep(&TFormKit::componentLeft));
    connect(busca, &QPushButton::clicked, this, [this] {
        produto_->search(); // the chosen code is looked up at once
        keepProductBox_ = true;
        produto_->setFocus(Qt::OtherFocusReason);
    });
    searchOnF4(produto_, busca);
    connect(novoProd, &QPushButton::clicked, this, [this] { produto_->setFocus(Qt::OtherFocusReason); });
    connect(confirma, &QPushButton::clicked, this, guardedStep(&TFormKit::onConfirmComponent));
    connect(excluirComp, &QPushButton::clicked, this, guardedStep(&TFormKit::onDeleteComponent));

    panel_->hide();
    guarded(ctx_.prompt, [this] {
        // Products are looked up by code in the database; the whole product table is not loaded.
        nav_->change([this] {
            kits_->open();
            kits_->first();
        });
        showKit();
    });
    clearComponentBoxes();
}

TFormKit::~TFormKit()
{
    // The shared component dataset is left unfiltered for its next user.
    if (ctx_.tables)
        components_->clearFilter();
}

QString TFormKit::kitCode() const
{
    return kits_->current() >= 0 ? kits_->value(QStringLiteral("CODIGO")).toString() : QString();
}

void TFormKit::showKit()
{
    fields_->show(*kits_);
    codigo_->setText(kitCode());
    components_->setFilter(QStringLiteral("CODIGO"), kitCode());
    if (!components_->isOpen())
        components_->open();
    showCost();
}

void TFormKit::showCost()
{
    custo_->setText(kitCostText(kitCode().isEmpty() ? 0.0 : kitCost(ctx_.db, kitCode())));
}

void TFormKit::storeTyped()
{
    if (kits_->current() < 0 || !fields_->modified())
        return;
    const int id = intOr0(kits_->value(QStringLiteral("ID")));
    storeKit(ctx_.db, id, fields_->edit(QStringLiteral("EditNome"))->text(),
             fields_->edit(QStringLiteral("EditValor"))->text());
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
    novoValor_->setText(QStringLiteral("0"));
    custo_->setText(kitCostText(0));
    panel_->show();
    novoCodigo_->setFocus(Qt::OtherFocusReason);
}

void TFormKit::onConfirmNew()
{
    storeTyped(); // the kit shown changes
    std::optional<QString> codigo;
    try {
        codigo = createKit(ctx_.db, novoCodigo_->text(), novoNome_->text(), novoValor_->text());
    } catch (const CodeInUse &e) {
        ctx_.prompt.message(e.text());
        panel_->hide();
        showCost();
        return;
    }
    if (!codigo)
        return;
    panel_->hide();
    nav_->change([&] {
        kits_->open();
        kits_->locate(QStringLiteral("CODIGO"), *codigo);
    });
    showKit();
    fields_->edit(QStringLiteral("EditNome"))->setFocus(Qt::OtherFocusReason);
}

void TFormKit::onDeleteKit()
{
    if (!confirmDelete(ctx_.prompt) || kits_->current() < 0)
        return;
    const int row = kits_->current();
    deleteKit(ctx_.db, intOr0(kits_->value(QStringLiteral("ID"))), kitCode());
    nav_->change([&] {
        kits_->open();
        kits_->setCurrent(qMin(row, kits_->count() - 1)); // the following kit, or the one before the last
    });
    showKit();
}

void TFormKit::componentLeft()
{
    if (produto_->text().trimmed().isEmpty())
        return; // nothing to look up; the box may be left empty
    const ComponentProduct found = lookUpComponent(ctx_.db, produto_->text());
    produto_->setCode(found.codigo);
    if (found.nome) {
        nomeProduto_->setText(found.nome->left(20));
        return;
    }
    ctx_.prompt.message(QString::fromUtf8(kComponentNotFound));
    keepProductBox_ = true;
    produto_->setFocus(Qt::OtherFocusReason);
}

void TFormKit::onConfirmComponent()
{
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
    const QModelIndex i = grid_->currentIndex();
    if (!i.isValid() || kitCode().isEmpty())
        return;
    deleteComponent(ctx_.db, intOr0(components_->valueAt(i.row(), QStringLiteral("ID"))));
    components_->refresh();
    showCost();
}

void TFormKit::onView()
{
    storeTyped();
    TFormVerKits list(ctx_, *kits_, this);
    ctx_.opener.open(list);
    nav_->sync();
    showKit();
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
    TechnicalSheet sheet(ctx_.db, kitCode());
    const report::Document doc = sheet.layout();
    showReport(ctx_, doc, this);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormKit)
