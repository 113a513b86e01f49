/*
 * Edits PRODUTOS one row at a time through a single dataset. showCurrent() copies the current row
 * into the widgets, stageEdits() copies changed widgets back into the row, and post() stores it.
 * The editor's callbacks, set in buildList(), lead to new, confirm and delete, while the code
 * field and the other buttons call their handlers directly. A handler that moves the cursor stages
 * first, or the typing would be lost. newProductId_ marks a product still being registered, and
 * CodigoSelecionado() carries a product code to and from the screens opened from here.
 */
#include "catalogue/screens/TFormProd.h"

#include "catalogue/Products.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/RowsModel.h"
#include "data/TableDataset.h"
#include "shell/ActivityLog.h"
#include "shell/OperatorSession.h"
#include "stock/Posting.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/FieldBinding.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/NumberDelegate.h"
#include "ui/RecordEditor.h"
#include "ui/RecordNavigator.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>

namespace tavrin {

namespace {
const QString kCodigo = QStringLiteral("CODIGO");
const QString kId = QStringLiteral("ID");
const QString kClasse = QStringLiteral("CLASSE");

// Prices in the list read as everywhere else: "1.234,50".
QString hint(const char *text)
{
    // The texts above mark line breaks with a carriage return; each becomes a newline, so "Unidade
    // do produto\rEx: PC" shows on two lines.
    return QString::fromUtf8(text).replace(u'\r', u'\n');
}

QString s(const char *text)
{
    // Captions such as "Descrição" hold multibyte characters, which a Latin-1 conversion would
    // garble.
    return QString::fromUtf8(text);
}

// The edited fields, in the order Enter walks them (the code and the family are the
// screen's own). Text widths are the columns'.
QList<FieldDef> productFields()
{
    const auto text = FieldKind::Text;
    const auto number = FieldKind::Decimal;
    const int beside = FieldDef::Beside;
    // The entries are positional: a value late in the list needs the ones before it filled in,
    // hence the 0 and {} in between. Entries that stop early take the defaults.
    return {
        {s("Produto"),
         s("EditNome"),
         s("NOME"),
         text,
         0,
         hint("Abrevie o nome do produto\rpara que caiba em 40 caracteres"),
         0,
         {},
         true,
         0,
         3},
        {s("Descrição"), s("EditExtendida"), s("EXTENDIDA"), text, 0, {}, 0, {}, false, 0, 3},
        {s("Cor"), s("EditCor"), s("COR")},
        {s("NCM"), s("EditNcm"), s("NCM"), text, 0, {}, beside, {}, false},
        {s("Unidade"), s("EditUnidade"), s("UNIDADE"), text, 0, hint("Unidade do produto\rEx: PC, KG, MT, UN")},
        {s("Est.Min"), s("EditMinimo"), s("MINIMO"), number, 0,
         hint("Informar a quantidade minima que\rdeve haver no estoque deste produto\r"
              "informação necessaria para que o sistema \rpossa atraves de relatorio solicitar reposição"),
         beside},
        {s("Est.Max"), s("EditMaximo"), s("MAXIMO"), number},
        {s("ICMS I/Fiscal"), s("EditImpFiscal"), s("IMPFISCAL"), text, 0, {}, beside, {}, false},
        {s("Aliq IPI %"), s("EditIpi"), s("IPI"), number},
        {s("Localização"), s("EditLocacao"), s("LOCACAO"), text, 0,
         hint("Informe aqui a localização\rdo produto no seu estoque\rEx:  A-001  (Estante A Prateleira 001)"), beside},
        {s("Serie"), s("EditSerie"), s("COR")}, // COR again, under a second caption
        {s("Marca"), s("EditGarantia"), s("GARANTIA"), text, 0, {}, beside},
        {s("Validade\nProduto"), s("EditValidade"), s("VALIDADE"), FieldKind::Date},
        {s("Num/Tamanho"), s("EditNumero"), s("NUMERO"), text, 0, {}, beside},
        {s("Custo"), s("EditCusto"), s("CUSTO"), number, 0, {}, 0, s("0.00")},
        {s("Venda"), s("EditValor"), s("VALOR"), number, 0, {}, beside, s("0.00")},
        {s("Obs"), s("EditMemo"), s("MEMO"), text, 0, {}, 0, {}, true, 0, 3},
    };
}
} // namespace

// The dataset is made before buildUi(), because buildList() hands it to the grid, the navigator
// and the editor. Reading comes last, because openProducts() ends in showCurrent(), which writes
// to widgets from every build step.
TFormProd::TFormProd(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormProd"));
    setWindowTitle(QStringLiteral(".:  Cadastro de Produto  :."));
    ds_ = new TableDataset(ctx_.db, QStringLiteral("PRODUTOS"), QStringLiteral("PRODUTO"), kCodigo, this);
    ds_->setDisplayColumns({kCodigo, QStringLiteral("NOME"), QStringLiteral("VALOR"), kClasse});
    // The grid lists every product; the other columns are read for the product shown.
    ds_->setListColumns({kCodigo, QStringLiteral("NOME"), QStringLiteral("VALOR"), kClasse});
    buildUi();
    guarded(ctx_.prompt, [this] { openProducts(); });
}

// Nothing is deleted by hand: the dataset and the widgets were given this dialog as parent, and
// QObject frees its children.
TFormProd::~TFormProd() = default;

void TFormProd::buildUi()
{
    using namespace layout;
    // The order matters: buildForm() makes fields_, which buildList() needs for the editor, and
    // buildCommands() then uses the nav_ and editor_ made there.
    QLayout *top = buildHeading();
    QLayout *form = buildForm();
    buildList();
    QLayout *right = buildCommands();
    column(this, {top, row({{form, 1}, right}), {grid_, 1}});
    buildSupplierList();

    // The code field is not in the chain: Enter there looks the code up, which moves on.
    QList<QWidget *> chain = fields_->chain();
    // Position 1 puts the family box straight after Referencia, the first field buildForm() adds
    // to fields_.
    chain.insert(1, comboClasse_);
    new EnterChain(this, chain << btnConfirme_);
    connect(editCodigo_, &CodeField::left, this, guardedSlot(ctx_.prompt, [this] { leaveCode(); }));
}

QLayout *TFormProd::buildHeading()
{
    auto *heading = new QLabel(QStringLiteral("| Cadastro de Produtos |"), this);
    heading->setObjectName(QStringLiteral("LabelTitulo"));
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 3);
    heading->setFont(hf);
    auto *hint1 = new QLabel(QStringLiteral("Coloque o mouse, sobre as celulas"), this);
    auto *hint2 = new QLabel(QStringLiteral("e receberá ajuda"), this);
    labelContagem_ = new QLabel(this);
    labelContagem_->setObjectName(QStringLiteral("LabelContagem"));
    return layout::row({heading, layout::stretch(), layout::column({hint1, hint2}), labelContagem_});
}

