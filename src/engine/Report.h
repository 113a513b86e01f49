#pragma once
// The report engine: a report is bands over a source; layout() runs the bands once and
// gives a Document of positioned items, which the preview, the printer and every export
// paint or write.
//
// Usage (a stock card report, sizes in millimetres from the band's top-left corner at the
// left margin, fonts in points):
//
//   using namespace tavrin::report;
//   WorkingTable ficha({{"Data", WorkingTable::Type::Date},
//                       {"Historico", WorkingTable::Type::Text, 30},
//                       {"entrada", WorkingTable::Type::Real},
//                       {"saida", WorkingTable::Type::Real}});
//   ficha.clear();
//   ficha.append({QDate(2024, 1, 2), "COMPRA", 1234.5, QVariant()});
//   ficha.setIndex({"Data"});
//
//   Report r;                                    // Letter, 10 mm margins; PageSetup::a4()
//   r.setSource(&ficha);                         // not owned; must outlive layout()
//   Band &ph = r.pageHeader();
//   ph.height = 30;
//   ph.addLabel("Controle de Estoque - Ficha de Movimento", {0, 0, 195.9, 6}, Align::Center,
//               Font{.pointSize = 12, .bold = true});
//   ph.addSystemText(SystemField::DateTime, {150, 8, 45.9, 4}, Align::Right, "DATA ");
//   ph.addSystemText(SystemField::PageNumber, {150, 12, 45.9, 4}, Align::Right, "Pagina ");
//   Item &produto = ph.addLabel("", {0, 24, 120, 4});
//   ph.beforePrint = [&](BandContext &) { produto.text = "PRODUTO  : " + nome; };
//   r.columnHeader().height = 6;
//   r.columnHeader().addLabel("Data", {0, 1, 20, 4});
//   r.columnHeader().addLabel("Entrada", {150, 1, 20, 4}, Align::Right);
//   r.columnHeader().addLine(0, 5.5, 195.9);
//
//   Band &d = r.detail();
//   d.height = 4.5;
//   d.addField("Data", {0, 0, 20, 4});           // database text form: dd/mm/yy
//   d.addField("Historico", {22, 0, 60, 4});
//   Item &entrada = d.addLabel("", {150, 0, 20, 4}, Align::Right);
//   Accumulator &totEnt = r.accumulator("entrada");
//   d.beforePrint = [&](BandContext &c) {
//       entrada.text = tavrin::formatNumber("##,##0.0", c.number("entrada")); // empty is 0
//       totEnt.add(c.number("entrada"));
//   };
//   Band &s = r.summary();
//   s.height = 8;
//   s.addLine(0, 0.5, 195.9);
//   Item &total = s.addLabel("", {150, 2, 20, 4}, Align::Right);
//   s.beforePrint = [&](BandContext &) { total.text = tavrin::formatNumber("##,##0.0", totEnt.take()); };
//
//   // Groups: Group &g = r.addGroup("CLASSE"); g.header.height = 5; g.footer... ;
//   // or r.addGroup([](const Source &s, int row) { return s.value(row, "CLASSE"); }).
//
//   Document doc = layout(r);                    // once per run
//   ReportPreview preview(doc, prompt, parent);  // src/reports/screens/ReportPreview.h
//   preview.exec();                              // or printNow(doc) for "Impressora"
//   // exports: writePdf(doc, path), writeText(doc, path), writeRtf(...), writeXlsx(...)
//
// The before-print steps run once per printed band in page order; layout() clears every
// accumulator of the report before it starts, so laying out twice gives the same figures.
#include "engine/Document.h"
#include "engine/Source.h"

#include <QDateTime>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace tavrin::report {

class Report;

enum class SystemField { Date, DateTime, PageNumber };

// One element of a band. Rectangles are millimetres relative to the band's top-left
// corner, which stands at the page's left margin.
struct Item {
    enum class Kind { Label, Field, System, Line, Box, Picture };
    Kind kind = Kind::Label;
    QRectF rect;
    QString text;   // label: its text; system text: a prefix ("Pagina ")
    QString field;  // field: the source field it shows
    QString format; // field: an optional number pattern ("##,##0.00") instead of the general form
    SystemField system = SystemField::Date;
    Font font;
    Align align = Align::Left;
    bool visible = true;
    double penWidth = 0.25; // mm, lines and boxes
    QImage image;

private:
    friend class Layouter;
    int fieldIndex_ = -1;
    int fontIndex_ = -1;
    int imageIndex_ = -1;
};

