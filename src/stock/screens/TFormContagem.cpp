/*
 * Runs a stock count: it creates or opens a count, takes reads from a code reader, compares them
 * with the balances and posts the differences. count_ holds the open count and decides through
 * showCount which controls work. all_ holds the lines of the count by code, shown_ the codes that
 * pass the filters in the same order as the rows of the grid, and recent_ the latest reads in the
 * order of their own grid. reload fills these from the database, while read and undo change the
 * one line concerned, so that reading stays quick with a long list. adjust reloads, asks and then
 * posts, after which the count is closed to further reads.
 */
#include "stock/screens/TFormContagem.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/RowsModel.h"
#include "reports/CountReport.h"
#include "shell/OperatorSession.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"
#include "ui/report/DateBox.h"
#include "ui/report/ReportScreenParts.h"
#include "ui/report/ReportWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tavrin {

namespace {

// Used both as the limit when the reads are loaded and as the length to which read trims the list.
constexpr int kRecentReads = 30;
const QString kQuantity = QStringLiteral("##,##0.###");

QCheckBox *checkBox(QWidget *parent, const QString &text, const char *name)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLineEdit *lineEdit(QWidget *parent, const char *name, int width = 0)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (width > 0)
        e->setFixedWidth(width);
    return e;
}

QString userName()
{
    return OperatorSession::current().operatorName;
}

} // namespace

// The order matters: layOut and connectCommands use the widgets that makeWidgets creates, and
// showCount then sets the state for no open count.
TFormContagem::TFormContagem(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormContagem"));
    setWindowTitle(QStringLiteral("Contagem de Estoque"));
    makeWidgets();
    layOut();
    connectCommands();
    showCount();
    resize(960, 620);
}

void TFormContagem::makeWidgets()
{
    numero_ = lineEdit(this, "EditContagem", 80);
    abrir_ = commandButton(this, QStringLiteral("A&brir"), QStringLiteral("BtnAbrir"));
    nova_ = commandButton(this, QStringLiteral("&Nova contagem"), QStringLiteral("BtnNova"));
    data_ = makeDateBox(this, "MaskData", true);
    descricao_ = lineEdit(this, "EditDescricao");
    makeUpperCase(descricao_);
    descricao_->setMaxLength(60);
    familias_ = new FamilyChooser(FamilyForm::Spaced, this);
    familias_->setObjectName(QStringLiteral("ComboFamilia"));
    familias_->load(ctx_.db);
    quantidade_ = lineEdit(this, "EditQuantidade", 80);
    makeDecimalField(quantidade_);
    // The placeholder shows what read assumes when the box is left empty.
    quantidade_->setPlaceholderText(QStringLiteral("1"));
    codigo_ = lineEdit(this, "EditCodigo", 180);
    aviso_ = new QLabel(this);
    aviso_->setObjectName(QStringLiteral("LabelAviso"));
    aviso_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));

    // lineRow supplies its values in the order of these headings.
    lines_ = new RowsModel({QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Contado"),
                            QStringLiteral("Saldo"), QStringLiteral("Diferença")},
                           this);
    gridLines_ = new QTableView(this);
    gridLines_->setObjectName(QStringLiteral("GridContagem"));
    gridLines_->setModel(lines_);
    makeReadOnlyGrid(gridLines_);
    reads_ = new RowsModel({QStringLiteral("Código"), QStringLiteral("Produto"), QStringLiteral("Qtd")}, this);
    gridReads_ = new QTableView(this);
    gridReads_->setObjectName(QStringLiteral("GridLeituras"));
    gridReads_->setModel(reads_);
    makeReadOnlyGrid(gridReads_);
    desfazer_ = commandButton(this, QStringLiteral("&Desfazer leitura"), QStringLiteral("BtnDesfazer"));

    soDiferencas_ = checkBox(this, QStringLiteral("Só diferenças"), "CheckDiferencas");
    naoContados_ = checkBox(this, QStringLiteral("Não contados"), "CheckNaoContados");
    zerar_ = checkBox(this, QStringLiteral("Zerar não contados"), "CheckZerar");
    totais_ = new QLabel(this);
    totais_->setObjectName(QStringLiteral("LabelTotais"));
    atualizar_ = commandButton(this, QStringLiteral("A&tualizar"), QStringLiteral("BtnAtualizar"));
    ajustar_ = commandButton(this, QStringLiteral("&Ajustar estoque"), QStringLiteral("BtnAjustar"));
    imprimir_ = makePrintButton(this, false);
    retorna_ = makeCloseButton(this, QStringLiteral("&Retorna"));
}

