/*
 * Builds printable bar-code labels from products. For the two sheet layouts, products are read
 * from the database, spread over a table in which a row stands for one printed row of labels, and
 * handed to a form whose constructor lays out a single detail band; the band's beforePrint then
 * fills the same items from the current row. The label printer form skips that table and makes its
 * own rows, one a label. On the sheets, a place number starting at 1 ties the Cod, Nom and Cus
 * columns to the items. The table must be filled before the form's layout runs.
 */
#include "labels/LabelSheets.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"

#include <algorithm>

namespace tavrin {

using namespace report;

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kLabelWidthMm = 44.45; // the large sheet's label, when the positions give no width
constexpr double kGapMm = 2.0;          // kept clear between a text and the next label

// A quarter more than the type size: 7 points are 2.47 mm high and get a line of 3.09 mm.
double lineHeight(double points)
{
    return points * kMmPerPoint * 1.25;
}

QString indexText(double n)
{
    return formatNumber(QStringLiteral("00000000000000"), n);
}

QString priceText(const QVariant &valor)
{
    return FormatRight(QStringLiteral("0.00"), 12, numberOr0(valor)).trimmed();
}

// Quantity entry 0: one label per product, `places` to a row, INDEX the code as a number or,
// for a code that is not one, a counter going down from 0.
template <typename SetPlace>
void fillOneOfEach(WorkingTable &rows, const std::vector<LabelProduct> &products, int places, SetPlace setPlace)
{
    int counter = 0;
    // The inner loop alone moves i forward, so places must be at least 1 or this loop would not
    // end. Six products at four places give a row of four and a row of two.
    for (size_t i = 0; i < products.size();) {
        const int row = rows.append();
        bool ok = false;
        const qlonglong n = products[i].codigo.trimmed().toLongLong(&ok);
        rows.setValue(row, QStringLiteral("INDEX"), indexText(ok ? double(n) : double(counter--)));
        for (int p = 1; p <= places && i < products.size(); ++p)
            setPlace(row, p, products[i++]);
    }
}

// Entry k > 0: k rows per product, the product in every place; INDEX counts the rows from 0.
template <typename SetPlace>
void fillRepeated(WorkingTable &rows, const std::vector<LabelProduct> &products, int places, int k, SetPlace setPlace)
{
    int counter = 0;
    for (const LabelProduct &product : products)
        for (int r = 0; r < k; ++r) {
            const int row = rows.append();
            rows.setValue(row, QStringLiteral("INDEX"), indexText(counter++));
            for (int p = 1; p <= places; ++p)
                setPlace(row, p, product);
        }
}

QString field(const char *name, int place)
{
    return QLatin1String(name) + QString::number(place);
}

// The width a place may fill: up to the next place's left edge; the last place as wide as
// the one before it.
template <size_t N> double placeWidth(const std::array<int, N> &left, size_t p)
{
    // Left edges 8 and 184 give a pitch of 176 pixels, 46.57 mm. Edges that do not increase give
    // no usable width and fall back to the constant. The last place looks back, so N must be at
    // least 2.
    const int pitch = p + 1 < N ? left[p + 1] - left[p] : left[p] - left[p - 1];
    return pitch > 0 ? pixelsToMm(pitch) : kLabelWidthMm;
}

// A sheet of labels: A4 portrait, left margin 10 mm, one detail band a row of labels.
Band &sheetBand(Report &r, const QString &title, const Source &rows, int topMm, int rowHeightPixels)
{
    r.title = title;
    r.page = PageSetup::a4();
    r.page.marginLeft = 10;
    r.page.marginTop = topMm;
    r.setSource(&rows);
    Band &d = r.detail();
    d.height = pixelsToMm(rowHeightPixels);
    return d;
}

void showSymbol(Item &bars, const BarSymbol &symbol)
{
    // Set on success too, because the item serves row after row: in TFormArgQui nothing else shows
    // the bars again after a refused code. Setting the size below leaves the corner chosen by the
    // constructor.
    bars.visible = !symbol.isNull();
    if (symbol.isNull())
        return;
    bars.image = symbol.image;
    bars.rect.setSize(symbol.sizeMm);
}

} // namespace