QLayout *TFormProd::buildForm()
{
    using namespace layout;
    auto *form = new QGridLayout;
    editCodigo_ = new CodeField(this, QStringLiteral("EditCodigo"), CodeField::SixDigits);
    editCodigo_->setMaxLength(14);
    editCodigo_->firesOnlyWhenTyped = true;
    editCodigo_->setToolTip(hint("Digite o codigo do produto e tecle Enter\r"
                                 "Para um produto novo use o botão Novo: o proximo codigo é criado em sequencia\r"
                                 "Sem o codigo, localize o produto pelo nome ou parte do nome"));
    fields_ = new FieldBinding(ctx_.db, QStringLiteral("PRODUTOS"), this);
    QWidget *editReferencia =
        fields_->add({QStringLiteral("Referencia"), QStringLiteral("EditReferencia"), QStringLiteral("REFERENCIA")});
    comboClasse_ = new QComboBox(this);
    comboClasse_->setObjectName(QStringLiteral("ComboClasse"));
    comboClasse_->setEditable(true);
    // An editable QComboBox would otherwise add typed text to its own list on Enter. stageEdits()
    // reads the text directly, so the list can stay as loaded.
    comboClasse_->setInsertPolicy(QComboBox::NoInsert);
    fieldTable(form, this,
               {{QStringLiteral("Codigo"), editCodigo_},
                {QStringLiteral("Referencia"), editReferencia, Field::Beside},
                {QStringLiteral("Grupo/Familia"), comboClasse_, Field::NewRow, 3}});
    // The first two grid rows, 0 and 1, hold the code with Referencia and then the family, so
    // these fields start at 2. The row handed back is where the table of shown values below
    // continues.
    const int row = fields_->layOut(form, productFields(), 2);

    // What is shown, not edited.
    labelEstoque_ = shownLabel("LabelEstoque");
    labelMedio_ = shownLabel("LabelMedio");
    labelMedio_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelMargem_ = shownLabel("LabelMargem");
    comboFornecedores_ = new QComboBox(this);
    comboFornecedores_->setObjectName(QStringLiteral("ComboFornecedores"));
    auto *btnFornecedor = commandButton(this, QStringLiteral("..."), QStringLiteral("BtnFornecedor"));
    fieldTable(
        form, this,
        {{QStringLiteral("Estoque ->"), labelEstoque_},
         {QStringLiteral("C/Medio"), labelMedio_, Field::Beside},
         {QStringLiteral("Margem"), labelMargem_},
         {QStringLiteral("Fornecedor"), layout::row({{comboFornecedores_, 1}, btnFornecedor}), Field::NewRow, 3}},
        row);
    connect(btnFornecedor, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, this, &TFormProd::onChooseSupplier));
    return form;
}

