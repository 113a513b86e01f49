/*
 * Takes a spreadsheet from file to database in three steps: load() reads it and proposes a field
 * for each column, preview() turns it into a plan and lists the rows, and import() runs that plan.
 * plan_ is the gate between the last two: import() does nothing without it, and a newly loaded
 * file, a changed column, a tick or a typed date drops it through invalidate(). The column mapping
 * goes to the settings after an import and is looked up by load().
 */
#include "catalogue/screens/TFormImportar.h"

#include "data/Helpers.h"
#include "data/RowsModel.h"
#include "data/Settings.h"
#include "shell/OperatorSession.h"
#include "ui/AppContext.h"
#include "ui/ChoiceList.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"
#include "ui/report/DateBox.h"
#include "ui/report/ReportWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tavrin {

namespace {

// The order must be that of importFields(), because the choice lists work with positions: choice 2
// is read back by mapping() as importFields()[2].
QStringList fieldCaptions()
{
    QStringList out;
    for (const ImportField f : importFields())
        out << fieldCaption(f);
    return out;
}

// The reverse of mapping(): gives the position of each column's field in importFields(), so the
// third field becomes 2. A field absent from that list would give its size, one past the last
// caption, so each mapped field has to be in it.
QList<int> fieldIndexes(const ColumnMapping &m)
{
    QList<int> out;
    const auto &all = importFields();
    for (const ImportField f : m)
        out << int(std::find(all.begin(), all.end(), f) - all.begin());
    return out;
}

QCheckBox *tick(QWidget *parent, const QString &text, const char *name, bool checked)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    return c;
}

// Each arg() fills the lowest placeholder still left, so the calls must keep the order of %1 to
// %5. The stock posts are counted apart from the four row states.
QString totalsText(const ImportPlan &p)
{
    return QStringLiteral("Novos: %1   Atualizar: %2   Mantidos: %3   Com erro: %4   Estoques iniciais: %5")
        .arg(p.count(RowState::New))
        .arg(p.count(RowState::Update))
        .arg(p.count(RowState::Keep))
        .arg(p.count(RowState::Error))
        .arg(p.stockPosts());
}

} // namespace

TFormImportar::TFormImportar(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    using namespace layout;
    setObjectName(QStringLiteral("FormImportar"));
    setWindowTitle(QStringLiteral(".: Importar Produtos (planilha) :."));
    arquivo_ = new QLineEdit(this);
    arquivo_->setObjectName(QStringLiteral("EditArquivo"));
    arquivo_->setReadOnly(true);
    auto *escolher = commandButton(this, QStringLiteral("&Escolher arquivo..."), QStringLiteral("BtnArquivo"),
                                   QStringLiteral("Planilha .csv ou .xlsx; a primeira linha traz os títulos"));
    folha_ = new QComboBox(this);
    folha_->setObjectName(QStringLiteral("ComboFolha"));
    folha_->setEnabled(false);
    auto *columns = new QGroupBox(QStringLiteral("| Colunas da planilha |"), this);
    campos_ = new ChoiceList(QStringLiteral("ComboCampo"), columns);
    column(columns, {campos_});
    // The make functions fill the member pointers that the layout below, the Enter chain and
    // wire() use, so they have to run first.
    QWidget *opts = makeOptions();
    makePreview();
    QHBoxLayout *buttons = makeButtons();
    column(this, {
                     row({new QLabel(QStringLiteral("Arquivo"), this),
                          {arquivo_, 1},
                          escolher,
                          new QLabel(QStringLiteral("Folha"), this),
                          folha_}),
                     row({{columns, 1}, opts}),
                     {grid_, 1},
                     totais_,
                     progress_,
                     buttons,
                 });
    // The chain ends at the preview button. The import button gets the focus from preview(), once
    // there is something to import.
    new EnterChain(this, {atualizar_, familias_, estoque_, data_, visualizar_});
    // Connecting comes last: the first ticks are set without calling invalidate(), which needs the
    // model, the totals and the import button to exist.
    wire(escolher);
    resize(900, 600);
    escolher->setFocus();
}

QWidget *TFormImportar::makeOptions()
{
    auto *opts = new QGroupBox(QStringLiteral("| Opções |"), this);
    atualizar_ =
        tick(opts, QStringLiteral("Atualizar os produtos já cadastrados (nunca o estoque)"), "CheckAtualizar", false);
    familias_ = tick(opts, QStringLiteral("Criar as famílias que não existem"), "CheckFamilias", false);
    estoque_ = tick(opts, QStringLiteral("Lançar a coluna de estoque como estoque inicial"), "CheckEstoque", true);
    data_ = makeDateBox(opts, "EditData", true);
    QGridLayout *ol = layout::grid(opts, {
                                             {0, 0, atualizar_, 1, 2},
                                             {1, 0, familias_, 1, 2},
                                             {2, 0, estoque_, 1, 2},
                                             {3, 0, new QLabel(QStringLiteral("Data do estoque inicial"), opts)},
                                             {3, 1, data_},
                                         });
    // Row 4 is empty and takes the spare height, which keeps the option rows together at the top.
    ol->setRowStretch(4, 1);
    return opts;
}