void TFormContagem::layOut()
{
    auto caption = [this](const QString &text) { return new QLabel(text, this); };
    using namespace layout;
    auto *head = new QGridLayout;
    fieldTable(head, this,
               {{QStringLiteral("Contagem Nº"), row({numero_, abrir_, stretch()})},
                {QStringLiteral("Data"), {data_, 0, Qt::AlignLeft}},
                {QStringLiteral("Descrição"), descricao_},
                {QStringLiteral("Família"), row({{familias_, 1}, nova_})}});
    column(this, {head,
                  row({caption(QStringLiteral("Quantidade")),
                       quantidade_,
                       caption(QStringLiteral("Código")),
                       codigo_,
                       {aviso_, 1}}),
                  {row({{gridLines_, 3},
                        {column({caption(QStringLiteral("Últimas leituras")), {gridReads_, 1}, desfazer_}), 2}}),
                   1},
                  row({soDiferencas_, naoContados_, stretch(), totais_}),
                  row({zerar_, stretch(), atualizar_, ajustar_, imprimir_, retorna_})});
}

void TFormContagem::connectCommands()
{
    new EnterChain(this, {data_, descricao_, familias_, nova_});
    // Enter in the number opens that count; in the quantity it moves to the code; in the code
    // it is the reader's end of a read.
    connect(quantidade_, &QLineEdit::returnPressed, codigo_, qOverload<>(&QWidget::setFocus));
    connect(numero_, &QLineEdit::returnPressed, this, &TFormContagem::openTyped);
    connect(codigo_, &QLineEdit::returnPressed, this, &TFormContagem::read);
    connect(abrir_, &QPushButton::clicked, this, &TFormContagem::openTyped);
    connect(nova_, &QPushButton::clicked, this, &TFormContagem::newCount);
    connect(desfazer_, &QPushButton::clicked, this, &TFormContagem::undo);
    connect(ajustar_, &QPushButton::clicked, this, &TFormContagem::adjust);
    connect(atualizar_, &QPushButton::clicked, this, &TFormContagem::reload);
    // The filters work on the lines already in memory, so ticking a box does not read the
    // database.
    connect(soDiferencas_, &QCheckBox::toggled, this, &TFormContagem::applyFilters);
    connect(naoContados_, &QCheckBox::toggled, this, &TFormContagem::applyFilters);

    auto *runner = new ReportRunner(ctx_, this, imprimir_);
    // Prints what the grid shows, with the filters applied and in the same order. An empty result
    // means there is no count to print.
    runner->build = [this](const ReportRunner::Progress &) -> std::optional<report::Document> {
        if (!count_)
            return std::nullopt;
        std::vector<CountLine> visible;
        // at throws on an unknown code, so shown_ must hold only codes that are in all_;
        // applyFilters and showLine keep it so.
        for (const QString &c : shown_)
            visible.push_back(all_.at(c));
        const report::QueryResult rows = countReportRows(visible);
        CountReport doc(rows, readCompanyRow(ctx_.db), *count_);
        // The layout is made while rows and the count are still alive; only the finished document
        // leaves the function.
        return doc.layout();
    };
}

void TFormContagem::warn(const QString &text)
{
    aviso_->setText(text);
}

