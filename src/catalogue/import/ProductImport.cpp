/*
 * Turns a sheet of products into a checked plan and then writes that plan to the database. Columns
 * are first matched to fields, by a mapping remembered for the same header or by their headings.
 * planImport reads each row into values or an error reason, compares it with the stored data and
 * decides its state, without writing anything. runImport carries the plan out in one unit of work,
 * families first and then the rows in file order, and checks again what another station may have
 * changed in between. Failure and cancelling both leave by exception.
 */
#include "catalogue/import/ProductImport.h"

#include "data/Charset.h"
#include "data/Database.h"
#include "data/Helpers.h"
#include "data/Settings.h"
#include "data/Statement.h"
#include "shell/ActivityLog.h"
#include "stock/Posting.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <unordered_map>

namespace tavrin {

namespace {

// One field that a column can be matched to. The caption, the heading lookup and the list of
// choices all come from the table of these; the value itself is read from the sheet only where
// readValues handles the field.
struct FieldInfo {
    ImportField field;
    const char *caption;
    QString column;                     // the PRODUTOS column, empty for the stock and the bar code
    std::vector<const char *> headings; // compared without accents, lower case
};

// The order of the entries is part of what is saved: rememberMapping stores a field as its
// position in importFields, which follows this table. A new field belongs at the end, because one
// put in the middle would shift the fields after it and make saved mappings point to their
// neighbours. A heading listed under two fields goes to the first.
const std::vector<FieldInfo> &fieldTable()
{
    static const std::vector<FieldInfo> table = {
        {ImportField::Code, "Código", "CODIGO", {"codigo", "cod", "cod.", "cód", "code", "codigo do produto"}},
        {ImportField::Name,
         "Nome",
         "NOME",
         {"nome", "descricao", "produto", "nome do produto", "descricao do produto"}},
        {ImportField::Unit, "Unidade", "UNIDADE", {"unidade", "un", "und", "unid", "un."}},
        {ImportField::Cost, "Custo", "CUSTO", {"custo", "preco de custo", "custo unitario"}},
        {ImportField::Price, "Venda", "VALOR", {"venda", "preco", "preco de venda", "valor", "valor de venda"}},
        {ImportField::Stock, "Estoque inicial", "", {"estoque", "saldo", "quantidade", "qtd", "qtde", "estoque atual"}},
        {ImportField::Ncm, "NCM", "NCM", {"ncm"}},
        {ImportField::Family, "Família", "CLASSE", {"familia", "grupo", "familia/grupo", "grupo/familia"}},
        {ImportField::Minimum, "Mínimo", "MINIMO", {"minimo", "estoque minimo", "est.min", "est. minimo"}},
        {ImportField::Location, "Localização", "LOCACAO", {"localizacao", "local", "locacao"}},
        {ImportField::Supplier, "Fornecedor", "FORNECEDOR", {"fornecedor", "cod. fornecedor", "codigo do fornecedor"}},
        {ImportField::Ean, "Código de barras", "", {"ean", "codigo de barras", "cod. barras", "gtin", "ean13"}},
    };
    return table;
}

// The pointer stays valid because the table is static. Ignore has no entry and gives null, so a
// caller that uses the result unchecked must pass a field of the table.
const FieldInfo *infoOf(ImportField f)
{
    for (const FieldInfo &i : fieldTable())
        if (i.field == f)
            return &i;
    return nullptr;
}

// Lower case without accents and surrounding blanks: "Descrição " → "descricao".
QString plainHeading(const QString &text)
{
    // Form D splits an accented letter into the letter and a combining mark, and the loop drops
    // the marks. Blanks inside the text are reduced to one at the end, so "Preço  de Custo" also
    // becomes "preco de custo".
    const QString d = text.trimmed().toLower().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.simplified();
}

QString settingsKey(const QStringList &header)
{
    // The separator keeps different headers apart: "ab", "c" and "a", "bc" would otherwise join to
    // the same text. The key depends on the exact headings and their order, so a renamed or moved
    // column makes it a new header with no remembered mapping.
    const QByteArray joined = header.join(QChar(u'\x1f')).toUtf8();
    return QStringLiteral("Importacao/") +
           QString::fromLatin1(QCryptographicHash::hash(joined, QCryptographicHash::Sha1).toHex().left(16));
}

QString cellText(const SheetRow &row, int col)
{
    // A field without a column has index -1, which becomes a huge number as size_t and so fails
    // this test like a row that is too short. Both give an empty text.
    return size_t(col) < row.cells.size() ? row.cells[size_t(col)].text.trimmed() : QString();
}

// A figure of the row: none when the cell is empty; an unreadable one is the row's error.
std::optional<double> figure(const SheetRow &row, int col, const QString &caption, QString &error)
{
    // Also catches the index -1 of a field without a column.
    if (size_t(col) >= row.cells.size())
        return std::nullopt;
    const SheetCell &cell = row.cells[size_t(col)];
    // A cell can hold a number without any text, so it counts as empty only when both are missing.
    if (cell.text.trimmed().isEmpty() && !cell.number)
        return std::nullopt;
    // The number held by the cell wins over its text, which is parsed only when there is no
    // number.
    const std::optional<double> v = cell.number ? cell.number : parseSheetNumber(cell.text);
    if (!v) {
        error = QStringLiteral("%1 ilegível: %2").arg(caption, cell.text.trimmed());
        return std::nullopt;
    }
    // The limit applies to both sources, and a figure beyond it refuses the row instead of being
    // cut.
    if (!withinFigureLimit(*v)) {
        error = QStringLiteral("%1 fora do limite: %2").arg(caption, cell.text.trimmed());
        return std::nullopt;
    }
    return v;
}

// What the database held when the plan was made. The families and suppliers are read first,
// because reading a row needs them; the products are added once the rows have been read.
struct Catalogue {
    QHash<QString, int> products;        // CODIGO → the first product's ID
    QHash<int, QString> familyCodes;     // TIPOS.CODIGO → CLASSE ("000003")
    QHash<QString, QString> familyNames; // upper-cased name → CLASSE
    QSet<int> suppliers;
};

// CODIGO → the first product's ID.
QHash<QString, int> readProducts(Tx &tx)
{
    QHash<QString, int> products;
    tx.forEach(QStringLiteral("SELECT ID, CODIGO FROM PRODUTOS WHERE CODIGO IS NOT NULL"), {}, [&](const auto &row) {
        const int id = row.value(0).toInt();
        const QString code = row.value(1).toString();
        const auto at = products.find(code);
        // The query has no order, so the lowest ID is kept by comparing. The plan thus updates the
        // same row that findProduct returns for a repeated code.
        if (at == products.end())
            products.insert(code, id);
        else if (id < at.value())
            at.value() = id; // the first product of a repeated code
        return true;
    });
    return products;
}

// The families and suppliers (what a row's values are checked against).
Catalogue readFamiliesAndSuppliers(Tx &tx)
{
    Catalogue c;
    tx.forEach(QStringLiteral("SELECT CODIGO, NOME FROM TIPOS WHERE CODIGO IS NOT NULL ORDER BY ID"), {},
               [&](const auto &row) {
                   const int code = row.value(0).toInt();
                   // The code as products store it in CLASSE: 3 becomes "000003".
                   const QString classe = QStringLiteral("%1").arg(code, 6, 10, QChar(u'0')).left(6);
                   c.familyCodes.insert(code, classe);
                   const QString name = row.value(1).toString().trimmed().toUpper();
                   // Rows come in ID order and the first one keeps the name, so a repeated family
                   // name means the oldest entry. Names are trimmed and upper-cased here, and a
                   // lookup must use the same form.
                   if (!name.isEmpty() && !c.familyNames.contains(name))
                       c.familyNames.insert(name, classe);
                   return true;
               });
    tx.forEach(QStringLiteral("SELECT CODIGO FROM FORNECEDOR WHERE CODIGO IS NOT NULL"), {}, [&](const auto &row) {
        c.suppliers.insert(row.value(0).toInt());
        return true;
    });
    return c;
}

bool hasCardRows(Tx &tx, const QString &codigo)
{
    // One row is enough to answer, so the count is never taken. The code is compared as given,
    // without trimming.
    return tx.scalar(QStringLiteral("SELECT FIRST 1 1 FROM ESTFIC WHERE CODIGO = ?"), {codigo}).isValid();
}

// A text as it will be stored: what WIN1252 cannot hold dropped, upper-cased where the
// registry upper-cases, cut to the column (noted).
QString storedText(Database &db, const QString &column, const QString &text, bool upper, QStringList &notes)
{
    // The cut comes last because the earlier steps can change the length: upper-casing turns "ß"
    // into "SS". Cutting first could leave a text that no longer fits the column.
    QString t = storableText(text.trimmed());
    if (upper)
        t = t.toUpper();
    static const QString table = QStringLiteral("PRODUTOS");
    const int width = db.columnWidth(table, column);
    // A width of zero or less means no cut. The note reaches the user with the row, which is still
    // imported.
    if (width > 0 && t.size() > width) {
        notes << QStringLiteral("%1 cortado para %2 caracteres").arg(column).arg(width);
        t = t.left(width);
    }
    return t;
}

// The mapping turned round, from field to column index. A field that no column has gives -1, which
// cellText and figure treat as an empty cell.
struct Columns {
    QHash<ImportField, int> of;
    int operator[](ImportField f) const { return of.value(f, -1); }
    bool has(ImportField f) const { return of.contains(f); }
};

Columns columnsOf(const ColumnMapping &mapping)
{
    Columns c;
    // The first column of a field wins when a mapping names the field twice.
    for (size_t i = 0; i < mapping.size(); ++i)
        if (mapping[i] != ImportField::Ignore && !c.of.contains(mapping[i]))
            c.of.insert(mapping[i], int(i));
    return c;
}

// The row's values, or its error. Existing products and families are resolved later.
void readValues(Database &db, const SheetRow &src, const Columns &cols, const Catalogue &cat,
                const ImportOptions &options, ImportRow &row, QSet<QString> &plannedFamilies, QStringList &newFamilies)
{
    // The bar code serves as the product code only when no column is mapped to the code itself.
    // planImport has made sure that one of the two exists.
    const int codeCol = cols.has(ImportField::Code) ? cols[ImportField::Code] : cols[ImportField::Ean];
    const QString typed = cellText(src, codeCol);
    if (typed.isEmpty()) {
        // The code stays empty here, which keeps the row out of the search for repeated codes.
        // Each other error below comes after the code is set, so such a row still takes part in
        // it.
        row.reason = QStringLiteral("código vazio");
        return;
    }
    row.codigo = normaliseProductCode(storedText(db, infoOf(ImportField::Code)->column, typed, true, row.notes));
    // Measured after normalising, since this is the text that is stored and compared with existing
    // products.
    if (row.codigo.size() > 14) {
        row.notes << QStringLiteral("CODIGO cortado para 14 caracteres");
        row.codigo = row.codigo.left(14);
    }
    row.values.insert(QStringLiteral("CODIGO"), row.codigo);

    const std::pair<ImportField, bool> texts[] = {
        {ImportField::Name, true}, {ImportField::Unit, true}, {ImportField::Ncm, false}, {ImportField::Location, true}};
    for (const auto &[field, upper] : texts) {
        if (!cols.has(field))
            continue;
        const QString &column = infoOf(field)->column;
        const QString t = storedText(db, column, cellText(src, cols[field]), upper, row.notes);
        // The column is left out of the values altogether, so an update does not touch it and an
        // insert does not name it.
        if (!t.isEmpty()) // an empty cell leaves the stored value as it is
            row.values.insert(column, t);
    }
    // Taken from the values and not from the cell, so the preview shows the name as it will be
    // stored; it is empty when the sheet gives none.
    row.nome = row.values.value(QStringLiteral("NOME")).toString();

    for (const ImportField field : {ImportField::Cost, ImportField::Price, ImportField::Minimum}) {
        if (!cols.has(field))
            continue;
        const std::optional<double> v = figure(src, cols[field], QString(fieldCaption(field)), row.reason);
        // figure returns nothing both for an empty cell and for an error, and only the reason
        // tells them apart. This works because the reason is still empty whenever a figure is
        // read.
        if (!row.reason.isEmpty())
            return;
        if (v)
            row.values.insert(infoOf(field)->column, *v);
    }
    if (cols.has(ImportField::Stock)) {
        // The stock is kept beside the values, not among them, because it is written together with
        // a card row and only when planImport allows it.
        row.stock = figure(src, cols[ImportField::Stock], QStringLiteral("Estoque"), row.reason);
        if (!row.reason.isEmpty())
            return;
    }
    if (cols.has(ImportField::Supplier)) {
        const QString t = cellText(src, cols[ImportField::Supplier]);
        if (!t.isEmpty()) {
            bool ok = false;
            const int code = t.toInt(&ok);
            if (!ok) {
                row.reason = QStringLiteral("fornecedor ilegível: %1").arg(t);
                return;
            }
            // An unknown supplier refuses the row; unlike families, suppliers are not created by
            // the import.
            if (!cat.suppliers.contains(code)) {
                row.reason = QStringLiteral("fornecedor %1 não cadastrado").arg(code);
                return;
            }
            row.values.insert(QStringLiteral("FORNECEDOR"), code);
        }
    }
    if (cols.has(ImportField::Family)) {
        const QString t = cellText(src, cols[ImportField::Family]);
        if (!t.isEmpty()) {
            bool ok = false;
            const int code = t.toInt(&ok);
            // The same form as the keys of familyNames, and also the text a new family is stored
            // under, cut to 40 characters.
            const QString name = storableText(t).toUpper().left(40);
            // The number is tried before the name, so "3" and "000003" both find family 3. A
            // number that matches no code may still be the name of a family.
            if (ok && cat.familyCodes.contains(code)) {
                row.values.insert(QStringLiteral("CLASSE"), cat.familyCodes.value(code));
            } else if (cat.familyNames.contains(name)) {
                // Only text can become a new family. An unknown number is refused even when
                // creating is allowed, since it is more likely a wrong code than a name.
                row.values.insert(QStringLiteral("CLASSE"), cat.familyNames.value(name));
            } else if (options.createFamilies && !ok) {
                // CLASSE has to wait, as the family gets its code only in runImport, which fills
                // it in through this name.
                row.newFamily = name;
                if (!plannedFamilies.contains(name)) {
                    plannedFamilies.insert(name);
                    newFamilies << name;
                }
            } else {
                row.reason = QStringLiteral("família não cadastrada: %1").arg(t);
                return;
            }
        }
    }
}

// The new products with their opening stock, each statement prepared once for the whole
// file: the row with its ID drawn from the generator PRODUTO in the same statement and
// ESTGERAL set, then its card row "Estoque Inicial", as the initial stock writes them.
// The rows of a file mostly share their columns: consecutive new products with the same
// columns go kBatch at a time through one EXECUTE BLOCK that inserts them and their card
// rows in file order (the engine runs one statement where it would run 2 × kBatch); the
// rest go one by one. The values reach the columns through parameters of the columns' own
// types, so they are stored as the single-row statements store them.
class NewProducts {
public:
    static constexpr size_t kBatch = 16;

