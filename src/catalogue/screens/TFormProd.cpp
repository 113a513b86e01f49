#include "catalogue/screens/TFormProd.h"

#include "catalogue/Lookups.h"
#include "catalogue/Products.h"
#include "catalogue/screens/TFormAjuFoto.h"
#include "catalogue/screens/TFormCaptura.h"
#include "catalogue/screens/TFormLcPro.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/TableDataset.h"
#include "shell/ActivityLog.h"
#include "shell/OperatorSession.h"
#include "stock/Posting.h"
#include "ui/AppContext.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace tavrin {

namespace {
const QString kCodigo = QStringLiteral("CODIGO");
const QString kId = QStringLiteral("ID");

struct Hold {
    explicit Hold(bool &flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Hold() { flag_ = was_; }
    bool &flag_;
    bool was_;
};

QPushButton *button(QWidget *parent, const QString &text, const QString &name, bool takesFocus = true)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    // Buttons that work on the code being typed must not take the focus from it.
    if (!takesFocus)
        b->setFocusPolicy(Qt::TabFocus);
    return b;
}

// Prices in the list read as everywhere else: "1.234,50".
class MoneyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        return value.isNull() ? QString() : formatNumber(QStringLiteral("0.00"), value.toDouble());
    }
};

QString hint(const char *text)
{
    return QString::fromUtf8(text).replace(u'\r', u'\n');
}
} // namespace

TFormProd::TFormProd(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormProd"));
    setWindowTitle(QStringLiteral(".:  Cadastro de Produto  :."));
    ds_ = new TableDataset(ctx_.db, QStringLiteral("PRODUTOS"), QStringLiteral("PRODUTO"), kCodigo, this);
    ds_->setDisplayColumns({kCodigo, QStringLiteral("NOME"), QStringLiteral("VALOR"), QStringLiteral("CLASSE")});
    buildUi();
    guarded(ctx_.prompt, [this] { openScreen(); });
}

TFormProd::~TFormProd() = default;

QLineEdit *TFormProd::addField(const QString &name, const QString &column, Kind kind, int maxLength, bool upper)
{
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    if (upper)
        makeUpperCase(e);
    if (kind == Kind::Money || kind == Kind::Number)
        makeDecimalField(e);
    if (kind == Kind::Date)
        makeDateField(e);
    fields_.append({e, column, kind});
    return e;
}