// There are three states. Without a count, only the heading for a new one is enabled; with an open
// count, reading and adjusting are; with an adjusted count, just refreshing and printing remain of
// the two groups below. The number box and its button are in none of the lists, so another count
// can be opened at any time.
void TFormContagem::showCount()
{
    const bool open = count_.has_value();
    for (QWidget *w : std::initializer_list<QWidget *>{data_, descricao_, familias_, nova_})
        w->setEnabled(!open);
    // The test of open comes first, because count_ may be empty and must not be dereferenced then.
    const bool reading = open && !count_->ajustada;
    for (QWidget *w : std::initializer_list<QWidget *>{quantidade_, codigo_, desfazer_, ajustar_, zerar_})
        w->setEnabled(reading);
    for (QWidget *w : std::initializer_list<QWidget *>{atualizar_, imprimir_})
        w->setEnabled(open);
    if (open) {
        numero_->setText(QString::number(count_->id));
        data_->setText(formatDate(count_->data));
        descricao_->setText(count_->descricao);
        QString title = QStringLiteral("Contagem de Estoque - %1").arg(count_->id);
        if (count_->ajustada)
            title += QStringLiteral(" (ajustada)");
        setWindowTitle(title);
    }
}

void TFormContagem::newCount()
{
    guarded(ctx_.prompt, [&] {
        // Read and checked before anything is created, so a bad date leaves no count behind.
        const std::optional<QDate> date = parseDate(dateFieldText(data_));
        if (!date) {
            ctx_.prompt.message(QStringLiteral("   Informar a data      "));
            data_->setFocus();
            return;
        }
        // The new count is opened through its ID like an existing one, so the screen shows what
        // was stored and not what was typed.
        const int id = createCount(ctx_.db, *date, descricao_->text(), familias_->selection(), userName());
        openCount(id);
    });
}

void TFormContagem::openTyped()
{
    const std::optional<int> id = [&]() -> std::optional<int> {
        bool ok = false;
        const int n = numero_->text().trimmed().toInt(&ok);
        return ok ? std::optional<int>(n) : std::nullopt;
    }();
    // An empty box or text that is not a whole number is taken as no number, and the focus goes to
    // the date, the first field of a new count.
    if (!id) {
        data_->setFocus();
        return;
    }
    guarded(ctx_.prompt, [&] {
        if (!openCount(*id))
            ctx_.prompt.message(QStringLiteral("Contagem %1 não encontrada.").arg(*id));
    });
}

bool TFormContagem::openCount(int id)
{
    // Read into a local first: when the ID is unknown, the count already on screen stays open and
    // untouched, and false lets the caller say so.
    const std::optional<CountHeader> h = readCount(ctx_.db, id);
    if (!h)
        return false;
    // Set before showCount and reload, which both work from count_.
    count_ = h;
    showCount();
    reload();
    // The code box is disabled for an adjusted count, which can be looked at but takes no more
    // reads.
    if (codigo_->isEnabled())
        codigo_->setFocus();
    return true;
}

void TFormContagem::reload()
{
    if (!count_)
        return;
    guarded(ctx_.prompt, [&] {
        // The header is read again too, since another station may have adjusted the count in the
        // meantime; showCount below then locks the reading controls.
        count_ = readCount(ctx_.db, count_->id);
        all_.clear();
        for (const CountLine &l : countLines(ctx_.db, *count_))
            all_.emplace(l.codigo, l);
        recent_ = recentReads(ctx_.db, count_->id, kRecentReads);
        showCount();
        // Rebuilds shown_ and the grid from the new all_, so it has to follow the loop above.
        applyFilters();
        showReads();
        // Index 1 is the product name in both grids.
        fitColumnsToText(gridLines_, 1);
        fitColumnsToText(gridReads_, 1);
    });
}

// The two filters combine: with both ticked, a line must have a difference and no reads. With
// neither ticked, each line passes.
bool TFormContagem::passes(const CountLine &l) const
{
    if (soDiferencas_->isChecked() && l.diferenca() == 0)
        return false;
    if (naoContados_->isChecked() && l.lido)
        return false;
    return true;
}