void TFormImportar::makePreview()
{
    model_ = new RowsModel({QStringLiteral("Linha"), QStringLiteral("Situação"), QStringLiteral("Código"),
                            QStringLiteral("Nome"), QStringLiteral("Observação")},
                           this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GridPrevia"));
    grid_->setModel(model_);
    makeReadOnlyGrid(grid_);
    totais_ = new QLabel(this);
    totais_->setObjectName(QStringLiteral("LabelTotais"));
    progress_ = new ProgressBox(this);
}

QHBoxLayout *TFormImportar::makeButtons()
{
    visualizar_ = commandButton(this, QStringLiteral("&Visualizar"), QStringLiteral("BtnVisualizar"),
                                QStringLiteral("Confere cada linha; nada é gravado"));
    importar_ = commandButton(this, QStringLiteral("&Importar"), QStringLiteral("BtnImportar"),
                              QStringLiteral("Grava as linhas sem erro, todas de uma vez"));
    cancelar_ = commandButton(this, QStringLiteral("&Cancelar"), QStringLiteral("BtnCancelar"),
                              QStringLiteral("Interrompe a importação; nada é gravado"));
    // Import waits for a preview that finds something to write; Cancel is enabled only while an
    // import runs.
    importar_->setEnabled(false);
    cancelar_->setEnabled(false);
    return layout::row(
        {visualizar_, importar_, cancelar_, layout::stretch(), makeCloseButton(this, QStringLiteral("&Retornar"))});
}

void TFormImportar::wire(QPushButton *escolher)
{
    connect(escolher, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { chooseFile(); }));
    // activated comes from the user's choice and not from setCurrentText(), so load() can refill
    // this combo without calling itself again.
    connect(folha_, &QComboBox::activated, this,
            guardedSlot(ctx_.prompt, [this] { load(path_, folha_->currentText()); }));
    connect(campos_, &ChoiceList::changed, this, &TFormImportar::invalidate);
    for (QCheckBox *c : {atualizar_, familias_, estoque_})
        connect(c, &QCheckBox::toggled, this, &TFormImportar::invalidate);
    connect(data_, &QLineEdit::textEdited, this, &TFormImportar::invalidate);
    connect(visualizar_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { preview(); }));
    connect(importar_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { import(); }));
    // This slot runs inside the processEvents() call of a running import. It only sets the flag,
    // which the progress callback then passes on to runImport().
    connect(cancelar_, &QPushButton::clicked, this, [this] { cancelled_ = true; });
}

void TFormImportar::chooseFile()
{
    const QString path =
        ctx_.prompt.openFile(QStringLiteral("Importar Produtos"), QStringLiteral("Planilhas (*.csv *.xlsx *.txt)"));
    if (!path.isEmpty())
        load(path);
}

bool TFormImportar::load(const QString &path, const QString &sheetName)
{
    try {
        // A SheetError becomes a message here; other exceptions go on to the caller, which for the
        // buttons and the sheet combo is guardedSlot().
        sheet_ = readSheet(path, sheetName);
    } catch (const SheetError &e) {
        ctx_.prompt.message(e.text);
        return false;
    }
    // Reached only after a successful read, so a file that cannot be read leaves the previous
    // path, sheet and plan as they were.
    path_ = path;
    arquivo_->setText(QFileInfo(path).fileName());
    const QSignalBlocker block(folha_);
    folha_->clear();
    folha_->addItems(sheet_.sheetNames);
    // A first load names no sheet and shows the first one. value(0) gives an empty string when the
    // file has no sheet names, where operator[] would not be valid.
    folha_->setCurrentText(sheetName.isEmpty() ? sheet_.sheetNames.value(0) : sheetName);
    folha_->setEnabled(sheet_.sheetNames.size() > 1);
    campos_->setItems(sheet_.header, fieldCaptions(), fieldIndexes(mappingFor(ctx_.settings, sheet_.header)));
    // Called outright, so that the old plan goes even if no column choice has changed.
    invalidate();
    // A sheet with titles but no rows still counts as read: the user gets a message and load()
    // returns true.
    if (sheet_.rows.empty())
        ctx_.prompt.message(QStringLiteral("A planilha não tem produtos abaixo da linha de títulos."));
    else
        visualizar_->setFocus();
    return true;
}

// Returns the screen to its state before a preview. Plan, rows, totals and import button change
// together, so that the user never sees a result that no longer has a plan behind it. Repeated
// calls do no harm.
void TFormImportar::invalidate()
{
    plan_.reset();
    model_->setRows({});
    totais_->clear();
    importar_->setEnabled(false);
}

// Gives one field for each column, in column order. The position is not checked here, so each
// choice must lie within importFields().
ColumnMapping TFormImportar::mapping() const
{
    ColumnMapping m;
    for (int i = 0; i < campos_->count(); ++i)
        m.push_back(importFields()[size_t(campos_->choice(i))]);
    return m;
}