    // Holds the transaction by reference, so it must not outlive it. Nothing is written on
    // destruction: the caller has to call flush after the last add, or the queued rows are lost.
    NewProducts(Tx &tx, const QDate &date) : tx_(tx), date_(date) {}

    // Queues a new product; returns how many of the queued rows this call stored.
    int add(const QVariantMap &values, std::optional<double> stock)
    {
        // Rows waiting together always share their columns, so a row with others first sends the
        // queue out. With 40 rows of the same columns the 16th and the 32nd each run a block, and
        // the last 8 wait for flush.
        QString columns = columnList(values, stock.has_value());
        int stored = 0;
        if (!pending_.empty() && columns != pendingColumns_)
            stored = flush();
        // Set before a block can run, because block() uses it both as the key and as the column
        // list of the statement.
        pendingColumns_ = std::move(columns);
        pending_.push_back({values, stock});
        if (pending_.size() == kBatch) {
            runBlock();
            stored += int(kBatch);
        }
        return stored;
    }

    // Stores the queued rows; returns how many.
    int flush()
    {
        // Single statements here, since fewer than kBatch rows are left and a block takes exactly
        // that many.
        for (const Pending &p : pending_)
            runSingle(p.values, p.stock);
        const int stored = int(pending_.size());
        pending_.clear();
        return stored;
    }

private:
    struct Pending {
        QVariantMap values;
        std::optional<double> stock;
    };