void TFormProd::buildUi()
{
    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *heading = new QLabel(QStringLiteral("| Cadastro de Produtos |"), this);
    heading->setObjectName(QStringLiteral("LabelTitulo"));
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 3);
    heading->setFont(hf);
    top->addWidget(heading);
    top->addStretch();
    auto *hintBox = new QVBoxLayout;
    hintBox->addWidget(new QLabel(QStringLiteral("Coloque o mouse, sobre as celulas"), this));
    hintBox->addWidget(new QLabel(QStringLiteral("e receberá ajuda"), this));
    top->addLayout(hintBox);
    labelContagem_ = new QLabel(this);
    labelContagem_->setObjectName(QStringLiteral("LabelContagem"));
    top->addWidget(labelContagem_);
    outer->addLayout(top);

    auto *middle = new QHBoxLayout;
    auto *form = new QGridLayout;
    int row = 0;
    auto put = [&](const QString &caption, QWidget *w, int col = 0, int span = 1) {
        form->addWidget(new QLabel(caption, this), row, col);
        form->addWidget(w, row, col + 1, 1, span);
    };

    editCodigo_ = new QLineEdit(this);
    editCodigo_->setObjectName(QStringLiteral("EditCodigo"));
    editCodigo_->setMaxLength(14);
    makeUpperCase(editCodigo_);
    editCodigo_->setToolTip(hint("Digite o codigo do produto e tecle Enter\r"
                                 "Para um produto novo use o botão Novo: o proximo codigo é criado em sequencia\r"
                                 "Sem o codigo, localize o produto pelo nome ou parte do nome"));
    put(QStringLiteral("Codigo"), editCodigo_);
    editReferencia_ = addField(QStringLiteral("EditReferencia"), QStringLiteral("REFERENCIA"), Kind::Text, 15, true);
    put(QStringLiteral("Referencia"), editReferencia_, 2);
    ++row;
    comboClasse_ = new QComboBox(this);
    comboClasse_->setObjectName(QStringLiteral("ComboClasse"));
    comboClasse_->setEditable(true);
    comboClasse_->setInsertPolicy(QComboBox::NoInsert);
    put(QStringLiteral("Grupo/Familia"), comboClasse_, 0, 3);
    ++row;
    editNome_ = addField(QStringLiteral("EditNome"), QStringLiteral("NOME"), Kind::Text, 40, true);
    editNome_->setToolTip(hint("Abrevie o nome do produto\rpara que caiba em 40 caracteres"));
    put(QStringLiteral("Produto"), editNome_, 0, 3);
    ++row;
    auto *editExtendida = addField(QStringLiteral("EditExtendida"), QStringLiteral("EXTENDIDA"), Kind::Text, 80, false);
    put(QStringLiteral("Descrição"), editExtendida, 0, 3);
    ++row;
    editCor_ = addField(QStringLiteral("EditCor"), QStringLiteral("COR"), Kind::Text, 10, true);
    put(QStringLiteral("Cor"), editCor_);
    auto *editNcm = addField(QStringLiteral("EditNcm"), QStringLiteral("NCM"), Kind::Text, 10, false);
    put(QStringLiteral("NCM"), editNcm, 2);
    ++row;
    editUnidade_ = addField(QStringLiteral("EditUnidade"), QStringLiteral("UNIDADE"), Kind::Text, 2, true);
    editUnidade_->setToolTip(hint("Unidade do produto\rEx: PC, KG, MT, UN"));
    put(QStringLiteral("Unidade"), editUnidade_);
    auto *editMinimo = addField(QStringLiteral("EditMinimo"), QStringLiteral("MINIMO"), Kind::Number, 0, false);
    editMinimo->setToolTip(hint("Informar a quantidade minima que\rdeve haver no estoque deste produto\r"
                                "informação necessaria para que o sistema \rpossa atraves de relatorio solicitar "
                                "reposição"));
    put(QStringLiteral("Est.Min"), editMinimo, 2);
    ++row;
    auto *editMaximo = addField(QStringLiteral("EditMaximo"), QStringLiteral("MAXIMO"), Kind::Number, 0, false);
    put(QStringLiteral("Est.Max"), editMaximo);
    auto *editImpFiscal = addField(QStringLiteral("EditImpFiscal"), QStringLiteral("IMPFISCAL"), Kind::Text, 4, false);
    put(QStringLiteral("ICMS I/Fiscal"), editImpFiscal, 2);
    ++row;
    auto *editIpi = addField(QStringLiteral("EditIpi"), QStringLiteral("IPI"), Kind::Number, 0, false);
    put(QStringLiteral("Aliq IPI %"), editIpi);
    auto *editLocacao = addField(QStringLiteral("EditLocacao"), QStringLiteral("LOCACAO"), Kind::Text, 10, true);
    editLocacao->setToolTip(hint("Informe aqui a localização\rdo produto no seu estoque\r"
                                 "Ex:  A-001  (Estante A Prateleira 001)"));
    put(QStringLiteral("Localização"), editLocacao, 2);
    ++row;
    editSerie_ = addField(QStringLiteral("EditSerie"), QStringLiteral("COR"), Kind::Text, 10, true);
    put(QStringLiteral("Serie"), editSerie_);
    auto *editGarantia = addField(QStringLiteral("EditGarantia"), QStringLiteral("GARANTIA"), Kind::Text, 15, true);
    put(QStringLiteral("Marca"), editGarantia, 2);
    ++row;
    auto *editValidade = addField(QStringLiteral("EditValidade"), QStringLiteral("VALIDADE"), Kind::Date, 0, false);
    put(QStringLiteral("Validade\nProduto"), editValidade);
    auto *editNumero = addField(QStringLiteral("EditNumero"), QStringLiteral("NUMERO"), Kind::Text, 5, true);
    put(QStringLiteral("Num/Tamanho"), editNumero, 2);
    ++row;
    auto *editCusto = addField(QStringLiteral("EditCusto"), QStringLiteral("CUSTO"), Kind::Money, 0, false);
    put(QStringLiteral("Custo"), editCusto);
    auto *editValor = addField(QStringLiteral("EditValor"), QStringLiteral("VALOR"), Kind::Money, 0, false);
    put(QStringLiteral("Venda"), editValor, 2);
    ++row;
    auto *editMemo = addField(QStringLiteral("EditMemo"), QStringLiteral("MEMO"), Kind::Text, 60, true);
    put(QStringLiteral("Obs"), editMemo, 0, 3);
    ++row;

    // The two captions of COR edit the one column.
    connect(editCor_, &QLineEdit::textEdited, editSerie_, &QLineEdit::setText);
    connect(editSerie_, &QLineEdit::textEdited, editCor_, &QLineEdit::setText);

    // What is shown, not edited.
    labelEstoque_ = new QLabel(this);
    labelEstoque_->setObjectName(QStringLiteral("LabelEstoque"));
    put(QStringLiteral("Estoque ->"), labelEstoque_);
    labelMedio_ = new QLabel(this);
    labelMedio_->setObjectName(QStringLiteral("LabelMedio"));
    labelMedio_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    put(QStringLiteral("C/Medio"), labelMedio_, 2);
    ++row;
    labelMargem_ = new QLabel(this);
    labelMargem_->setObjectName(QStringLiteral("LabelMargem"));
    put(QStringLiteral("Margem"), labelMargem_);
    ++row;
    comboFornecedores_ = new QComboBox(this);
    comboFornecedores_->setObjectName(QStringLiteral("ComboFornecedores"));
    auto *btnFornecedor = button(this, QStringLiteral("..."), QStringLiteral("BtnFornecedor"));
    auto *fornBox = new QHBoxLayout;
    fornBox->addWidget(comboFornecedores_, 1);
    fornBox->addWidget(btnFornecedor);
    form->addWidget(new QLabel(QStringLiteral("Fornecedor"), this), row, 0);
    form->addLayout(fornBox, row, 1, 1, 3);
    middle->addLayout(form, 1);

    // Photo and the commands on the right.
    auto *right = new QVBoxLayout;
    labelFoto_ = new QLabel(this);
    labelFoto_->setObjectName(QStringLiteral("LabelFoto"));
    labelFoto_->setFixedSize(183, 165);
    labelFoto_->setFrameShape(QFrame::Box);
    right->addWidget(labelFoto_);
    auto *fotoBox = new QHBoxLayout;
    auto *btnFoto = button(this, QStringLiteral("Cad/Alt &Foto"), QStringLiteral("BtnFoto"));
    auto *btnAjudaFoto = button(this, QStringLiteral("?"), QStringLiteral("BtnAjudaFoto"));
    fotoBox->addWidget(btnFoto);
    fotoBox->addWidget(btnAjudaFoto);
    right->addLayout(fotoBox);
    auto *btnNovo = button(this, QStringLiteral("&Novo"), QStringLiteral("BtnNovo"), false);
    auto *btnAutomatico =
        button(this, QStringLiteral("Novo numeração\n&Automatico"), QStringLiteral("BtnAutomatico"), false);
    auto *btnExcluir = button(this, QStringLiteral("&Excluir"), QStringLiteral("BtnExcluir"));
    auto *btnLocNome = button(this, QStringLiteral("&Loc p/Nome"), QStringLiteral("BtnLocNome"));
    btnConfirme_ = button(this, QStringLiteral("&Confirme"), QStringLiteral("BtnConfirme"));
    btnConfirme_->setToolTip(QStringLiteral("Confirme a alteração, cadastro"));
    btnClonar_ = button(this, QStringLiteral("Copiar/Colar Reg"), QStringLiteral("BtnClonar"));
    btnClonar_->setToolTip(hint("Esse comando é utilizado para clonar\ros dados de outro registro\r"
                                "evitando a necessidade de redigita-lo"));
    btnClonar_->setEnabled(false);
    auto *btnRetornar = button(this, QStringLiteral("&Retornar"), QStringLiteral("BtnRetornar"));
    for (QPushButton *b : {btnNovo, btnAutomatico, btnExcluir, btnLocNome, btnConfirme_, btnClonar_, btnRetornar})
        right->addWidget(b);
    auto *nav = new QHBoxLayout;
    auto *btnPrimeiro = button(this, QStringLiteral("|<"), QStringLiteral("BtnPrimeiro"), false);
    auto *btnAnterior = button(this, QStringLiteral("<"), QStringLiteral("BtnAnterior"), false);
    auto *btnProximo = button(this, QStringLiteral(">"), QStringLiteral("BtnProximo"), false);
    auto *btnUltimo = button(this, QStringLiteral(">|"), QStringLiteral("BtnUltimo"), false);
    for (QPushButton *b : {btnPrimeiro, btnAnterior, btnProximo, btnUltimo})
        nav->addWidget(b);
    right->addLayout(nav);
    right->addStretch();
    middle->addLayout(right);
    outer->addLayout(middle);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GridProdutos"));
    makeReadOnlyGrid(grid_);
    grid_->setModel(ds_);
    grid_->setToolTip(QStringLiteral("Tabela com todos os produtos cadastrados"));
    grid_->setMinimumHeight(160);
    grid_->setItemDelegateForColumn(2, new MoneyDelegate(grid_));
    grid_->setColumnWidth(0, 110);
    grid_->setColumnWidth(1, 330);
    outer->addWidget(grid_, 1);

    // The supplier list lies over the screen while a supplier is chosen.
    suppliers_ = new RowsModel({QStringLiteral("CODIGO"), QStringLiteral("NOME")}, this);
    gridFornecedores_ = new QTableView(this);
    gridFornecedores_->setObjectName(QStringLiteral("GridFornecedores"));
    makeReadOnlyGrid(gridFornecedores_);
    gridFornecedores_->setModel(suppliers_);
    gridFornecedores_->setGeometry(120, 120, 420, 240);
    gridFornecedores_->hide();
    gridFornecedores_->installEventFilter(this);
    gridFornecedores_->viewport()->installEventFilter(this);

    QList<QWidget *> chain{editReferencia_, comboClasse_, editNome_,  editExtendida, editCor_,
                           editNcm,         editUnidade_, editMinimo, editMaximo,    editImpFiscal,
                           editIpi,         editLocacao,  editSerie_, editGarantia,  editValidade,
                           editNumero,      editCusto,    editValor,  editMemo,      btnConfirme_};
    new EnterChain(this, chain);
    editCodigo_->installEventFilter(this);
    connect(editCodigo_, &QLineEdit::textEdited, this, [this] { codeHandled_ = false; });

    auto run = [this](void (TFormProd::*f)()) { return [this, f] { guarded(ctx_.prompt, [&] { (this->*f)(); }); }; };
    connect(btnNovo, &QPushButton::clicked, this, run(&TFormProd::onNovo));
    connect(btnAutomatico, &QPushButton::clicked, this, run(&TFormProd::onAutomatico));
    connect(btnExcluir, &QPushButton::clicked, this, run(&TFormProd::onExcluir));
    connect(btnLocNome, &QPushButton::clicked, this, run(&TFormProd::onLocNome));
    connect(btnConfirme_, &QPushButton::clicked, this, run(&TFormProd::onConfirme));
    connect(btnClonar_, &QPushButton::clicked, this, run(&TFormProd::onClonar));
    connect(btnFoto, &QPushButton::clicked, this, run(&TFormProd::onFoto));
    connect(btnAjudaFoto, &QPushButton::clicked, this, run(&TFormProd::onAjudaFoto));
    connect(btnFornecedor, &QPushButton::clicked, this, run(&TFormProd::onEscolherFornecedor));
    connect(btnRetornar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnPrimeiro, &QPushButton::clicked, this, [this] { move([](TableDataset &d) { d.first(); }); });
    connect(btnAnterior, &QPushButton::clicked, this, [this] { move([](TableDataset &d) { d.prior(); }); });
    connect(btnProximo, &QPushButton::clicked, this, [this] { move([](TableDataset &d) { d.next(); }); });
    connect(btnUltimo, &QPushButton::clicked, this, [this] { move([](TableDataset &d) { d.last(); }); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &current) {
        if (syncing_ || !current.isValid())
            return;
        guarded(ctx_.prompt, [&] {
            Hold hold(syncing_);
            stageEdits();
            ds_->setCurrent(current.row());
            showCurrent();
        });
    });
}