std::vector<LabelProduct> productsInRange(Database &db, const QString &from, const QString &to)
{
    std::vector<LabelProduct> out;
    db.unit([&](Tx &tx) {
        out.clear();
        tx.forEach(QStringLiteral("SELECT CODIGO, NOME, VALOR FROM PRODUTOS WHERE CODIGO BETWEEN ? AND ? "
                                  "ORDER BY CODIGO"),
                   {from, to}, [&](const RowView &q) {
                       out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2)});
                       return true;
                   });
    });
    return out;
}

std::pair<QString, QString> firstAndLastCode(Database &db)
{
    // MIN and MAX return one row even for an empty table, with NULL in both columns.
    const auto rows = db.select(QStringLiteral("SELECT MIN(CODIGO), MAX(CODIGO) FROM PRODUTOS"));
    if (rows.empty())
        return {};
    return {rows.front().value(0).toString(), rows.front().value(1).toString()};
}

QStringList perRowChoices()
{
    QStringList out;
    for (int i = 1; i <= 4; ++i)
        out << QStringLiteral("%1 p/linha").arg(i);
    return out;
}

namespace {
// The step is the number of places in a row, so that entry k, filled as k whole rows, yields the
// quantity shown: on the large sheet entry 2 reads "08 de cada" and fills 2 rows of 4. Entry 0
// stands apart and means a single label per product.
QStringList quantityChoices(int step, int last)
{
    QStringList out{QStringLiteral("01 de cada")};
    for (int n = step; n <= last; n += step)
        out << QStringLiteral("%1 de cada").arg(n, 2, 10, QLatin1Char('0'));
    return out;
}
} // namespace

QStringList largeQuantityChoices()
{
    return quantityChoices(4, 60);
}

QStringList smallQuantityChoices()
{
    return quantityChoices(5, 65);
}

WorkingTable makeLabelTable()
{
    // Five places serve both sheets; large labels leave the fifth empty. The 25 characters of Nom
    // are the length to which the fill methods cut the name.
    std::vector<WorkingTable::Field> fields{{QStringLiteral("INDEX"), WorkingTable::Type::Text, 14}};
    for (int p = 1; p <= 5; ++p)
        fields.push_back({field("Cod", p), WorkingTable::Type::Text, 14});
    for (int p = 1; p <= 5; ++p)
        fields.push_back({field("Nom", p), WorkingTable::Type::Text, 25});
    for (int p = 1; p <= 5; ++p)
        fields.push_back({field("Cus", p), WorkingTable::Type::Text, 15});
    return WorkingTable(std::move(fields));
}

void fillLargeLabels(WorkingTable &rows, const std::vector<LabelProduct> &products, int perRow, int quantityEntry,
                     bool withPrice)
{
    rows.clear();
    const auto setPlace = [&](int row, int p, const LabelProduct &product) {
        rows.setValue(row, field("Cod", p), product.codigo);
        rows.setValue(row, field("Nom", p), product.nome.left(25));
        const QString price = priceText(product.valor);
        // A zero price leaves Cus unset, and TFormEtiqBar takes an empty Cus as the sign to print
        // the code alone.
        if (withPrice && price != QLatin1String("0,00"))
            rows.setValue(row, field("Cus", p), price);
    };
    if (quantityEntry <= 0)
        fillOneOfEach(rows, products, std::clamp(perRow, 1, 4), setPlace);
    else
        fillRepeated(rows, products, 4, quantityEntry, setPlace);
    // The order follows the first place of a row; the products within a row keep their places.
    rows.setIndex({QStringLiteral("Cod1")});
}