QVariantList TFormContagem::lineRow(const CountLine &l) const
{
    // A product without reads gets a blank instead of 0, so that it can be told from one that was
    // counted as 0.
    return {l.codigo, l.nome, l.lido ? formatNumber(kQuantity, l.contado) : QString(), formatNumber(kQuantity, l.saldo),
            formatNumber(kQuantity, l.diferenca())};
}

void TFormContagem::applyFilters()
{
    shown_.clear();
    QVector<QVariantList> rows;
    int counted = 0, differences = 0;
    for (const auto &[code, line] : all_) {
        // Counted before the filter is applied, so the totals describe the whole count and do not
        // change when a box is ticked.
        counted += line.lido ? 1 : 0;
        differences += line.diferenca() != 0 ? 1 : 0;
        if (!passes(line))
            continue;
        // The code and its row are appended together, so an index in shown_ is also a row of the
        // grid. showLine depends on that, and on all_ being walked in ascending code order, as it
        // searches shown_ by halves.
        shown_.push_back(code);
        rows.append(lineRow(line));
    }
    lines_->setRows(std::move(rows));
    totais_->setText(QStringLiteral("%1 contado(s), %2 com diferença").arg(counted).arg(differences));
}

// One product's line after a read or an undo, without redrawing the others.
void TFormContagem::showLine(const CountLine &line)
{
    // A product without reads is a line of the count only while it has a balance.
    const bool listed = line.lido || line.diferenca() != 0;
    if (listed)
        all_[line.codigo] = line;
    else
        all_.erase(line.codigo);
    // Gives the place of the code if it is shown and the place to insert it if not. With A and C
    // shown, B yields row 1, is not present, and goes in between them.
    const auto at = std::lower_bound(shown_.begin(), shown_.end(), line.codigo);
    // Worked out before the insert or erase below, which makes the iterator invalid.
    const int row = int(at - shown_.begin());
    const bool present = at != shown_.end() && *at == line.codigo;
    if (listed && passes(line)) {
        if (present) {
            lines_->setRow(row, lineRow(line));
        } else {
            // List and model change at the same row in the same step; changing one alone would
            // shift the rows after it against their codes.
            shown_.insert(at, line.codigo);
            lines_->insertRowAt(row, lineRow(line));
        }
        gridLines_->selectRow(row);
        gridLines_->scrollTo(lines_->index(row, 0));
    } else if (present) {
        // The line no longer belongs in the view, for instance because the count now equals the
        // balance while the differences filter is on, or because its last read was undone.
        shown_.erase(at);
        lines_->removeRowAt(row);
    }
}

void TFormContagem::showReads()
{
    QVector<QVariantList> rows;
    // Rows are built in the order of recent_, because undo uses the selected row as an index into
    // it.
    for (const CountRead &r : recent_)
        rows.append({r.codigo, r.nome, formatNumber(kQuantity, r.quantidade)});
    reads_->setRows(std::move(rows));
    // The top row is selected, so that an undo without another choice takes back the latest read.
    if (!recent_.empty())
        gridReads_->selectRow(0);
}