void TFormProd::openScreen()
{
    initialStockDefaultDate() = QDate::currentDate();
    deleteProductsWithoutCode(ctx_.db);
    {
        Hold hold(syncing_);
        ds_->open();
        ds_->first();
    }
    comboClasse_->addItems(familyEntries(ctx_.db));
    showCurrent();
}

void TFormProd::reloadProducts(const QVariant &standOnId)
{
    Hold hold(syncing_);
    ds_->open();
    if (standOnId.isValid())
        ds_->locate(kId, standOnId);
}

void TFormProd::syncGrid()
{
    Hold hold(syncing_);
    if (ds_->current() >= 0)
        grid_->setCurrentIndex(ds_->index(ds_->current(), 0));
}

void TFormProd::setCodeText(const QString &text)
{
    editCodigo_->setText(text);
    codeHandled_ = true;
}

void TFormProd::refreshCount()
{
    labelContagem_->setText(productCountText(productCount(ctx_.db)));
}

void TFormProd::showCurrent()
{
    shown_.clear();
    const bool any = ds_->current() >= 0;
    for (const Field &f : fields_) {
        const QVariant v = any ? ds_->value(f.column) : QVariant();
        QString text;
        if (!v.isNull()) {
            switch (f.kind) {
            case Kind::Text:
                text = v.toString();
                break;
            case Kind::Number:
                text = formatGeneral(v.toDouble());
                break;
            case Kind::Money:
                text = formatNumber(QStringLiteral("0.00"), v.toDouble());
                break;
            case Kind::Date:
                text = formatDate(v.toDate());
                break;
            }
        }
        f.edit->setText(text);
        shown_.insert(f.edit, f.kind == Kind::Date ? dateFieldText(f.edit) : f.edit->text());
    }
    shownClasse_ = any ? ds_->value(QStringLiteral("CLASSE")).toString() : QString();
    comboClasse_->setEditText(shownClasse_);
    shownClasse_ = comboClasse_->currentText();
    setCodeText(any ? ds_->value(kCodigo).toString().trimmed() : QString());
    syncGrid();
    refreshSide();
}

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
    if (!photo.isEmpty() && pix.loadFromData(photo)) {
        labelFoto_->setPixmap(pix);
        labelFoto_->show();
    } else {
        labelFoto_->clear();
        labelFoto_->hide();
    }
    comboFornecedores_->clear();
    if (any)
        comboFornecedores_->addItems(linkedSupplierNames(ctx_.db, code));
    refreshCount();
}

