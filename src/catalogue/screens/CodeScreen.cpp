#include "catalogue/screens/CodeScreen.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/TableDataset.h"
#include "ui/AppContext.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/UserPrompt.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace tavrin {

namespace {
QPushButton *button(QWidget *parent, const QString &text, const QString &name)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Keeps the list's own cursor handler out while the dataset changes under it.
struct Hold {
    explicit Hold(bool &flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Hold() { flag_ = was_; }
    bool &flag_;
    bool was_;
};
} // namespace

CodeScreen::CodeScreen(AppContext &ctx, QWidget *parent, CodeTable table, const QString &title,
                       const QString &nameHeader)
    : QDialog(parent), ctx_(ctx), table_(std::move(table))
{
    setWindowTitle(title);
    resize(520, 440);
    ds_ = new TableDataset(ctx_.db, table_.table, table_.generator, QStringLiteral("CODIGO"), this);
    ds_->setDisplayColumns({QStringLiteral("CODIGO"), table_.nameColumn}, {QStringLiteral("CODIGO"), nameHeader});

    auto *lay = new QVBoxLayout(this);
    auto *panel = new QGroupBox(QStringLiteral("| Grupos / Famílias |"), this);
    auto *pl = new QGridLayout(panel);
    pl->addWidget(new QLabel(QStringLiteral("Codigo"), panel), 0, 0);
    editCodigo_ = new QLineEdit(panel);
    editCodigo_->setObjectName(QStringLiteral("EditCodigo"));
    makeUpperCase(editCodigo_);
    pl->addWidget(editCodigo_, 0, 1);
    pl->addWidget(new QLabel(QStringLiteral("SubIten"), panel), 1, 0);
    editNome_ = new QLineEdit(panel);
    editNome_->setObjectName(QStringLiteral("EditNome"));
    if (const int w = ctx_.db.columnWidth(table_.table, table_.nameColumn); w > 0)
        editNome_->setMaxLength(w);
    makeUpperCase(editNome_);
    pl->addWidget(editNome_, 1, 1);
    auto *confirme = button(panel, QStringLiteral("Confirme"), QStringLiteral("BtnConfirme"));
    pl->addWidget(confirme, 1, 2);
    lay->addWidget(panel);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GridCodigos"));
    makeReadOnlyGrid(grid_);
    grid_->setModel(ds_);
    lay->addWidget(grid_, 1);

    auto *buttons = new QHBoxLayout;
    auto *primeiro = button(this, QStringLiteral("|<"), QStringLiteral("BtnPrimeiro"));
    auto *anterior = button(this, QStringLiteral("<"), QStringLiteral("BtnAnterior"));
    auto *proximo = button(this, QStringLiteral(">"), QStringLiteral("BtnProximo"));
    auto *ultimo = button(this, QStringLiteral(">|"), QStringLiteral("BtnUltimo"));
    auto *novo = button(this, QStringLiteral("Novo"), QStringLiteral("BtnNovo"));
    auto *excluir = button(this, QStringLiteral("Excluir"), QStringLiteral("BtnExcluir"));
    auto *retornar = button(this, QStringLiteral("Retornar"), QStringLiteral("BtnRetornar"));
    for (QPushButton *b : {primeiro, anterior, proximo, ultimo})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton *b : {novo, excluir, retornar})
        buttons->addWidget(b);
    lay->addLayout(buttons);

    new EnterChain(this, {editCodigo_, editNome_, confirme});

    connect(confirme, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { onConfirme(); }); });
    connect(novo, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { onNovo(); }); });
    connect(excluir, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { onExcluir(); }); });
    connect(retornar, &QPushButton::clicked, this, &QDialog::reject);
    connect(primeiro, &QPushButton::clicked, this, [this] { move([](TableDataset &d) { d.first(); }); });
    connect(anterior, &QPushButton::clicked, this, [this] { move([](TableDataset &d) { d.prior(); }); });
    connect(proximo, &QPushButton::clicked, this, [this] { move([](TableDataset &d) { d.next(); }); });
    connect(ultimo, &QPushButton::clicked, this, [this] { move([](TableDataset &d) { d.last(); }); });
    // Clicks and keys in the list show the code as stored.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (syncing_ || !current.isValid())
            return;
        guarded(ctx_.prompt, [&] {
            ds_->setCurrent(current.row());
            showRow(false);
        });
    });
    // A click on the row already under the cursor moves nothing but shows it all the same.
    auto showClicked = [this](const QModelIndex &i) {
        if (i.isValid() && i.row() == ds_->current())
            showRow(false);
    };
    connect(grid_, &QTableView::clicked, this, showClicked);
    connect(grid_, &QTableView::doubleClicked, this, showClicked);

    guarded(ctx_.prompt, [this] {
        Hold hold(syncing_);
        ds_->open();
        syncGrid();
        showRow(table_.padded);
    });
}

void CodeScreen::syncGrid()
{
    Hold hold(syncing_);
    if (ds_->current() >= 0)
        grid_->setCurrentIndex(ds_->index(ds_->current(), 0));
}

void CodeScreen::showRow(bool formatted)
{
    if (ds_->current() < 0) {
        editCodigo_->clear();
        editNome_->clear();
        return;
    }
    const QVariant code = ds_->value(QStringLiteral("CODIGO"));
    editCodigo_->setText(code.isNull() ? QString()
                         : formatted   ? showCode(table_, intOr0(code))
                                       : QString::number(intOr0(code)));
    editNome_->setText(ds_->value(table_.nameColumn).toString());
}

void CodeScreen::move(const std::function<void(TableDataset &)> &step)
{
    guarded(ctx_.prompt, [&] {
        Hold hold(syncing_);
        step(*ds_);
        syncGrid();
        showRow(table_.padded);
    });
}

void CodeScreen::onNovo()
{
    Hold hold(syncing_);
    ds_->open();
    syncGrid();
    editCodigo_->setText(proposeCode(table_, *ds_));
    editNome_->clear();
    editCodigo_->setFocus();
}

void CodeScreen::onConfirme()
{
    Hold hold(syncing_);
    const QString code = editCodigo_->text();
    if (!saveCode(table_, *ds_, code, editNome_->text()))
        return;
    // Families are listed in code order again at once; cost centres keep their places
    // until the screen opens again.
    if (table_.padded) {
        ds_->open();
        ds_->locate(QStringLiteral("CODIGO"), typedCode(code));
    }
    syncGrid();
}

void CodeScreen::onExcluir()
{
    if (ds_->current() < 0)
        return;
    if (!ctx_.prompt.question(QStringLiteral("Deseja Excluir Este Registro ?"), QStringLiteral("Excluir")))
        return;
    Hold hold(syncing_);
    ds_->remove();
    syncGrid();
    showRow(table_.padded);
}

} // namespace tavrin