QLabel *TFormProd::shownLabel(const char *objectName)
{
    auto *l = new QLabel(this);
    l->setObjectName(QString::fromLatin1(objectName));
    return l;
}

void TFormProd::buildList()
{
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GridProdutos"));
    makeReadOnlyGrid(grid_);
    grid_->setModel(ds_);
    grid_->setToolTip(QStringLiteral("Tabela com todos os produtos cadastrados"));
    grid_->setMinimumHeight(160);
    // Column 2 is VALOR, the third of the display columns set in the constructor; a change of
    // order there must be followed here.
    grid_->setItemDelegateForColumn(2, new NumberDelegate(QStringLiteral("0.00"), grid_));
    grid_->setColumnWidth(0, 110);
    grid_->setColumnWidth(1, 330);
    nav_ = new RecordNavigator(ctx_.prompt, *ds_, grid_, this);
    editor_ = new RecordEditor(ctx_.prompt, *ds_, *fields_, *nav_, this);
    // Moving away stores nothing yet: the typing is staged in the row, and a value the row
    // cannot take stops the move with its message.
    editor_->staging = [this] { stageEdits(); };
    // A move made by button ends a registration outright. Other moves leave that to showCurrent(),
    // which ends it only when the ID shown is a different one.
    editor_->showing = [this](RecordEditor::Via via) {
        if (via == RecordEditor::Via::Button)
            endNewProduct();
        showCurrent();
    };
    editor_->creating = [this] { onNew(); };
    editor_->storing = [this] { onConfirm(); };
    // With no current row the test stops before confirmDelete(), so the operator is not asked
    // about a product that is not there.
    editor_->removalAgreed = [this] {
        btnClonar_->setEnabled(false);
        return ds_->current() >= 0 && confirmDelete(ctx_.prompt);
    };
    editor_->removing = [this] { onDelete(); };
}