void TFormContagem::read()
{
    // Enter in the code box can be followed by another read at once, so the state is checked here
    // as well as through the enabled controls.
    if (!count_ || count_->ajustada)
        return;
    const QString code = codigo_->text().trimmed();
    // Cleared before any check, so the next scan starts in an empty box even when this one is
    // refused.
    codigo_->clear();
    if (code.isEmpty())
        return;
    const QString typed = quantidade_->text().trimmed();
    // An empty quantity means one piece. Typing 12 and then scanning stores 12, and as the box is
    // cleared below, the next scan counts 1 again.
    const std::optional<double> q = typed.isEmpty() ? std::optional<double>(1.0) : parseNumber(typed);
    quantidade_->clear();
    // Text that is not a number and a quantity of 0 are refused here, before anything is stored.
    // The warning quotes the text as typed, because the box is already empty.
    if (!q || *q == 0) {
        QApplication::beep();
        warn(QStringLiteral("Quantidade inválida: ") + typed);
        return;
    }
    std::optional<CountRead> stored;
    try {
        stored = registerRead(ctx_.db, count_->id, code, *q, userName());
    } catch (const DbError &) {
        // Throws the exception being handled once more inside guarded, so a database failure is
        // reported through the prompt like elsewhere. This works only while the catch block is
        // active.
        guarded(ctx_.prompt, [] { throw; });
        return;
    } catch (const Error &e) {
        // An unknown code must not stop the reader: a beep and a line, no box to close.
        QApplication::beep();
        warn(e.text());
        return;
    }
    // A successful read clears the warning left by an earlier one.
    warn(QString());
    // The newest read goes to the front, and beyond 30 entries the oldest drops off the end. It
    // stays in the database and is merely no longer listed.
    recent_.insert(recent_.begin(), *stored);
    if (recent_.size() > size_t(kRecentReads))
        recent_.pop_back();
    showReads();
    // The line is read again under the code of the stored read, not the scanned text, because the
    // lines are keyed by that code. The read is already stored at this point, so a failure here
    // affects the display alone.
    guarded(ctx_.prompt, [&] { showLine(countLine(ctx_.db, *count_, stored->codigo)); });
    codigo_->setFocus();
}

void TFormContagem::undo()
{
    if (!count_ || recent_.empty())
        return;
    // Without a selected row the index is -1, which becomes 0, the latest read. The check below
    // stops a row beyond the end of the list.
    const int row = std::max(0, gridReads_->currentIndex().row());
    if (row >= int(recent_.size()))
        return;
    // A copy, because the entry is erased from recent_ before its code is used for the last time.
    const CountRead r = recent_[size_t(row)];
    guarded(ctx_.prompt, [&] {
        // The database comes first: if this throws, the list on screen still shows the read.
        undoRead(ctx_.db, r.id);
        recent_.erase(recent_.begin() + row);
        showReads();
        showLine(countLine(ctx_.db, *count_, r.codigo));
        warn(QString());
    });
    codigo_->setFocus();
}

void TFormContagem::adjust()
{
    if (!count_)
        return;
    guarded(ctx_.prompt, [&] {
        reload(); // what the other stations read too
        // Lines with a difference are split by whether they were read: 3 read products that differ
        // and 2 unread ones with a balance give 3 and 2. The first question uses one number, the
        // second the other.
        int counted = 0, uncounted = 0;
        for (const auto &[code, line] : all_)
            if (line.diferenca() != 0)
                ++(line.lido ? counted : uncounted);
        const bool zerar = zerar_->isChecked();
        if (!ctx_.prompt.question(QStringLiteral("Lançar no estoque as diferenças de %1 produto(s) contado(s) "
                                                 "(contagem %2, data %3)?")
                                      .arg(counted)
                                      .arg(count_->id)
                                      .arg(formatDate(count_->data)),
                                  QStringLiteral("Ajustar estoque")))
            return;
        // Asked only when the box is ticked and there is something to zero. Answering no cancels
        // the whole adjustment, not just the zeroing, and nothing has been posted by then.
        if (zerar && uncounted > 0 &&
            !ctx_.prompt.question(
                QStringLiteral("Zerar também o saldo de %1 produto(s) não contado(s)?").arg(uncounted),
                QStringLiteral("Zerar não contados")))
            return;
        // Another station may adjust the same count while the questions are open, so the result
        // says whether that had already happened, and the message follows it.
        const AdjustResult r = adjustCount(ctx_.db, count_->id, zerar, userName());
        if (r.alreadyAdjusted)
            ctx_.prompt.message(QStringLiteral("A contagem %1 já foi ajustada; nada foi lançado.").arg(count_->id));
        else
            ctx_.prompt.message(QStringLiteral("Estoque ajustado: %1 entrada(s) e %2 saída(s) lançadas.")
                                    .arg(r.entradas)
                                    .arg(r.saidas));
        // Reads the header and balances as they are after the posting. Once the header is marked
        // as adjusted, showCount locks the reading controls and says so in the title.
        reload();
    });
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormContagem)