struct BandContext {
    Report &report;
    const Source *source = nullptr;
    int row = -1;      // the current source row; -1 when the source is empty
    int page = 1;      // the page the band prints on (1-based)
    bool print = true; // set false to leave the band out this time

    QVariant value(const QString &field) const;
    double number(const QString &field) const; // empty or unreadable is 0
    QString text(const QString &field) const;  // the database text form (fieldText)
};

class Band {
public:
    double height = 0; // mm
    bool visible = true;
    std::function<void(BandContext &)> beforePrint;

    Item &addLabel(const QString &text, const QRectF &rect, Align align = Align::Left, const Font &font = Font());
    Item &addField(const QString &field, const QRectF &rect, Align align = Align::Left, const Font &font = Font());
    Item &addSystemText(SystemField what, const QRectF &rect, Align align = Align::Left,
                        const QString &prefix = QString(), const Font &font = Font());
    Item &addLine(double x1, double y, double x2, double penWidth = 0.25);
    Item &addBox(const QRectF &rect, double penWidth = 0.25);
    Item &addPicture(const QImage &image, const QRectF &rect);

    const std::vector<std::unique_ptr<Item>> &items() const { return items_; }
    bool isEmpty() const { return items_.empty() && height <= 0; }

private:
    friend class Layouter;
    Item &add(Item item);
    std::vector<std::unique_ptr<Item>> items_;
};

// A group: the header prints before the first row of each run of equal keys, the linked
// footer after its last row. Groups nest in the order they are added (the first is outermost).
struct Group {
    std::function<QVariant(const Source &, int row)> key;
    // Keyed by a field (addGroup(field)): its values are compared in place.
    QString field;
    Band header;
    Band footer;
};

// A plain double sum belonging to one run of one report.
class Accumulator {
public:
    void add(double v) { value_ += v; }
    void add(const QVariant &v); // empty or unreadable counts as 0
    double value() const { return value_; }
    double take() // the value, cleared: what a band that prints a total calls
    {
        const double v = value_;
        value_ = 0;
        return v;
    }
    void clear() { value_ = 0; }

private:
    double value_ = 0;
};

class Report {
public:
    Report() = default;
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    PageSetup page;
    QString title; // the document's name (PDF title, preview)
    // Runs at the start of every layout, after the accumulators are cleared.
    std::function<void(Report &)> beforeRun;

    void setSource(const Source *source) { source_ = source; }
    const Source *source() const { return source_; }

    Band &titleBand() { return title_; }
    Band &pageHeader() { return pageHeader_; }
    Band &columnHeader() { return columnHeader_; }
    Band &detail() { return detail_; }
    Band &summary() { return summary_; }

    Group &addGroup(std::function<QVariant(const Source &, int row)> key);
    Group &addGroup(const QString &field); // keyed by the field's value
    const std::vector<std::unique_ptr<Group>> &groups() const { return groups_; }

    Accumulator &accumulator(const QString &name) { return accumulators_[name]; }
    void clearAccumulators();

    // The moment system texts show; set by layout() at its start (tests may pin it).
    QDateTime printedAt;
    bool pinPrintedAt = false;

private:
    friend class Layouter;
    const Source *source_ = nullptr;
    Band title_, pageHeader_, columnHeader_, detail_, summary_;
    std::vector<std::unique_ptr<Group>> groups_;
    std::map<QString, Accumulator> accumulators_;
};

// The database text form of a value, as a field bound to it prints: dates dd/mm/yy,
// numbers in their general form, texts as stored, null as "".
QString fieldText(const QVariant &v);

// Runs the report once. `progress` (optional) is called with (row, rowCount) as rows print.
Document layout(Report &report, const std::function<void(int, int)> &progress = {});

} // namespace tavrin::report