QLayout *TFormProd::buildCommands()
{
    // Photo and the commands on the right.
    labelFoto_ = shownLabel("LabelFoto");
    labelFoto_->setFixedSize(183, 165);
    labelFoto_->setFrameShape(QFrame::Box);
    auto *btnFoto = commandButton(this, QStringLiteral("Cad/Alt &Foto"), QStringLiteral("BtnFoto"));
    auto *btnAjudaFoto = commandButton(this, QStringLiteral("?"), QStringLiteral("BtnAjudaFoto"));
    auto *btnNovo = commandButton(this, QStringLiteral("&Novo"), QStringLiteral("BtnNovo"), {}, {.tabFocusOnly = true});
    auto *btnAutomatico = commandButton(this, QStringLiteral("Novo numeração\n&Automatico"),
                                        QStringLiteral("BtnAutomatico"), {}, {.tabFocusOnly = true});
    auto *btnExcluir = commandButton(this, QStringLiteral("&Excluir"), QStringLiteral("BtnExcluir"));
    auto *btnLocNome = commandButton(this, QStringLiteral("&Loc p/Nome"), QStringLiteral("BtnLocNome"));
    btnConfirme_ = commandButton(this, QStringLiteral("&Confirme"), QStringLiteral("BtnConfirme"),
                                 QStringLiteral("Confirme a alteração, cadastro"));
    btnClonar_ = commandButton(this, QStringLiteral("Copiar/Colar Reg"), QStringLiteral("BtnClonar"),
                               hint("Esse comando é utilizado para clonar\ros dados de outro registro\r"
                                    "evitando a necessidade de redigita-lo"));
    // Cloning is for a product being registered: startNewProduct() enables the button and
    // endNewProduct() disables it again.
    btnClonar_->setEnabled(false);
    auto *btnRetornar = commandButton(this, QStringLiteral("&Retornar"), QStringLiteral("BtnRetornar"));
    QWidget *moves = nav_->buttons(false);

    editor_->attach(btnNovo, btnConfirme_, btnExcluir);
    connect(btnAutomatico, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, this, &TFormProd::onAutomatico));
    connect(btnLocNome, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, this, &TFormProd::onFindByName));
    connect(btnClonar_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, this, &TFormProd::onClone));
    connect(btnFoto, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, this, &TFormProd::onPhoto));
    connect(btnAjudaFoto, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, this, &TFormProd::onPhotoHelp));
    connect(btnRetornar, &QPushButton::clicked, this, &QDialog::reject);
    using namespace layout;
    return column({labelFoto_, row({btnFoto, btnAjudaFoto}), btnNovo, btnAutomatico, btnExcluir, btnLocNome,
                   btnConfirme_, btnClonar_, btnRetornar, moves, stretch()});
}

void TFormProd::buildSupplierList()
{
    // The supplier list lies over the screen while a supplier is chosen.
    suppliers_ = new RowsModel({QStringLiteral("CODIGO"), QStringLiteral("NOME")}, this);
    gridFornecedores_ = new QTableView(this);
    gridFornecedores_->setObjectName(QStringLiteral("GridFornecedores"));
    makeReadOnlyGrid(gridFornecedores_);
    gridFornecedores_->setModel(suppliers_);
    // The list belongs to no layout, so it needs its own position and size, and it can overlap the
    // fields.
    gridFornecedores_->setGeometry(120, 120, 420, 240);
    gridFornecedores_->hide();
    gridFornecedores_->installEventFilter(this);
    // An item view gets its mouse events on the viewport but keys and focus changes on the view
    // itself, so eventFilter() has to watch both.
    gridFornecedores_->viewport()->installEventFilter(this);
}

void TFormProd::openProducts()
{
    initialStockDefaultDate() = QDate::currentDate();
    // Runs before the list is read, so that the rows it removes do not appear in the grid.
    deleteProductsWithoutCode(ctx_.db);
    editor_->reopenAt(0);
    // Filling an empty combo box selects its first entry. showCurrent() therefore comes afterwards
    // and puts the product's own family in the box.
    comboClasse_->addItems(familyEntries(ctx_.db));
    showCurrent();
}

// Puts the cursor on a code chosen elsewhere, rereading the list only when the code is not in it.
// The reread would drop staged values, so the caller must post first.
void TFormProd::standOn(const QString &code)
{
    nav_->change([&] {
        if (!ds_->locate(kCodigo, code)) {
            // Made by another station since the list was read.
            ds_->open();
            ds_->locate(kCodigo, code);
        }
    });
}

void TFormProd::refreshCount()
{
    // Counted in the database, not in the grid, so products added by other stations since the list
    // was read are included.
    labelContagem_->setText(productCountText(productCount(ctx_.db)));
}

// Run after the current row may have changed. It overwrites every edited widget from the row, so
// typing that has not been staged is gone after this call. With no current row the code and the
// family are blanked.
void TFormProd::showCurrent()
{
    const bool any = ds_->current() >= 0;
    fields_->show(*ds_);
    comboClasse_->setEditText(any ? ds_->value(kClasse).toString() : QString());
    // The baseline for stageEdits(), which writes the family back only when the box text differs
    // from this one.
    shownClasse_ = comboClasse_->currentText();
    editCodigo_->setCode(any ? ds_->value(kCodigo).toString().trimmed() : QString());
    nav_->sync();
    // Registering a new product ends when another product is shown, however it came.
    if (registeringNew() && (!any || ds_->value(kId) != newProductId_))
        endNewProduct();
    refreshSide();
}