    // ",CODIGO,NOME,...[,ESTGERAL]": the column names are constants of the field table.
    static QString columnList(const QVariantMap &values, bool stock)
    {
        // QVariantMap iterates in key order, so equal sets of columns always give the same text,
        // which makes it usable as a key. ESTGERAL at the end also separates rows with stock from
        // rows without, as no field of the table has that column.
        QString columns;
        for (auto it = values.begin(); it != values.end(); ++it)
            columns += u',' + it.key();
        if (stock)
            columns += QLatin1String(",ESTGERAL");
        return columns;
    }

    static QString cardInsert(const QString &codigo, const QString &date, const QString &entrada,
                              const QString &historico)
    {
        // The four arguments are SQL fragments, not values: "?" for the single statement, and
        // parameter names or a quoted constant within a block.
        return QStringLiteral(
                   "INSERT INTO ESTFIC (ID,CODIGO,DATA,ENTRADA,HISTORICO) VALUES (GEN_ID(EstFic,1),%1,%2,%3,%4)")
            .arg(codigo, date, entrada, historico);
    }

    void runSingle(const QVariantMap &values, std::optional<double> stock)
    {
        // The reference goes into the map, so the statement made below is kept for later rows with
        // the same columns.
        std::unique_ptr<Statement> &product = singles_[columnList(values, stock.has_value())];
        if (!product) {
            QString marks;
            // One mark for each value and one for the stock, matching columnList. The ID needs
            // none because the generator supplies it.
            for (int i = 0; i < values.size() + (stock ? 1 : 0); ++i)
                marks += QLatin1String(",?");
            product = std::make_unique<Statement>(
                tx_, QStringLiteral("INSERT INTO PRODUTOS (ID") + columnList(values, stock.has_value()) +
                         QStringLiteral(") VALUES (GEN_ID(PRODUTO,1)") + marks + u')');
        }
        // Values are set in the same key order in which columnList names the columns, and the
        // stock comes last. Changing one order without the other would put values into the wrong
        // columns.
        int i = 0;
        for (auto it = values.begin(); it != values.end(); ++it)
            product->set(i++, it.value());
        if (stock)
            product->setNumber(i, *stock);
        product->run();
        if (!stock)
            return;
        if (!card_) {
            card_ = std::make_unique<Statement>(
                tx_, cardInsert(QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?"), QStringLiteral("?")));
            // The date and the text are the same for every card row, so they are set once and stay
            // in place between runs; only the code and the quantity change.
            card_->setDate(1, date_);
            card_->setText(3, QStringLiteral("Estoque Inicial"));
        }
        card_->setText(0, values.value(QStringLiteral("CODIGO")).toString());
        card_->setNumber(2, *stock);
        card_->run();
    }

    // The block for kBatch rows of the pending columns: parameter 0 the card rows' date (with
    // a stock), then per row its values in column order and its stock.
    Statement &block()
    {
        std::unique_ptr<Statement> &kept = blocks_[pendingColumns_];
        if (kept)
            return *kept;
        // Only the shape is taken from the first row, which stands for all of them because queued
        // rows share their columns.
        const QVariantMap &first = pending_.front().values;
        const bool stock = pending_.front().stock.has_value();
        const QStringList names = first.keys();
        // The position is looked up because it depends on the other columns: CLASSE sorts before
        // CODIGO and moves it from 0 to 1. The card row reuses this parameter, so the code is
        // passed only once per row.
        const qsizetype code = names.indexOf(QStringLiteral("CODIGO"));
        QStringList in;
        QString body;
        if (stock)
            in << QStringLiteral("D TYPE OF COLUMN ESTFIC.DATA = ?");
        // Each row has its own parameter names, such as V0_0 and V1_0. The order in which they are
        // declared is the order in which runBlock sets them.
        for (size_t k = 0; k < kBatch; ++k) {
            QStringList marks;
            for (qsizetype j = 0; j < names.size(); ++j) {
                in << QStringLiteral("V%1_%2 TYPE OF COLUMN PRODUTOS.%3 = ?").arg(k).arg(j).arg(names[j]);
                marks << QStringLiteral(":V%1_%2").arg(k).arg(j);
            }
            if (stock) {
                in << QStringLiteral("E%1 TYPE OF COLUMN PRODUTOS.ESTGERAL = ?").arg(k);
                marks << QStringLiteral(":E%1").arg(k);
            }
            // The product and its card row follow each other for each row, so IDs are drawn from
            // both generators in file order, as the single statements do.
            body += QStringLiteral("INSERT INTO PRODUTOS (ID%1) VALUES (GEN_ID(PRODUTO,1),%2);\n")
                        .arg(pendingColumns_, marks.join(u','));
            if (stock)
                body += cardInsert(QStringLiteral(":V%1_%2").arg(k).arg(code), QStringLiteral(":D"),
                                   QStringLiteral(":E%1").arg(k), QStringLiteral("'Estoque Inicial'")) +
                        QStringLiteral(";\n");
        }
        kept = std::make_unique<Statement>(tx_, QStringLiteral("EXECUTE BLOCK (") + in.join(u',') +
                                                    QStringLiteral(") AS BEGIN\n") + body + QStringLiteral("END"));
        // Set once for the life of the statement; runBlock leaves parameter 0 alone from then on.
        if (stock)
            kept->setDate(0, date_);
        return *kept;
    }

    void runBlock()
    {
        Statement &st = block();
        // Skips the date when there is stock. With three columns and stock each row takes four
        // parameters, so row k starts at 1 + 4k and the block has 1 + 16 × 4 = 65.
        int i = pending_.front().stock ? 1 : 0;
        for (const Pending &p : pending_) {
            for (auto it = p.values.begin(); it != p.values.end(); ++it)
                st.set(i++, it.value());
            if (p.stock)
                st.setNumber(i++, *p.stock);
        }
        st.run();
        pending_.clear();
    }

    // The queue never holds kBatch rows between calls, as add runs the block as soon as the number
    // is reached.
    Tx &tx_;
    QDate date_;
    std::vector<Pending> pending_;
    QString pendingColumns_;
    std::unique_ptr<Statement> card_;
    // The statements are kept by column list, because rows with different cells filled in need
    // different ones.
    std::unordered_map<QString, std::unique_ptr<Statement>> singles_; // by their columns
    std::unordered_map<QString, std::unique_ptr<Statement>> blocks_;
};

// The first of the products added since the generator stood at `before` whose code another
// product has too: one registered by another station since the preview (the rows of a file
// have codes of their own). Empty when there is none.
QString codeTakenMeanwhile(Tx &tx, qlonglong before)
{
    // Meant to run after all new rows are stored, since it looks only at rows already in PRODUTOS.
    // The lowest ID is reported, which is the first such row of the file.
    return tx
        .scalar(QStringLiteral("SELECT FIRST 1 N.CODIGO FROM PRODUTOS N WHERE N.ID > ? AND EXISTS "
                               "(SELECT 1 FROM PRODUTOS O WHERE O.CODIGO = N.CODIGO AND O.ID <> N.ID) ORDER BY N.ID"),
                {before})
        .toString();
}

// A type of its own lets a caller tell a cancel from a real failure. It has to be thrown inside
// the unit of work, because its message promises that nothing was stored.
class ImportCancelled : public Error {
public:
    ImportCancelled() : Error(QStringLiteral("Importação cancelada; nada foi gravado.")) {}
};

} // namespace

const std::vector<ImportField> &importFields()
{
    // Ignore is always at position 0 and the table follows from 1. These positions are what
    // rememberMapping saves, for example 5 for the sale price.
    static const std::vector<ImportField> fields = [] {
        std::vector<ImportField> f{ImportField::Ignore};
        for (const FieldInfo &i : fieldTable())
            f.push_back(i.field);
        return f;
    }();
    return fields;
}

QString fieldCaption(ImportField field)
{
    const FieldInfo *i = infoOf(field);
    return i ? QString::fromUtf8(i->caption) : QStringLiteral("(ignorar)");
}

ImportField fieldForHeading(const QString &heading)
{
    // The listed names go through the same reduction as the heading, and the whole text must
    // match: "Preço" is the sale price, while "preço antigo" matches nothing and is ignored.
    const QString h = plainHeading(heading);
    for (const FieldInfo &i : fieldTable())
        for (const char *name : i.headings)
            if (h == plainHeading(QString::fromUtf8(name)))
                return i.field;
    return ImportField::Ignore;
}

ColumnMapping mappingByHeadings(const QStringList &header)
{
    ColumnMapping m;
    QSet<ImportField> taken;
    for (const QString &h : header) {
        ImportField f = fieldForHeading(h);
        if (f != ImportField::Ignore && taken.contains(f))
            f = ImportField::Ignore; // a second column of the same field is left out
        taken.insert(f);
        m.push_back(f);
    }
    return m;
}

ColumnMapping mappingFor(const Settings &settings, const QStringList &header)
{
    const QStringList stored = settings.value(settingsKey(header)).split(u',', Qt::SkipEmptyParts);
    // A header without a saved mapping gives no parts, so the count differs and the headings
    // decide. The same happens when the saved list is of another length.
    if (stored.size() == header.size()) {
        ColumnMapping m;
        for (const QString &s : stored) {
            const int i = s.toInt();
            // One position outside the list discards the whole saved mapping, not just that
            // column. Text that is not a number reads as 0, which is Ignore.
            if (i < 0 || size_t(i) >= importFields().size())
                return mappingByHeadings(header);
            m.push_back(importFields()[size_t(i)]);
        }
        return m;
    }
    return mappingByHeadings(header);
}

void rememberMapping(Settings &settings, const QStringList &header, const ColumnMapping &mapping)
{
    QStringList parts;
    for (const ImportField f : mapping) {
        const auto &all = importFields();
        // Position in importFields, so the columns code, name and sale price are saved as "1,2,5".
        parts << QString::number(std::find(all.begin(), all.end(), f) - all.begin());
    }
    settings.setValue(settingsKey(header), parts.join(u','));
}

QString mappingText(const QStringList &header, const ColumnMapping &mapping)
{
    QStringList parts;
    // Stops at the shorter of the two, so lists of different length are not read past their end.
    for (qsizetype i = 0; i < header.size() && size_t(i) < mapping.size(); ++i)
        parts << QStringLiteral("%1 → %2").arg(header.at(i), fieldCaption(mapping[size_t(i)]));
    return parts.join(QStringLiteral(", "));
}

QString stateText(RowState state)
{
    switch (state) {
    case RowState::New:
        return QStringLiteral("novo");
    case RowState::Update:
        return QStringLiteral("atualizar");
    case RowState::Keep:
        return QStringLiteral("mantido");
    case RowState::Error:
        // Leaves the switch for the return below, which also answers for a value that is not one
        // of the listed states.
        break;
    }
    return QStringLiteral("erro");
}

int ImportPlan::count(RowState state) const
{
    return int(std::count_if(rows.begin(), rows.end(), [state](const ImportRow &r) { return r.state == state; }));
}

int ImportPlan::stockPosts() const
{
    return int(std::count_if(rows.begin(), rows.end(), [](const ImportRow &r) { return r.postStock; }));
}

ImportPlan planImport(Database &db, const Sheet &sheet, const ColumnMapping &mapping, const ImportOptions &options)
{
    // Checked before the unit of work starts: without a code no row can be matched to a product,
    // so the whole sheet is refused instead of each row.
    const Columns cols = columnsOf(mapping);
    if (!cols.has(ImportField::Code) && !cols.has(ImportField::Ean))
        throw Error(QStringLiteral("Nenhuma coluna da planilha foi indicada como Código (ou Código de barras)."));
    ImportPlan plan;
    plan.hasStockColumn = cols.has(ImportField::Stock);
    db.unit([&](Tx &tx) {
        Catalogue cat = readFamiliesAndSuppliers(tx);
        // The rows are read on worker threads while this one reads the products: reading a
        // row needs the families and suppliers only, and each piece keeps its own list of
        // families to create (merged below in file order).
        std::vector<ImportRow> parsed(sheet.rows.size());
        // Small sheets stay in one piece, which runs deferred on this thread. From 2000 rows on
        // there is one piece for each processor thread, at most 8.
        const size_t pieces = sheet.rows.size() < 2000 ? 1 : size_t(std::clamp(QThread::idealThreadCount(), 1, 8));
        // Rounded up so that no row is left over: 2001 rows in 8 pieces give 251 each, and the
        // last piece ends early with 244.
        const size_t per = (sheet.rows.size() + pieces - 1) / pieces;
        std::vector<std::pair<QSet<QString>, QStringList>> families(pieces);
        // Declared after the vectors the workers write to, so it is destroyed before them. Should
        // reading the products throw, the futures wait for their threads before those vectors go
        // away.
        std::vector<std::future<void>> work;
        for (size_t p = 0; p < pieces; ++p)
            work.push_back(std::async(pieces > 1 ? std::launch::async : std::launch::deferred, [&, p] {
                // Each worker writes only to its own range of parsed and its own entry of
                // families, so no lock is needed for them.
                for (size_t i = p * per; i < std::min(sheet.rows.size(), (p + 1) * per); ++i) {
                    parsed[i].line = sheet.rows[i].line;
                    readValues(db, sheet.rows[i], cols, cat, options, parsed[i], families[p].first, families[p].second);
                }
            }));
        // Read into a local variable because the workers are reading cat at the same time; it
        // moves into cat only after every piece has finished.
        QHash<QString, int> products = readProducts(tx);
        for (std::future<void> &w : work)
            w.get();
        cat.products = std::move(products);
        QSet<QString> plannedFamilies;
        // The pieces follow the file, so new families keep the order in which the file first names
        // them, however the threads ran. A name found by several pieces is taken once.
        for (const auto &piece : families)
            for (const QString &name : piece.second)
                if (!plannedFamilies.contains(name)) {
                    plannedFamilies.insert(name);
                    plan.newFamilies << name;
                }
        QHash<QString, QList<int>> lines; // code → the rows (indexes) that name it
        plan.rows.reserve(sheet.rows.size());
        for (ImportRow &row : parsed) {
            // The size before the push is the index this row will get. Rows with an error are
            // listed as well, so a code they share with a good row still counts as repeated.
            if (!row.codigo.isEmpty())
                lines[row.codigo] << int(plan.rows.size());
            if (row.reason.isEmpty()) {
                const auto existing = cat.products.constFind(row.codigo);
                if (existing == cat.products.constEnd()) {
                    row.state = RowState::New;
                    row.postStock = options.postStock && row.stock.has_value();
                } else {
                    row.productId = existing.value();
                    // A kept product can still receive its opening stock below, as that depends
                    // only on the stock option and on its card.
                    row.state = options.updateExisting ? RowState::Update : RowState::Keep;
                    if (options.postStock && row.stock) {
                        // Opening stock is given only to a product without any card row; otherwise
                        // the rest of the row goes ahead and the stock is left out with a note.
                        row.postStock = !hasCardRows(tx, row.codigo);
                        if (!row.postStock)
                            row.notes << QStringLiteral("tem movimentos na ficha: estoque mantido");
                    }
                }
            }
            plan.rows.push_back(std::move(row));
        }
        for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
            if (it.value().size() < 2)
                continue;
            QStringList where;
            for (const int i : it.value())
                where << QString::number(plan.rows[size_t(i)].line);
            for (const int i : it.value()) {
                ImportRow &r = plan.rows[size_t(i)];
                r.state = RowState::Error;
                // Withdraws the stock that may have been granted above, so that stockPosts does
                // not count a refused row.
                r.postStock = false;
                const QString repeated =
                    QStringLiteral("código %1 repetido no arquivo (linhas %2)").arg(r.codigo, where.join(u','));
                // An error the row already had is kept behind the new one, so the user sees both
                // at once.
                r.reason = r.reason.isEmpty() ? repeated : repeated + QStringLiteral("; ") + r.reason;
            }
        }
    });
    // A family only refused rows name is not created.
    QStringList used;
    // Has to come after the repeated codes are marked, because that step can refuse the last row
    // that names a family.
    for (const QString &f : plan.newFamilies)
        if (std::any_of(plan.rows.begin(), plan.rows.end(),
                        [&](const ImportRow &r) { return r.state != RowState::Error && r.newFamily == f; }))
            used << f;
    plan.newFamilies = used;
    return plan;
}

ImportResult runImport(Database &db, const ImportPlan &plan, const ImportOptions &options, const QString &operatorName,
                       const QString &fileName, const std::function<bool(int, int)> &progress)
{
    return db.unit([&](Tx &tx) {
        ImportResult result;
        // Other stations' code creations wait for this import; what they created before it
        // is seen below.
        tx.exec(QStringLiteral("UPDATE GERAID SET ID = ID"));
        // From the planned family name to its CLASSE, whether the family is created here or was
        // found already registered.
        QHash<QString, QString> created;
        if (!plan.newFamilies.isEmpty()) {
            // Read again because the plan may be old. A family registered since then is used as it
            // is instead of being created twice.
            const Catalogue now = readFamiliesAndSuppliers(tx);
            int next = tx.scalar(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) FROM TIPOS")).toInt();
            for (const QString &name : plan.newFamilies) {
                if (now.familyNames.contains(name)) {
                    created.insert(name, now.familyNames.value(name));
                    continue;
                }
                // Numbers go on from the greatest code in use: with 12 as the maximum the first
                // new family is 13, stored in CLASSE as "000013".
                ++next;
                tx.insert(QStringLiteral("TIPOS"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("Tipo"))},
                                                    {QStringLiteral("CODIGO"), next},
                                                    {QStringLiteral("NOME"), name}});
                created.insert(name, QStringLiteral("%1").arg(next, 6, 10, QChar(u'0')).left(6));
                ++result.familiesCreated;
            }
        }
        // The IDs drawn below are greater: the products this import adds, and no other
        // station's that this transaction could see.
        const qlonglong before = tx.scalar(QStringLiteral("SELECT GEN_ID(PRODUTO, 0) FROM RDB$DATABASE")).toLongLong();
        // Created after the generator has been read, as the check at the end depends on every ID
        // drawn here being greater than that value.
        NewProducts added(tx, options.stockDate);
        const int total = int(plan.rows.size());
        int done = 0;
        // Reports rows one at a time even when a block stored 16 at once, so the count grows
        // evenly and reaches the total. An empty progress function is allowed; one that answers
        // false ends the whole import.
        const auto stored = [&](int rows) {
            for (int k = 0; k < rows; ++k)
                if (progress && !progress(++done, total))
                    throw ImportCancelled();
        };
        for (const ImportRow &row : plan.rows) {
            QVariantMap values = row.values;
            // planImport keeps each family that a row not refused names, so the lookup finds it
            // for every row whose values are used.
            if (!row.newFamily.isEmpty())
                values.insert(QStringLiteral("CLASSE"), created.value(row.newFamily));
            if (row.state == RowState::New) {
                // add reports only the rows it has really stored, which may be none or include
                // earlier ones. The row itself counts as added at once, since the flush after the
                // loop stores it or fails the import.
                stored(added.add(values, row.postStock ? row.stock : std::nullopt));
                ++result.added;
                if (row.postStock)
                    ++result.stockPosted;
                continue;
            }
            const bool posts = row.postStock && row.state != RowState::Error;
            if (row.state == RowState::Update || posts)
                stored(added.flush()); // the IDs are drawn in file order
            if (row.state == RowState::Update) {
                // The product is addressed by its ID, and its stored code stays as it is. A row
                // that gave nothing but a code runs no statement yet still counts as updated.
                values.remove(QStringLiteral("CODIGO"));
                if (!values.isEmpty())
                    tx.update(QStringLiteral("PRODUTOS"), values, QStringLiteral("ID"), row.productId);
                ++result.updated;
            }
            if (posts) {
                // The plan found no card rows, but movements may have been posted since. Setting
                // an opening stock over them would be wrong, so the import stops.
                if (hasCardRows(tx, row.codigo))
                    throw Error(QStringLiteral("O produto %1 recebeu movimentos em outra estação depois da "
                                               "visualização; nada foi gravado. Visualize a planilha de novo.")
                                    .arg(row.codigo));
                DefinirEstoqueInicial(tx, row.codigo, *row.stock, options.stockDate);
                ++result.stockPosted;
            }
            // Refused rows and kept rows without stock reach this line with nothing written and
            // still count towards the progress.
            stored(1);
        }
        // Must come before the check for taken codes, which would otherwise miss up to 15 rows
        // still in the queue.
        stored(added.flush());
        if (result.added > 0)
            if (const QString taken = codeTakenMeanwhile(tx, before); !taken.isEmpty())
                throw Error(QStringLiteral("O produto %1 foi cadastrado em outra estação depois da "
                                           "visualização; nada foi gravado. Visualize a planilha de novo.")
                                .arg(taken));
        // The number logged covers new and updated products; kept rows are left out even when they
        // received stock.
        writeLog(db, QStringLiteral("Importou %1 produtos de %2").arg(result.added + result.updated).arg(fileName),
                 operatorName);
        return result;
    });
}

} // namespace tavrin