void fillSmallLabels(WorkingTable &rows, const std::vector<LabelProduct> &products, int quantityEntry)
{
    rows.clear();
    const auto setPlace = [&](int row, int p, const LabelProduct &product) {
        rows.setValue(row, field("Cod", p), product.codigo);
        rows.setValue(row, field("Nom", p), product.nome.left(25));
        rows.setValue(row, field("Cus", p), QStringLiteral("$ ") + priceText(product.valor));
    };
    if (quantityEntry <= 0)
        fillOneOfEach(rows, products, 5, setPlace);
    else
        fillRepeated(rows, products, 5, quantityEntry, setPlace);
    rows.setIndex({});
}

const BarSymbol &SymbolCache::get(const QString &code, double points, double maxWidthMm)
{
    // Size and width belong to the key because the same code can come out narrower in a tighter
    // place. The doubles are compared exactly, which works because a form passes the same stored
    // values for row after row.
    const auto key = std::make_tuple(code, points, maxWidthMm);
    auto it = symbols_.find(key);
    // Null symbols are stored as well, so a refused code is not encoded again. Later insertions
    // into a std::map leave the returned reference valid.
    if (it == symbols_.end())
        it = symbols_.emplace(key, code39Symbol(code, points, maxWidthMm)).first;
    return it->second;
}

QString labelsWithoutBarsMessage(const std::vector<LabelProduct> &products)
{
    QStringList without;
    // Codes are trimmed as the sheet forms trim them. Blank codes are left out, although they get
    // no bars either, because the message speaks of characters Code 39 lacks.
    for (const LabelProduct &p : products)
        if (!p.codigo.trimmed().isEmpty() && code39Modules(p.codigo.trimmed()).isEmpty())
            without << (p.codigo.trimmed() + QStringLiteral(" ") + p.nome.trimmed()).trimmed();
    if (without.isEmpty())
        return QString();
    return QStringLiteral("Estas etiquetas saem sem código de barras (o código tem caracteres que o Code 39 não "
                          "representa): %1. As demais saem normalmente.")
        .arg(without.join(QStringLiteral("; ")));
}

TFormEtiqBar::TFormEtiqBar(const Source &rows, const LargeLabelSetup &setup, int perRow)
{
    Band &d = sheetBand(report_, QStringLiteral("Etiquetas Codigo de Barra"), rows, setup.topMm, setup.rowHeight);
    const Font text{.pointSize = double(setup.textPoints)};
    const double lh = lineHeight(setup.textPoints);
    // Items are created once, empty; text and bars arrive per row in beforePrint. Pictures start
    // at zero size until showSymbol sets it. At 7 points the two lines start at 0.5 and 3.59 mm
    // and the bars at 6.97 mm.
    for (size_t p = 0; p < places_.size(); ++p) {
        LabelPlace &place = places_[p];
        const double x = pixelsToMm(setup.left[p]);
        place.widthMm = placeWidth(setup.left, p);
        place.name = &d.addLabel(QString(), {x, 0.5, place.widthMm - kGapMm, lh}, Align::Left, text);
        place.code = &d.addLabel(QString(), {x, 0.5 + lh, place.widthMm - kGapMm, lh}, Align::Left, text);
        place.bars = &d.addPicture(QImage(), {x, 0.8 + 2 * lh, 0, 0});
    }
    const int inUse = std::clamp(perRow, 1, 4);
    const double barPoints = setup.barcodePoints;
    // The callback holds this and reaches the band's items through places_, so the form must stay
    // alive and in place while its report is laid out.
    d.beforePrint = [this, inUse, barPoints](BandContext &c) {
        for (int p = 1; p <= int(places_.size()); ++p) {
            LabelPlace &place = places_[size_t(p - 1)];
            const QString cod = c.text(field("Cod", p));
            const bool shown = p <= inUse && !cod.isEmpty();
            place.name->visible = place.code->visible = place.bars->visible = shown;
            if (!shown)
                continue;
            const QString cus = c.text(field("Cus", p));
            place.name->text = c.text(field("Nom", p)).left(30);
            place.code->text = cus.isEmpty() ? cod : cod + QStringLiteral(" - R$ ") + cus;
            // The full place width is passed, without taking off kGapMm, because the limit already
            // covers the symbol's quiet zone.
            showSymbol(*place.bars, symbols_.get(cod.trimmed(), barPoints, place.widthMm));
        }
    };
}

