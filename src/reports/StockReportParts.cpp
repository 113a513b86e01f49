#include "reports/StockReportParts.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "engine/Report.h"

namespace tavrin {

using namespace report;

ProductLookup productRowLookup()
{
    return ProductLookup({QStringLiteral("REFERENCIA"), QStringLiteral("NOME"), QStringLiteral("COR"),
                          QStringLiteral("CLASSE"), QStringLiteral("UNIDADE"), QStringLiteral("NCM"),
                          QStringLiteral("IMPFISCAL"), QStringLiteral("LOCACAO"), QStringLiteral("FORNECEDOR"),
                          QStringLiteral("CUSTO"), QStringLiteral("VALOR"), QStringLiteral("MEDIO"),
                          QStringLiteral("MINIMO")});
}

std::optional<ProductRow> findProduct(const ProductLookup &lookup, const QString &codigo)
{
    const QVariantList *v = lookup.find(codigo);
    if (!v)
        return std::nullopt;
    const QVariantList &r = *v;
    return ProductRow{codigo,
                      r[0].toString(),
                      r[1].toString(),
                      r[2].toString(),
                      r[3].toString(),
                      r[4].toString(),
                      r[5].toString(),
                      r[6].toString(),
                      r[7].toString(),
                      r[8],
                      r[9],
                      r[10],
                      r[11],
                      r[12]};
}

QSet<QString> codesOf(const std::vector<CardBalance> &balances)
{
    QSet<QString> codes;
    codes.reserve(qsizetype(balances.size()));
    for (const CardBalance &b : balances)
        codes.insert(b.codigo);
    return codes;
}

FamilyTest familyTest(const QString &selection)
{
    if (allFamilies(selection))
        return [](const ProductRow &) { return true; };
    return [selection](const ProductRow &p) { return p.classe == selection; };
}

void forEachFamilyBalance(const std::vector<CardBalance> &balances, const ProductLookup &products,
                          const FamilyTest &inFamily, const Progress &progress,
                          const std::function<void(const CardBalance &, const ProductRow &)> &visit)
{
    const int n = static_cast<int>(balances.size());
    for (int i = 0; i < n; ++i) {
        const CardBalance &b = balances[size_t(i)];
        if (const auto p = findProduct(products, b.codigo); p && inFamily(*p))
            visit(b, *p);
        if (progress)
            progress(i, n);
    }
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

void addCaptionRow(Band &band, double y, std::initializer_list<std::pair<QString, Column>> captions)
{
    for (const auto &[text, c] : captions)
        band.addLabel(text, {c.x, y, c.width, 4}, c.align, reportBold);
}

} // namespace tavrin