QVariantMap TFormProd::typedChanges() const
{
    QVariantMap out;
    for (const Field &f : fields_) {
        const QString text = f.kind == Kind::Date ? dateFieldText(f.edit) : f.edit->text();
        if (text == shown_.value(f.edit))
            continue;
        QVariant v;
        const QString t = text.trimmed();
        switch (f.kind) {
        case Kind::Text:
            if (!text.isEmpty())
                v = text;
            break;
        case Kind::Number:
        case Kind::Money:
            if (!t.isEmpty()) {
                const auto n = parseNumber(t);
                if (!n)
                    throw ConversionError(QStringLiteral("'%1' não é um valor numérico válido").arg(t));
                v = *n;
            }
            break;
        case Kind::Date:
            if (!t.isEmpty()) {
                const auto d = parseDate(t);
                if (!d)
                    throw ConversionError(invalidDateMessage(t));
                v = *d;
            }
            break;
        }
        out.insert(f.column, v);
    }
    if (comboClasse_->currentText() != shownClasse_) {
        const QString c = familyCodeOf(comboClasse_->currentText());
        out.insert(QStringLiteral("CLASSE"), c.isEmpty() ? QVariant() : QVariant(c));
    }
    return out;
}

void TFormProd::stageEdits()
{
    if (ds_->current() < 0)
        return;
    const QVariantMap changes = typedChanges(); // every field is read before any is stored
    for (auto it = changes.begin(); it != changes.end(); ++it)
        ds_->setValue(it.key(), it.value());
    for (const Field &f : fields_)
        shown_.insert(f.edit, f.kind == Kind::Date ? dateFieldText(f.edit) : f.edit->text());
    shownClasse_ = comboClasse_->currentText();
}

