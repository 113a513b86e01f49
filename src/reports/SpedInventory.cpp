/*
 * Turns the card balances at a date into the lines and bytes of an inventory file, and into a
 * summary for the operator. buildSpedInventory reads and sorts out the data: positive balances
 * become items, negative ones are set aside, and two totals are kept. The rest works from that
 * SpedInventory without touching the database: writeSpedInventory takes its bytes from
 * spedInventoryBytes, which takes its lines from spedInventoryLines. Amounts are rounded while
 * building, so the line writer only has to format them.
 */
#include "reports/SpedInventory.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"

#include <QHash>
#include <QMap>
#include <QSaveFile>
#include <QStringEncoder>

#include <cmath>

namespace tavrin {

namespace {

// The descriptions of the units shops use; any other unit describes itself.
QString unitDescription(const QString &unit)
{
    // Keys are upper case and matched exactly, which works because itemUnit has already raised the
    // unit: "kg" arrives here as "KG".
    static const QHash<QString, QString> names{
        {QStringLiteral("UN"), QStringLiteral("UNIDADE")},
        {QStringLiteral("UND"), QStringLiteral("UNIDADE")},
        {QStringLiteral("PC"), QStringLiteral("PEÇA")},
        {QStringLiteral("KG"), QStringLiteral("QUILOGRAMA")},
        {QStringLiteral("G"), QStringLiteral("GRAMA")},
        {QStringLiteral("GR"), QStringLiteral("GRAMA")},
        {QStringLiteral("LT"), QStringLiteral("LITRO")},
        {QStringLiteral("L"), QStringLiteral("LITRO")},
        {QStringLiteral("ML"), QStringLiteral("MILILITRO")},
        {QStringLiteral("MT"), QStringLiteral("METRO")},
        {QStringLiteral("M"), QStringLiteral("METRO")},
        {QStringLiteral("M2"), QStringLiteral("METRO QUADRADO")},
        {QStringLiteral("M3"), QStringLiteral("METRO CÚBICO")},
        {QStringLiteral("CX"), QStringLiteral("CAIXA")},
        {QStringLiteral("PT"), QStringLiteral("PACOTE")},
        {QStringLiteral("PCT"), QStringLiteral("PACOTE")},
        {QStringLiteral("DZ"), QStringLiteral("DÚZIA")},
        {QStringLiteral("FD"), QStringLiteral("FARDO")},
        {QStringLiteral("GL"), QStringLiteral("GALÃO")},
        {QStringLiteral("RL"), QStringLiteral("ROLO")},
        {QStringLiteral("SC"), QStringLiteral("SACO")},
        {QStringLiteral("PR"), QStringLiteral("PAR")},
        {QStringLiteral("JG"), QStringLiteral("JOGO")},
        {QStringLiteral("CJ"), QStringLiteral("CONJUNTO")},
        {QStringLiteral("KT"), QStringLiteral("KIT")},
        {QStringLiteral("TB"), QStringLiteral("TUBO")},
        {QStringLiteral("FR"), QStringLiteral("FRASCO")},
        {QStringLiteral("LA"), QStringLiteral("LATA")},
        {QStringLiteral("BD"), QStringLiteral("BALDE")},
        {QStringLiteral("CT"), QStringLiteral("CARTELA")},
    };
    return names.value(unit, unit);
}

// A field's text: no separator, no line break, no blanks around it.
QString field(const QString &text)
{
    QString t = text;
    // A separator becomes a blank rather than vanishing, so "ARROZ|5KG" gives "ARROZ 5KG" and the
    // words stay apart.
    for (QChar &c : t)
        if (c == u'|' || c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return t.simplified();
}

// The unit an item is counted in; a product without one is counted in units.
QString itemUnit(const QString &unidade)
{
    const QString u = field(unidade).toUpper();
    return u.isEmpty() ? QStringLiteral("UN") : u;
}

// The NCM as the layout takes it: 8 digits, or nothing.
QString ncmDigits(const QString &ncm)
{
    QString digits;
    for (const QChar c : ncm)
        if (c.isDigit())
            digits += c;
    // "1006.30.21" gives "10063021"; a code with 7 or 9 digits gives nothing, as it is neither
    // padded nor cut.
    return digits.size() == 8 ? digits : QString();
}

QString line(const QStringList &fields)
{
    // An empty field still gets its bar, so {"A", "", "B"} gives "|A||B|" and later fields keep
    // their positions.
    return u'|' + fields.join(u'|') + u'|';
}

} // namespace

QString spedDecimal(double value, int decimals)
{
    double r = roundDecimal(value, decimals);
    if (r == 0)
        r = 0; // no "-0,00"
    // The 'f' format puts in no thousands separator, so the point is the only character to change:
    // 1234.5 with 2 decimals gives "1234,50".
    return QString::number(r, 'f', decimals).replace(u'.', u',');
}

bool isValidEan13(const QString &code)
{
    if (code.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 13; ++i) {
        if (!code[i].isDigit())
            return false;
        if (i < 12)
            sum += code[i].digitValue() * (i % 2 ? 3 : 1);
    }
    // For "1234567890128" the first twelve digits, weighted 1 and 3 in turn, add up to 92, and 10
    // - 2 gives the check digit 8. The outer % 10 turns 10 into 0 when the sum is a multiple of
    // 10.
    return (10 - sum % 10) % 10 == code[12].digitValue();
}

bool SpedInventory::differsFromReport() const
{
    // Both sides are rounded so that residue of the floating-point sums does not count as a
    // difference. Rounding per item can cause one: three products of quantity 1 at 0.333 make 0.99
    // in the file and 1.00 in the report.
    return roundDecimal(total, 2) != roundDecimal(reportTotal, 2);
}

SpedInventory buildSpedInventory(Database &db, const QDate &data, SpedValue value, const Progress &progress)
{
    SpedInventory inv;
    inv.data = data;
    db.readUnit([&](Tx &tx) {
        // A card code with no product is listed nowhere.
        const std::vector<ProductBalance> balances =
            productBalances(tx, cardStartDate(), data,
                            {QStringLiteral("NOME"), QStringLiteral("UNIDADE"), QStringLiteral("NCM"),
                             QStringLiteral("MEDIO"), QStringLiteral("CUSTO")});
        const int rows = int(balances.size());
        int row = 0;
        for (const auto &[b, product] : balances) {
            if (progress)
                progress(++row, rows);
            const ProductRow *p = &product;
            const double medio = numberOr0(p->medio), custo = numberOr0(p->custo);
            const double saldo = b.saldo();
            // Added before a product can be skipped, from the unrounded balance and without the
            // fallback to custo, since this total stands for the report and not for the file.
            inv.reportTotal += saldo * (value == SpedValue::Medio ? medio : custo);
            // The sign is judged after rounding to the file's 3 decimals: -0.0004 becomes 0 and is
            // left out of both lists, while -0.002 goes to the negatives.
            const double quantidade = roundDecimal(saldo, 3);
            if (quantidade < 0) {
                inv.negatives.push_back({b.codigo, p->nome.trimmed(), saldo});
                continue;
            }
            if (quantidade == 0)
                continue;
            SpedItem item;
            item.codigo = b.codigo;
            item.nome = field(p->nome);
            if (item.nome.isEmpty())
                item.nome = b.codigo;
            item.unidade = itemUnit(p->unidade);
            item.ncm = ncmDigits(p->ncm);
            item.codBarra = isValidEan13(b.codigo) ? b.codigo : QString();
            item.quantidade = quantidade;
            item.valorUnitario = roundDecimal(value == SpedValue::Medio && medio != 0 ? medio : custo, 6);
            // Worked out from the rounded factors so that the written numbers agree: 2.5 ×
            // 3.333333 is 8.3333325, stored as 8.33.
            item.valorItem = roundDecimal(item.quantidade * item.valorUnitario, 2);
            inv.total += item.valorItem;
            inv.items.push_back(item);
        }
    });
    inv.total = roundDecimal(inv.total, 2);
    return inv;
}

QStringList spedInventoryLines(const SpedInventory &inv)
{
    QStringList out;
    // A unit shared by several items gets a single 0190 line, since inserting it again only
    // replaces the same description.
    QMap<QString, QString> units; // in code order
    for (const SpedItem &i : inv.items)
        units.insert(i.unidade, unitDescription(i.unidade));
    for (auto u = units.cbegin(); u != units.cend(); ++u)
        out << line({QStringLiteral("0190"), u.key(), u.value()});
    for (const SpedItem &i : inv.items)
        out << line({QStringLiteral("0200"), i.codigo, i.nome, i.codBarra, QString(), i.unidade, QStringLiteral("00"),
                     i.ncm, QString(), i.ncm.left(2), QString(), QString(), QString()});

    // Marks where the H lines begin, so that H990 does not count the 0190 and 0200 lines above.
    const qsizetype blockStart = out.size();
    if (inv.items.empty()) {
        out << line({QStringLiteral("H001"), QStringLiteral("1")});
    } else {
        out << line({QStringLiteral("H001"), QStringLiteral("0")});
        out << line({QStringLiteral("H005"), inv.data.toString(QStringLiteral("ddMMyyyy")), spedDecimal(inv.total, 2),
                     QStringLiteral("01")});
        for (const SpedItem &i : inv.items) {
            const QString valor = spedDecimal(i.valorItem, 2);
            out << line({QStringLiteral("H010"), i.codigo, i.unidade, spedDecimal(i.quantidade, 3),
                         spedDecimal(i.valorUnitario, 6), valor, QStringLiteral("0"), QString(), QString(), QString(),
                         valor});
        }
    }
    // The count includes H990 itself, which is not in the list yet, hence the + 1: with 3 items
    // H001, H005 and three H010 make 5, so 6 is written; with no items it is 2.
    out << line({QStringLiteral("H990"), QString::number(out.size() - blockStart + 1)});
    return out;
}

QByteArray spedInventoryBytes(const SpedInventory &inv)
{
    QStringEncoder latin1(QStringConverter::Latin1);
    QByteArray bytes;
    for (const QString &l : spedInventoryLines(inv)) {
        bytes += latin1.encode(l);
        bytes += "\r\n";
    }
    return bytes;
}

bool writeSpedInventory(const SpedInventory &inv, const QString &path, QString *error)
{
    QSaveFile file(path);
    // The steps stop at the first failure. Without a commit QSaveFile discards its temporary file
    // when destroyed, which is what leaves the target alone.
    if (!file.open(QIODevice::WriteOnly) || file.write(spedInventoryBytes(inv)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString negativeLine(const SpedNegative &n)
{
    return n.codigo + u' ' + n.nome + QStringLiteral(": saldo negativo, fora do arquivo (saldo ") +
           formatNumber(QStringLiteral("##,##0.000"), n.saldo) + u')';
}

QStringList spedSummary(const SpedInventory &inv)
{
    QStringList out;
    out << QStringLiteral("Itens no arquivo: %1").arg(inv.items.size())
        << QStringLiteral("Valor do inventário (VL_INV): ") + formatNumber(QStringLiteral("##,##0.00"), inv.total);
    if (inv.differsFromReport())
        out << QStringLiteral("Total do relatório de inventário na mesma data: ") +
                   formatNumber(QStringLiteral("##,##0.00"), inv.reportTotal) +
                   QStringLiteral(" (difere do arquivo: saldos negativos ficam fora do arquivo e o custo "
                                  "substitui o médio zerado)");
    for (const SpedNegative &n : inv.negatives)
        out << negativeLine(n);
    return out;
}

} // namespace tavrin
