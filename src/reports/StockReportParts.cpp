/*
 * Reads card balances joined with their products and supplies the layout pieces that product
 * reports share. A caller's column list is turned into ProductRow members by membersOf();
 * readJoined() then walks one statement, fills those members and hands on each finished line,
 * either to a list or straight to a visitor. The family choice is applied to the lines after they
 * are read, not in the SQL. The layout functions add items at fixed positions to a band, and
 * several return them so that a report can set their text later.
 */
#include "reports/StockReportParts.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "engine/Report.h"
#include "stock/CardQueries.h"

#include <iterator>
#include <optional>

namespace tavrin {

using namespace report;

namespace {
// The PRODUTOS column of each ProductRow member, in the order of the members after codigo.
const QStringList kProductRowColumns{
    QStringLiteral("REFERENCIA"), QStringLiteral("NOME"),  QStringLiteral("COR"),       QStringLiteral("CLASSE"),
    QStringLiteral("UNIDADE"),    QStringLiteral("NCM"),   QStringLiteral("IMPFISCAL"), QStringLiteral("LOCACAO"),
    QStringLiteral("FORNECEDOR"), QStringLiteral("CUSTO"), QStringLiteral("VALOR"),     QStringLiteral("MEDIO"),
    QStringLiteral("MINIMO")};

// The members kProductRowColumns name, in its order: its texts, then its values.
constexpr QString ProductRow::*kTextMembers[] = {&ProductRow::referencia, &ProductRow::nome,    &ProductRow::cor,
                                                 &ProductRow::classe,     &ProductRow::unidade, &ProductRow::ncm,
                                                 &ProductRow::impfiscal,  &ProductRow::locacao};
constexpr QVariant ProductRow::*kValueMembers[] = {&ProductRow::fornecedor, &ProductRow::custo, &ProductRow::valor,
                                                   &ProductRow::medio, &ProductRow::minimo};

// `member` is a position in kProductRowColumns, whose first 8 names are texts. CUSTO is at
// position 9, so it goes to kValueMembers[9 - 8], which is custo. A new column has to be added at
// the matching place in both the names and the members.
void setMember(ProductRow &p, qsizetype member, const QVariant &v)
{
    constexpr auto texts = qsizetype(std::size(kTextMembers));
    if (member < texts)
        p.*kTextMembers[member] = textOf(v);
    else
        p.*kValueMembers[member - texts] = v;
}
} // namespace

namespace {
// Keeps the caller's order, which is the order of the values in each row: NOME, CUSTO gives 1, 9.
// An unknown name throws before the statement runs.
std::vector<qsizetype> membersOf(const QStringList &columns)
{
    std::vector<qsizetype> members;
    for (const QString &c : columns) {
        const qsizetype m = kProductRowColumns.indexOf(c);
        if (m < 0)
            throw Error(QStringLiteral("Coluna de produto desconhecida: ") + c);
        members.push_back(m);
    }
    return members;
}

// Reads a statement of sums joined with the products: CODIGO first, P.ID at `idColumn`, the
// product's `columns` after it; `make` builds a line from the row and `deliver` gets each line
// in the statement's order as soon as it is complete, so that no list of them is held. A
// code no product has is left out; a code stored twice comes once per product, side by
// side: the lowest ID is kept. Returns how many lines were emitted.
template <class Line>
int readJoined(Tx &tx, const cardq::CardStatement &read, int idColumn, const QStringList &columns,
               const std::function<Line(const RowView &, ProductRow &&)> &make,
               const std::function<void(Line &)> &deliver)
{
    const std::vector<qsizetype> members = membersOf(columns);
    // The line is held back until a different code arrives, because a later row of the same code
    // may have a lower ID.
    std::optional<Line> pending;
    qint64 keptId = 0;
    int emitted = 0;
    tx.forEach(read.sql, read.params, [&](const RowView &q) {
        // A null P.ID means that the join found no product for this code.
        if (q.at(idColumn).isNull())
            return true;
        const QString code = textOf(q.at(0)).left(14).trimmed(); // as cardBalances() gives it
        const qint64 id = q.at(idColumn).toLongLong();
        const bool again = pending && pending->product.codigo == code;
        // Rows of one code with IDs 7, 4 and 9: 7 becomes pending, 4 replaces it undelivered, and
        // 9 is skipped. Comparing with the pending line alone is enough only while rows of one
        // code are adjacent.
        if (again && keptId <= id)
            return true;
        keptId = id;
        ProductRow p;
        p.codigo = code;
        // The product's columns start right after P.ID: with idColumn 3 the first is at 4.
        for (size_t i = 0; i < members.size(); ++i)
            setMember(p, members[i], q.at(idColumn + 1 + int(i)));
        // `deliver` may move the line's contents out: `again` is already decided, and pending is
        // replaced just below, so an emptied code is never compared.
        if (pending && !again) {
            deliver(*pending);
            ++emitted;
        }
        pending = make(q, std::move(p));
        return true;
    });
    // The last code has no successor to push it out; a read without usable rows delivers nothing.
    if (pending) {
        deliver(*pending);
        ++emitted;
    }
    return emitted;
}

// Columns: CODIGO, ENT, SAI, P.ID, then the product's.
int readBalances(Tx &tx, const QDate &from, const QDate &to, const QStringList &columns,
                 const std::function<void(ProductBalance &)> &deliver)
{
    return readJoined<ProductBalance>(
        tx, cardq::groupedBalanceWithProducts(tx, from, to, columns), 3, columns,
        [](const RowView &q, ProductRow &&p) {
            // A braced list is evaluated from left to right, so the balance copies p.codigo before
            // p is moved into the product.
            return ProductBalance{{p.codigo, numberOr0(q.at(1)), numberOr0(q.at(2))}, std::move(p)};
        },
        deliver);
}
} // namespace

std::vector<ProductBalance> productBalances(Tx &tx, const QDate &from, const QDate &to, const QStringList &columns)
{
    std::vector<ProductBalance> out;
    readBalances(tx, from, to, columns, [&out](ProductBalance &b) { out.push_back(std::move(b)); });
    return out;
}

void forEachTwoPeriodBalance(Tx &tx, const QDate &from1, const QDate &to1, const QDate &from2, const QDate &to2,
                             const QStringList &columns, const Progress &progress,
                             const std::function<void(TwoPeriodBalance &)> &visit)
{
    // Columns: CODIGO, ENT0, SAI0, N0, ENT1, SAI1, N1, P.ID, then the product's.
    const int n = readJoined<TwoPeriodBalance>(
        tx, cardq::twoPeriodsWithProducts(tx, from1, to1, from2, to2, columns), 7, columns,
        [](const RowView &q, ProductRow &&p) {
            TwoPeriodBalance b;
            b.first = {p.codigo, numberOr0(q.at(1)), numberOr0(q.at(2))};
            // The row count tells a period without movement from one whose movements cancel out: 5
            // in and 5 out leave a balance of 0 but set inFirst.
            b.inFirst = numberOr0(q.at(3)) > 0;
            b.second = {p.codigo, numberOr0(q.at(4)), numberOr0(q.at(5))};
            b.inSecond = numberOr0(q.at(6)) > 0;
            b.product = std::move(p);
            return b;
        },
        [&visit](TwoPeriodBalance &b) { visit(b); });
    // Reports the last row once, so 250 lines give (249, 250); nothing is reported when no line
    // was read.
    if (progress && n > 0)
        progress(n - 1, n);
}

// The comparison is on text, so "000001" does not match a CLASSE stored as "1". CLASSE has to be
// among the columns read, or the selection is compared with an empty text.
FamilyTest familyTest(const QString &selection)
{
    if (allFamilies(selection))
        return [](const ProductRow &) { return true; };
    return [selection](const ProductRow &p) { return p.classe == selection; };
}

void forEachFamilyBalance(Tx &tx, const QDate &from, const QDate &to, const QStringList &columns,
                          const FamilyTest &inFamily, const Progress &progress,
                          const std::function<void(CardBalance &, ProductRow &)> &visit)
{
    const int n = readBalances(tx, from, to, columns, [&](ProductBalance &b) {
        if (inFamily(b.product))
            visit(b.balance, b.product);
    });
    // n counts the lines read, including those that inFamily turned away.
    if (progress && n > 0)
        progress(n - 1, n);
}

double unitValue(const ProductRow &p, Valuation v)
{
    switch (v) {
    case Valuation::Custo:
        // Leaves the switch for the return at the end, which therefore also serves a value outside
        // the enum.
        break;
    case Valuation::Venda:
        return numberOr0(p.valor);
    case Valuation::Medio:
        return numberOr0(p.medio);
    }
    return numberOr0(p.custo);
}

// Spaces around the number and leading zeros do not matter: " 000012 " gives 12. An empty text or
// "12A" gives nothing.
std::optional<int> classNumber(const QString &classe)
{
    bool ok = false;
    const int n = classe.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

QString familyNameOf(const FamilyNames &names, const QString &classe, const QString &missing)
{
    return names.find(classe).value_or(missing);
}

// The items come back in the order of `captions`, so a report can pick one by index and change its
// text later, as TFormRapQui does.
std::vector<Item *> addColumnCaptions(Band &band, double width,
                                      std::initializer_list<std::pair<QString, Column>> captions)
{
    band.height = 6.5;
    band.addLine(0, 0.3, width, 0.3);
    std::vector<Item *> items;
    for (const auto &[text, c] : captions)
        items.push_back(&band.addLabel(text, {c.x, 1.2, c.width, 4}, c.align, reportBold));
    band.addLine(0, 5.8, width, 0.3);
    return items;
}

// The label starts empty; the report keeps the reference and sets its text in the band's
// beforePrint.
Item &addCell(Band &band, const Column &c, double y, const Font &font)
{
    return band.addLabel(QString(), {c.x, y, c.width, 4}, c.align, font);
}

Item &addFieldCell(Band &band, const QString &field, const Column &c, double y, const Font &font)
{
    return band.addField(field, {c.x, y, c.width, 4}, c.align, font);
}

Group &addClassGroup(Report &r, const QString &caption, std::function<QString(const QString &)> after)
{
    Group &g = r.addGroup(QStringLiteral("CLASSE"));
    g.header.height = 6;
    Item &text = g.header.addLabel(QString(), {0, 1, 150, 4.5}, Align::Left, reportBold);
    // Runs at layout, so it holds its own copies of `caption` and `after`; the test is needed
    // because calling an empty std::function throws. A report that assigns its own beforePrint to
    // this header replaces the caption.
    g.header.beforePrint = [&text, caption, after](BandContext &c) {
        const QString classe = c.text(QStringLiteral("CLASSE"));
        text.text = caption + classe + (after ? after(classe) : QString());
    };
    return g;
}

// Sets the height of the band itself, so a report that wants another height has to set it after
// this call.
Item &addTotalBand(Band &band, double width, const QString &caption, double captionX, const Column &value)
{
    band.height = 7.5;
    band.addLine(0, 0.6, width, 0.3);
    band.addLabel(caption, {captionX, 1.8, 40, 4}, Align::Left, reportBold);
    return addCell(band, value, 1.8, reportBold);
}

Item &addDataLine(Band &band, double width, const QString &text)
{
    return band.addLabel(text, {width - 70, 7, 70, 4}, Align::Right, reportText);
}

// Starts at 11, where the 4 mm line that addDataLine() puts at 7 ends, so the two stack without
// overlapping.
void addPageNumber(Band &band, double width, const QString &prefix)
{
    band.addSystemText(SystemField::PageNumber, {width - 70, 11, 70, 4}, Align::Right, prefix, reportText);
}

// Unlike addColumnCaptions() it leaves the band's height to the caller and draws no rules.
void addCaptionRow(Band &band, double y, std::initializer_list<std::pair<QString, Column>> captions)
{
    for (const auto &[text, c] : captions)
        band.addLabel(text, {c.x, y, c.width, 4}, c.align, reportBold);
}

} // namespace tavrin