TFormEtiqSimpQui::TFormEtiqSimpQui(const Source &rows, const SmallLabelSetup &setup)
{
    Band &d = sheetBand(report_, QStringLiteral(".: Etiquetas Simples"), rows, setup.topMm, setup.rowHeight);
    const Font text{.pointSize = 7};
    const double lh = lineHeight(7);
    for (size_t p = 0; p < places_.size(); ++p) {
        LabelPlace &place = places_[p];
        const double x = pixelsToMm(setup.left[p]);
        place.widthMm = placeWidth(setup.left, p);
        place.name = &d.addLabel(QString(), {x, 0.5, place.widthMm - kGapMm, lh}, Align::Left, text);
        place.bars = &d.addPicture(QImage(), {x, 0.8 + lh, 0, 0});
    }
    d.beforePrint = [this](BandContext &c) {
        for (int p = 1; p <= int(places_.size()); ++p) {
            LabelPlace &place = places_[size_t(p - 1)];
            const QString cod = c.text(field("Cod", p));
            place.name->visible = place.bars->visible = !cod.isEmpty();
            if (cod.isEmpty())
                continue;
            place.name->text = c.text(field("Nom", p)).left(15);
            // Bars of 28 points are 9.88 mm tall and start at 3.89 mm, so they end at 13.76 mm,
            // inside the default row of 57 pixels, 15.08 mm.
            showSymbol(*place.bars, symbols_.get(cod.trimmed(), 28, place.widthMm));
        }
    };
}

TFormArgQui::TFormArgQui(const std::vector<LabelProduct> &products, int quantity, const QString &companyName)
    : labels_({QStringLiteral("CODIGO"), QStringLiteral("NOME")}, {})
{
    // Here quantity is a plain count, not the position in a list of choices: two products at 3
    // give six rows, and 0 gives none.
    for (const LabelProduct &product : products)
        for (int i = 0; i < quantity; ++i)
            labels_.addRow({product.codigo, product.nome});

    report_.title = QStringLiteral("Etiquetas Codigo de Barra / Impressora ARGOX");
    report_.page = PageSetup::custom({110.3, 63.5});
    report_.page.marginLeft = report_.page.marginTop = report_.page.marginRight = report_.page.marginBottom = 5;
    report_.setSource(&labels_);

    Band &d = report_.detail();
    const QSizeF page = report_.page.sizeMm();
    // The 10 is the sum of two 5 mm margins and has to follow them; it leaves 100.3 by 53.5 mm. A
    // band of that full height leaves no room for a second label on the page.
    const double width = page.width() - 10;
    d.height = page.height() - 10; // one label a page
    const double lh = lineHeight(12);
    const Font plain{.pointSize = 12};
    d.addLabel(companyName.left(25), {0, 0, width, lh}, Align::Left, Font{.pointSize = 12, .bold = true});
    Item &name = d.addLabel(QString(), {0, lh + 0.5, width, lh}, Align::Left, plain);
    Item &code = d.addLabel(QString(), {0, 2 * lh + 1, width, lh}, Align::Left, plain);
    Item &bars = d.addPicture(QImage(), {0, 3 * lh + 2.5, 0, 0});
    d.beforePrint = [this, &name, &code, &bars, width](BandContext &c) {
        const QString cod = c.text(QStringLiteral("CODIGO"));
        name.text = c.text(QStringLiteral("NOME")).left(35);
        code.text = cod.trimmed();
        showSymbol(bars, symbols_.get(cod, 40, width));
    };
}

} // namespace tavrin
