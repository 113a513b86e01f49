#include "reports/StockReportParts.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "reports/engine/Report.h"

namespace tavrin {

using namespace report;

namespace {
// The database compares texts without their trailing blanks.
QString codeKey(QString codigo)
{
    while (codigo.endsWith(QLatin1Char(' ')))
        codigo.chop(1);
    return codigo;
}
} // namespace

ProductLookup::ProductLookup(Tx &tx)
{
    tx.forEach(QStringLiteral("SELECT CODIGO, REFERENCIA, NOME, COR, CLASSE, UNIDADE, NCM, IMPFISCAL, LOCACAO, "
                              "FORNECEDOR, CUSTO, VALOR, MEDIO, MINIMO FROM PRODUTOS ORDER BY ID"),
               {}, [&](const QSqlQuery &q) {
                   const QString codigo = q.value(0).toString();
                   const QString key = codeKey(codigo);
                   if (rows_.contains(key))
                       return true;
                   ProductRow &p = rows_[key];
                   p.codigo = codigo;
                   p.referencia = q.value(1).toString();
                   p.nome = q.value(2).toString();
                   p.cor = q.value(3).toString();
                   p.classe = q.value(4).toString();
                   p.unidade = q.value(5).toString();
                   p.ncm = q.value(6).toString();
                   p.impfiscal = q.value(7).toString();
                   p.locacao = q.value(8).toString();
                   p.fornecedor = q.value(9);
                   p.custo = q.value(10);
                   p.valor = q.value(11);
                   p.medio = q.value(12);
                   p.minimo = q.value(13);
                   return true;
               });
}

const ProductRow *ProductLookup::find(const QString &codigo) const
{
    const auto it = rows_.constFind(codeKey(codigo));
    return it == rows_.cend() ? nullptr : &*it;
}

double unitValue(const ProductRow &p, Valuation v)
{
    switch (v) {
    case Valuation::Custo:
        break;
    case Valuation::Venda:
        return numberOr0(p.valor);
    case Valuation::Medio:
        return numberOr0(p.medio);
    }
    return numberOr0(p.custo);
}

FamilyNames readFamilyNames(Database &db)
{
    FamilyNames names;
    for (const QSqlRecord &r : db.select(QStringLiteral("SELECT CODIGO, NOME FROM TIPOS ORDER BY ID")))
        if (!r.value(0).isNull() && !names.contains(r.value(0).toInt()))
            names.insert(r.value(0).toInt(), r.value(1).toString());
    return names;
}

std::optional<int> classNumber(const QString &classe)
{
    bool ok = false;
    const int n = classe.trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

QString familyNameOf(const FamilyNames &names, const QString &classe, const QString &missing)
{
    const auto n = classNumber(classe);
    return n && names.contains(*n) ? names.value(*n) : missing;
}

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
    g.header.beforePrint = [&text, caption, after](BandContext &c) {
        const QString classe = c.text(QStringLiteral("CLASSE"));
        text.text = caption + classe + (after ? after(classe) : QString());
    };
    return g;
}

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

void addPageNumber(Band &band, double width, const QString &prefix)
{
    band.addSystemText(SystemField::PageNumber, {width - 70, 11, 70, 4}, Align::Right, prefix, reportText);
}

} // namespace tavrin