// The created product must already be the current row, since its ID is taken from there.
// showCurrent() later compares against that ID to notice that another product has come on screen.
void TFormProd::startNewProduct()
{
    newProductId_ = ds_->value(kId);
    btnClonar_->setEnabled(true);
}

void TFormProd::endNewProduct()
{
    // An invalid QVariant stands for "none", because registeringNew() tests isValid().
    newProductId_ = QVariant();
    btnClonar_->setEnabled(false);
}

// Refreshes only what is shown beside the fields, leaving the edited fields alone, so it can run
// while there is unsaved typing. Stock, photo, suppliers and count are queried again each time,
// while cost, price and average come from the row.
void TFormProd::refreshSide()
{
    const bool any = ds_->current() >= 0;
    const QString code = any ? ds_->value(kCodigo).toString().trimmed() : QString();
    const double custo = numberOr0(ds_->value(QStringLiteral("CUSTO")));
    const double valor = numberOr0(ds_->value(QStringLiteral("VALOR")));
    labelMargem_->setText(marginText(valor, custo));
    labelMedio_->setText(formatNumber(QStringLiteral("##0.00"), numberOr0(ds_->value(QStringLiteral("MEDIO")))));
    labelEstoque_->setText(
        formatNumber(QStringLiteral("0.0##"), any ? SaldoEstoque(ctx_.db, code, QDate::currentDate()) : 0.0));
    const QByteArray photo = any ? productPhoto(ctx_.db, code) : QByteArray();
    QPixmap pix;
    // Bytes that do not decode as an image are treated like a missing photo, and the label is
    // hidden.
    if (!photo.isEmpty() && pix.loadFromData(photo)) {
        labelFoto_->setPixmap(pix);
        labelFoto_->show();
    } else {
        labelFoto_->clear();
        labelFoto_->hide();
    }
    // Emptied even when no product is current; otherwise the previous product's suppliers would
    // stay listed.
    comboFornecedores_->clear();
    if (any)
        comboFornecedores_->addItems(linkedSupplierNames(ctx_.db, code));
    refreshCount();
}

// Copies changed fields into the current row without storing them; the caller decides when to
// post(). A field that cannot be converted throws while the changes are being collected, before
// the row has been touched.
void TFormProd::stageEdits()
{
    if (ds_->current() < 0)
        return;
    QVariantMap changes = fields_->changes(); // every field is read before any is stored
    if (comboClasse_->currentText() != shownClasse_) {
        // The box holds a family entry as text, and only its code goes into the row. When no code
        // comes out of the text, CLASSE becomes null rather than an empty string.
        const QString c = familyCodeOf(comboClasse_->currentText());
        changes.insert(kClasse, c.isEmpty() ? QVariant() : QVariant(c));
    }
    for (auto it = changes.begin(); it != changes.end(); ++it)
        ds_->setValue(it.key(), it.value());
    // What was just staged becomes the new baseline. A second call without further typing, as when
    // a confirm follows a move, then does not stage the family again.
    fields_->markShown();
    shownClasse_ = comboClasse_->currentText();
}