bool TFormProd::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editCodigo_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                guarded(ctx_.prompt, [this] { leaveCode(); });
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            // Another window taking the focus (a message box) is no leaving of the field.
            if (!codeHandled_ && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                reason != Qt::MenuBarFocusReason)
                guarded(ctx_.prompt, [this] { leaveCode(); });
        }
    } else if (watched == gridFornecedores_ || watched == gridFornecedores_->viewport()) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (!static_cast<QKeyEvent *>(event)->text().isEmpty()) {
                chooseSupplier();
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            chooseSupplier();
            break;
        case QEvent::FocusOut:
            if (watched == gridFornecedores_)
                chooseSupplier();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormProd::leaveCode()
{
    if (inLeave_)
        return;
    Hold hold(inLeave_);
    codeHandled_ = true;
    refreshCount();
    const QString typed = editCodigo_->text().trimmed();
    if (typed.isEmpty()) {
        reject();
        return;
    }
    const QString code = normaliseProductCode(typed);
    setCodeText(code);
    // What was typed for the product on screen is stored before another is looked up or
    // created: rereading the list below would otherwise drop it.
    stageEdits();
    ds_->post();
    bool found;
    {
        Hold sync(syncing_);
        found = ds_->locate(kCodigo, code);
        if (!found && findProduct(ctx_.db, code)) {
            // Made by another station since the list was read.
            ds_->open();
            found = ds_->locate(kCodigo, code);
        }
    }
    if (found) {
        showCurrent();
        editReferencia_->setFocus();
        return;
    }
    if (ctx_.prompt.question(QStringLiteral("Produto nao Localizado, Cadastra?"), QStringLiteral("Aviso"))) {
        const int id = createProduct(ctx_.db, code);
        reloadProducts(id);
        showCurrent();
        btnClonar_->setEnabled(true);
        newProduct_ = true;
        editReferencia_->setFocus();
    } else {
        setCodeText(ds_->current() >= 0 ? ds_->value(kCodigo).toString().trimmed() : QString());
        refreshSide();
        editCodigo_->setFocus();
    }
}

void TFormProd::onNovo()
{
    stageEdits();
    {
        Hold hold(syncing_);
        ds_->last();
    }
    showCurrent();
    setCodeText(QString());
    codeHandled_ = false;
    labelMedio_->clear();
    editCodigo_->setFocus();
}

void TFormProd::onAutomatico()
{
    editCodigo_->setText(nextAutomaticCode(ctx_.db));
    codeHandled_ = false;
    editCodigo_->setFocus();
}

void TFormProd::onExcluir()
{
    btnClonar_->setEnabled(false);
    if (ds_->current() < 0)
        return;
    if (!ctx_.prompt.question(QStringLiteral("Deseja Excluir Este Registro ?"), QStringLiteral("Excluir")))
        return;
    const int at = ds_->current();
    ds_->cancel(); // what was typed for this product goes with it
    deleteProduct(ctx_.db, intOr0(ds_->value(kId)), ds_->value(kCodigo).toString());
    {
        Hold hold(syncing_);
        ds_->open();
        ds_->setCurrent(at);
    }
    newProduct_ = false;
    showCurrent();
}

void TFormProd::onLocNome()
{
    TFormLcPro search(ctx_, this);
    ctx_.opener.open(search);
    const QString code = CodigoSelecionado().trimmed();
    if (code.isEmpty())
        return;
    stageEdits();
    ds_->post();
    {
        Hold hold(syncing_);
        if (!ds_->locate(kCodigo, code)) {
            ds_->open();
            ds_->locate(kCodigo, code);
        }
    }
    showCurrent();
}

void TFormProd::openInitialStock()
{
    CodigoSelecionado() = editCodigo_->text().trimmed();
    std::unique_ptr<QWidget> screen(createScreen(QStringLiteral("TFormEstIni"), ctx_, this));
    if (auto *dialog = qobject_cast<QDialog *>(screen.get()))
        ctx_.opener.open(*dialog);
}

void TFormProd::onConfirme()
{
    btnClonar_->setEnabled(false);
    if (ds_->current() < 0)
        return;
    // A value the fields cannot hold is refused here, before anything is written, and the
    // typing stays on screen to be corrected.
    stageEdits();
    writeLog(ctx_.db, QStringLiteral("Alt/Cad Produto ") + editNome_->text(), OperatorSession::current().operatorName);
    if (newProduct_)
        openInitialStock();
    try {
        ds_->post();
    } catch (const Error &e) {
        // The database refused the change: its reason is shown and the typing kept.
        ctx_.prompt.message(e.text(), QString());
        editCodigo_->setFocus();
        return;
    }
    const QVariant id = ds_->value(kId);
    if (ctx_.db.scalar(QStringLiteral("SELECT ESTGERAL FROM PRODUTOS WHERE ID = ?"), {id}).isNull()) {
        openInitialStock();
        ds_->post();
    }
    newProduct_ = false;
    reloadProducts(id);
    showCurrent();
}

void TFormProd::onClonar()
{
    if (ds_->current() < 0)
        return;
    QString from;
    if (!ctx_.prompt.input(QStringLiteral("Clonar Codigo"), QStringLiteral("Digiteo Codigo a ser clonado.."), from))
        return;
    const auto source = findProduct(ctx_.db, from.trimmed());
    if (!source)
        return;
    stageEdits();
    const QVariantMap values = cloneValues(*source);
    for (auto it = values.begin(); it != values.end(); ++it)
        ds_->setValue(it.key(), it.value());
    ds_->post();
    showCurrent();
    editReferencia_->setFocus();
}

void TFormProd::onFoto()
{
    const QString code = editCodigo_->text().trimmed();
    TFormCaptura capture(ctx_, this);
    capture.setCodigo(code);
    ctx_.opener.open(capture);
    refreshSide();
}

void TFormProd::onAjudaFoto()
{
    TFormAjuFoto help(ctx_, this);
    ctx_.opener.open(help);
}

void TFormProd::onEscolherFornecedor()
{
    QVector<QVariantList> rows;
    for (const SupplierRow &s : suppliersByName(ctx_.db))
        rows << QVariantList{s.codigo, s.nome};
    suppliers_->setRows(rows);
    if (!rows.isEmpty())
        gridFornecedores_->setCurrentIndex(suppliers_->index(0, 0));
    gridFornecedores_->show();
    gridFornecedores_->raise();
    gridFornecedores_->setFocus();
}

void TFormProd::chooseSupplier()
{
    if (choosing_ || gridFornecedores_->isHidden())
        return;
    Hold hold(choosing_);
    const QModelIndex i = gridFornecedores_->currentIndex();
    gridFornecedores_->hide();
    editUnidade_->setFocus();
    if (!i.isValid() || ds_->current() < 0)
        return;
    const int codigo = suppliers_->cell(i.row(), 0).toInt();
    const QString nome = suppliers_->cell(i.row(), 1).toString();
    guarded(ctx_.prompt, [&] {
        ds_->setValue(QStringLiteral("FORNECEDOR"), codigo); // stored with the next confirm
        const QString code = ds_->value(kCodigo).toString().trimmed();
        linkSupplierToProduct(ctx_.db, code, codigo, nome);
        comboFornecedores_->clear();
        comboFornecedores_->addItems(linkedSupplierNames(ctx_.db, code));
    });
}

void TFormProd::move(const std::function<void(TableDataset &)> &step)
{
    guarded(ctx_.prompt, [&] {
        stageEdits();
        newProduct_ = false;
        btnClonar_->setEnabled(false);
        {
            Hold hold(syncing_);
            step(*ds_);
        }
        showCurrent();
    });
}

TAVRIN_REGISTER_SCREEN(TFormProd)

} // namespace tavrin