// Reads the options as they stand on the screen. The date matters only when stock is to be posted:
// with that box ticked, an unreadable date gives a message, the focus and no options. With the box
// clear it is ignored, and stockDate keeps its initial value.
std::optional<ImportOptions> TFormImportar::options()
{
    ImportOptions o;
    o.updateExisting = atualizar_->isChecked();
    o.createFamilies = familias_->isChecked();
    o.postStock = estoque_->isChecked();
    const std::optional<QDate> d = parseDate(dateFieldText(data_));
    if (o.postStock && !d) {
        ctx_.prompt.message(QStringLiteral("Data inválida: %1").arg(dateFieldText(data_)));
        data_->setFocus();
        return std::nullopt;
    }
    if (d)
        o.stockDate = *d;
    return o;
}

bool TFormImportar::preview()
{
    if (path_.isEmpty()) {
        ctx_.prompt.message(QStringLiteral("Escolha primeiro a planilha."));
        return false;
    }
    const std::optional<ImportOptions> o = options();
    if (!o)
        return false;
    // The old plan goes before the new one is made, so if planImport() throws, plan_ stays empty
    // and the import button stays off.
    invalidate();
    return guarded(ctx_.prompt, [&] {
        plan_ = planImport(ctx_.db, sheet_, mapping(), *o);
        QVector<QVariantList> rows;
        rows.reserve(qsizetype(plan_->rows.size()));
        for (const ImportRow &r : plan_->rows) {
            QStringList notes;
            // The reason comes first and is skipped when empty, so the joined text never starts
            // with a stray separator: reason A with notes B and C gives "A; B; C".
            if (!r.reason.isEmpty())
                notes << r.reason;
            notes << r.notes;
            rows.push_back({r.line, stateText(r.state), r.codigo, r.nome, notes.join(QStringLiteral("; "))});
        }
        model_->setRows(std::move(rows));
        fitColumnsToText(grid_, 4);
        totais_->setText(totalsText(*plan_));
        // Kept and failed rows give nothing to write: 3 kept and 2 failed make 0, and the button
        // stays off. A single stock post is enough to enable it. The focus then goes to the button
        // that is of use next.
        const bool anything = plan_->count(RowState::New) + plan_->count(RowState::Update) + plan_->stockPosts() > 0;
        importar_->setEnabled(anything);
        (anything ? importar_ : visualizar_)->setFocus();
    });
}

bool TFormImportar::import()
{
    if (!plan_)
        return false;
    // The questions come before any button or data changes. Answering No returns false with the
    // plan still in place, so Import can be pressed again without a new preview.
    const int errors = plan_->count(RowState::Error);
    if (errors > 0 && !ctx_.prompt.question(
                          QStringLiteral("%1 linha(s) com erro não serão importadas. Importar as demais?").arg(errors),
                          QStringLiteral("Importar")))
        return false;
    if (!plan_->newFamilies.isEmpty() &&
        !ctx_.prompt.question(QStringLiteral("Serão criadas as famílias: %1. Continuar?")
                                  .arg(plan_->newFamilies.join(QStringLiteral(", "))),
                              QStringLiteral("Importar")))
        return false;
    // The options are read again instead of being kept by preview(). A tick or a typed date since
    // then would have dropped the plan and ended this method at its first test.
    const std::optional<ImportOptions> o = options();
    if (!o)
        return false;
    // An earlier cancelled run leaves the flag true, and the next one would then stop at its first
    // progress call.
    cancelled_ = false;
    // Clicks are still handled during the import, through processEvents(), so both buttons are
    // disabled to keep a click from starting a second preview or import.
    for (QPushButton *b : {visualizar_, importar_})
        b->setEnabled(false);
    cancelar_->setEnabled(true);
    // Stays empty when runImport() throws, which is how the code after the call tells a failure
    // from a finished import.
    std::optional<ImportResult> result;
    guarded(ctx_.prompt, [&] {
        result = runImport(ctx_.db, *plan_, *o, OperatorSession::current().operatorName, QFileInfo(path_).fileName(),
                           [this](int done, int total) {
                               // Redraws and handles events at every 50th row and at the last one:
                               // with 120 rows, at 50, 100 and 120. Without processEvents() the
                               // bar would not move and a click on Cancel would not be noticed
                               // until the end. The flag itself is returned on every call.
                               if (done % 50 == 0 || done == total) {
                                   progress_->step(done - 1, total);
                                   QApplication::processEvents();
                               }
                               return !cancelled_;
                           });
    });
    cancelar_->setEnabled(false);
    visualizar_->setEnabled(true);
    progress_->bar()->setValue(0);
    if (!result) {
        // The plan is still there after a failed run, so the import may be tried again without a
        // new preview.
        importar_->setEnabled(true);
        return false;
    }
    rememberMapping(ctx_.settings, sheet_.header, mapping());
    // The plan described the database as it was before the import, so it is dropped; importing
    // again needs a new preview.
    invalidate();
    ctx_.prompt.message(QStringLiteral("Importação concluída: %1 produto(s) novo(s), %2 atualizado(s), %3 estoque(s) "
                                       "inicial(is) lançado(s), %4 família(s) criada(s).")
                            .arg(result->added)
                            .arg(result->updated)
                            .arg(result->stockPosted)
                            .arg(result->familiesCreated));
    return true;
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormImportar)