bool TFormProd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == gridFornecedores_ || watched == gridFornecedores_->viewport()) {
        switch (event->type()) {
        case QEvent::KeyPress:
            // Arrow keys carry no text, so they pass on and move the cursor in the list. A key
            // with text, such as Enter or a letter, takes the current supplier and is swallowed,
            // since the list is hidden by then.
            if (!static_cast<QKeyEvent *>(event)->text().isEmpty()) {
                chooseSupplier();
                return true;
            }
            break;
        // The release is used because the press before it has already made the clicked row
        // current.
        case QEvent::MouseButtonRelease:
            chooseSupplier();
            break;
        case QEvent::FocusOut:
            // Leaving the list for another widget also counts as choosing the current row.
            if (watched == gridFornecedores_)
                chooseSupplier();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Decides what a typed code means: empty closes the screen, a known code shows that product, and
// an unknown one may create it. onNew() and onAutomatico() only prepare the field and rely on this
// for the rest.
void TFormProd::leaveCode()
{
    refreshCount();
    // With the six-digit rule, typing 42 looks up 000042.
    const QString code = editCodigo_->code(); // trimmed; six digits when a whole number
    if (code.isEmpty()) {
        reject();
        return;
    }
    // What was typed for the product on screen is stored before another is looked up or
    // created: rereading the list below would otherwise drop it.
    stageEdits();
    ds_->post();
    bool found = false;
    nav_->change([&] {
        // The list in memory is tried first, then the database, and the list is reread only if the
        // database has the code. A mistyped code thus costs one query rather than a full reread.
        found = ds_->locate(kCodigo, code);
        if (!found && findProduct(ctx_.db, code)) {
            ds_->open(); // made by another station since the list was read
            found = ds_->locate(kCodigo, code);
        }
    });
    if (found) {
        showCurrent();
        fields_->widget(QStringLiteral("EditReferencia"))->setFocus();
        return;
    }
    if (ctx_.prompt.question(QStringLiteral("Produto nao Localizado, Cadastra?"), QStringLiteral("Aviso"))) {
        // The product is created before its fields are filled in: reopenOn() rereads the list and
        // finds it by the ID createProduct() returned. Confirming later only updates that row.
        editor_->reopenOn(kId, createProduct(ctx_.db, code));
        showCurrent();
        startNewProduct();
        fields_->widget(QStringLiteral("EditReferencia"))->setFocus();
    } else {
        // After a No, the field goes back to the code of the product still on screen, so that the
        // code and the other fields describe the same row.
        editCodigo_->setCode(ds_->current() >= 0 ? ds_->value(kCodigo).toString().trimmed() : QString());
        refreshSide();
        editCodigo_->setFocus();
    }
}

// Creates nothing yet: it blanks the code and waits. The product is made in leaveCode(), once the
// operator enters a code that is not found and answers Yes.
void TFormProd::onNew()
{
    // Staged before last() moves the cursor, while the typing still belongs to the current row.
    stageEdits();
    nav_->change([this] { ds_->last(); });
    showCurrent();
    // Leaving the empty field closes the screen, as leaving it empty always does.
    editCodigo_->setCode(QString(), true);
    labelMedio_->clear();
    editCodigo_->setFocus();
}

// Only fills in the next code. Leaving the field then runs the normal lookup in leaveCode(), which
// also stores what was typed for the product on screen.
void TFormProd::onAutomatico()
{
    editCodigo_->setCode(nextAutomaticCode(ctx_.db), true);
    editCodigo_->setFocus();
}

void TFormProd::onDelete()
{
    // The position is kept because the deleted ID cannot be found again. After index 5 is deleted,
    // the product that was at index 6 takes its place and is shown.
    const int at = ds_->current();
    ds_->cancel(); // what was typed for this product goes with it
    deleteProduct(ctx_.db, intOr0(ds_->value(kId)), ds_->value(kCodigo).toString());
    editor_->reopenAt(at);
    endNewProduct();
    showCurrent();
}

void TFormProd::onFindByName()
{
    // The code is shared between screens, so a value left by an earlier one must be cleared, or it
    // would be taken for this search's result.
    CodigoSelecionado().clear();
    openScreen(ctx_, QStringLiteral("TFormLcPro"), this);
    const QString code = CodigoSelecionado().trimmed();
    if (code.isEmpty())
        return;
    // Stored only once a code has come back, but before standOn(), which may reread the list and
    // drop staged values.
    stageEdits();
    ds_->post();
    standOn(code);
    showCurrent();
}

// Here the shared code travels the other way from onFindByName(): it tells the opened screen which
// product to work on.
void TFormProd::openInitialStock()
{
    CodigoSelecionado() = editCodigo_->text().trimmed();
    openScreen(ctx_, QStringLiteral("TFormEstIni"), this);
}

void TFormProd::onConfirm()
{
    btnClonar_->setEnabled(false);
    if (ds_->current() < 0)
        return;
    // The log records the operator's confirm, before the save and whatever its outcome.
    writeLog(ctx_.db, QStringLiteral("Alt/Cad Produto ") + fields_->edit(QStringLiteral("EditNome"))->text(),
             OperatorSession::current().operatorName);
    try {
        // A value the fields cannot hold is refused before anything is written.
        stageEdits();
        ds_->post();
    } catch (const Error &e) {
        // Refused (by the fields or the database): the reason is shown, the typing kept, and
        // the operator starts again from the code.
        btnClonar_->setEnabled(registeringNew());
        ctx_.prompt.message(e.text(), QString());
        editCodigo_->setFocus();
        return;
    }
    // The row is followed by ID, which lets reopenOn() find it again after the reread below.
    const QVariant id = ds_->value(kId);
    if (registeringNew())
        openInitialStock();
    // Asked of the database rather than of the dataset, whose row was read before the stock screen
    // had a chance to change it.
    if (ctx_.db.scalar(QStringLiteral("SELECT ESTGERAL FROM PRODUTOS WHERE ID = ?"), {id}).isNull())
        openInitialStock();
    // Ended explicitly, since showCurrent() would see the same ID and keep the registration going.
    endNewProduct();
    editor_->reopenOn(kId, id);
    showCurrent();
}

void TFormProd::onClone()
{
    if (ds_->current() < 0)
        return;
    QString from;
    if (!ctx_.prompt.input(QStringLiteral("Clonar Codigo"), QStringLiteral("Digiteo Codigo a ser clonado.."), from))
        return;
    const auto source = findProduct(ctx_.db, from.trimmed());
    if (!source)
        return;
    // The typing is staged first and the cloned values go over it, so where both give a column the
    // clone wins. The result is posted at once, without waiting for a confirm, and newProductId_
    // is kept, so a confirm still opens the initial stock.
    stageEdits();
    const QVariantMap values = cloneValues(*source);
    for (auto it = values.begin(); it != values.end(); ++it)
        ds_->setValue(it.key(), it.value());
    ds_->post();
    showCurrent();
    fields_->widget(QStringLiteral("EditReferencia"))->setFocus();
}

void TFormProd::onPhoto()
{
    CodigoSelecionado() = editCodigo_->text().trimmed();
    openScreen(ctx_, QStringLiteral("TFormCaptura"), this);
    // Only the side is refreshed: showCurrent() would reload the fields and lose unsaved typing.
    refreshSide();
}

void TFormProd::onPhotoHelp()
{
    openScreen(ctx_, QStringLiteral("TFormAjuFoto"), this);
}

void TFormProd::onChooseSupplier()
{
    QVector<QVariantList> rows;
    for (const SupplierRow &r : suppliersByName(ctx_.db))
        rows << QVariantList{r.codigo, r.nome};
    suppliers_->setRows(rows);
    // The first supplier is made current so that Enter takes it right away. With no suppliers
    // there is no current index, and chooseSupplier() just hides the list.
    if (!rows.isEmpty())
        gridFornecedores_->setCurrentIndex(suppliers_->index(0, 0));
    gridFornecedores_->show();
    gridFornecedores_->raise();
    gridFornecedores_->setFocus();
}

void TFormProd::chooseSupplier()
{
    // Hiding the list or moving the focus raises FocusOut, which leads back here through
    // eventFilter(). choosing_ and the hidden test keep one choice from being handled twice.
    if (choosing_ || gridFornecedores_->isHidden())
        return;
    QScopedValueRollback hold(choosing_, true);
    const QModelIndex i = gridFornecedores_->currentIndex();
    gridFornecedores_->hide();
    fields_->widget(QStringLiteral("EditUnidade"))->setFocus();
    if (!i.isValid() || ds_->current() < 0)
        return;
    const int codigo = suppliers_->cell(i.row(), 0).toInt();
    const QString nome = suppliers_->cell(i.row(), 1).toString();
    // Called from the event filter and not through a guarded slot, so errors have to be caught
    // here.
    guarded(ctx_.prompt, [&] {
        ds_->setValue(QStringLiteral("FORNECEDOR"), codigo); // stored with the next confirm
        const QString code = ds_->value(kCodigo).toString().trimmed();
        // Unlike FORNECEDOR above, the link does not wait for a confirm, and the names are read
        // back from the database straight away.
        linkSupplierToProduct(ctx_.db, code, codigo, nome);
        comboFornecedores_->clear();
        comboFornecedores_->addItems(linkedSupplierNames(ctx_.db, code));
    });
}

TAVRIN_REGISTER_SCREEN(TFormProd)

} // namespace tavrin
