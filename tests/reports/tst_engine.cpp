// The report engine on small fixtures: the layout data (bands, groups across page
// breaks, accumulators, empty sources), the sources, and the exports read back by real
// readers (pdftotext, openpyxl).
#include "data/NumberFormat.h"
#include "data/Regional.h"
#include "engine/Export.h"
#include "engine/Paint.h"
#include "engine/Report.h"

#include <QDate>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrin::report;

namespace {

// One text of a laid-out document with where it landed.
struct Placed {
    // Counts from 0, while the printed "Pagina" number counts from 1.
    int page;
    // Top edge of the text in millimetres from the top of the paper, so the margin is included.
    double y;
    QString text;
};

// Keeps the order of the pages and of the items within each page, so comparing two indexes tells
// which text was printed first, and index + 1 is the next text of the same band when it has one.
// Drawn lines are left out, which is why a rule between two texts doesn't shift these indexes.
std::vector<Placed> flatten(const Document &doc)
{
    std::vector<Placed> out;
    for (int p = 0; p < doc.pageCount(); ++p)
        for (const DocItem &it : doc.pages[size_t(p)].items)
            if (it.kind == DocItem::Kind::Text)
                out.push_back({p, it.rect.top(), it.text});
    return out;
}

// Matches the whole text, so "B" finds a product code and not "Grupo: B". A text that isn't there
// gives -1, which callers must rule out before they use the result as a position.
int indexOf(const std::vector<Placed> &v, const QString &text, int from = 0)
{
    for (int i = from; i < int(v.size()); ++i)
        if (v[size_t(i)].text == text)
            return i;
    return -1;
}

int countOf(const std::vector<Placed> &v, const QString &text)
{
    return int(std::count_if(v.begin(), v.end(), [&](const Placed &p) { return p.text == text; }));
}

// A report in the shape every stock report has: a page header with a title and the page
// number, column captions, a group by CLASSE with a count and a sum, a detail line and a
// grand total.
struct ClassReport {
    // The pointers below refer to items held by this report's bands, and the beforePrint lambdas
    // capture `this`. An instance therefore has to stay where it was constructed while its report
    // is laid out; a copy's callbacks would still write to the first one.
    Report r;
    // These items are rewritten by the callbacks just before their band prints. After a layout
    // they still hold the last text given, which lets tests read grandTotal->text without
    // searching the document.
    Item *footerTotal = nullptr;
    Item *detailValue = nullptr;
    Item *grandTotal = nullptr;
    Item *groupCaption = nullptr;
    Item *footerCaption = nullptr;
    // Detail lines since the last group header. The header callback sets it to 0, the detail
    // callback raises it and the footer callback prints it.
    int groupRows = 0;

    // Heights are in millimetres and decide where pages break: 20 + 6 for the two headers, 6 for a
    // group header or footer, 8 for the summary. Tests that work out break positions rely on these
    // values and on the default 5 mm detail line, so changing one moves their expected pages.
    explicit ClassReport(const Source *src, double detailHeight = 5)
    {
        r.title = QStringLiteral("Teste");
        r.setSource(src);
        Band &ph = r.pageHeader();
        ph.height = 20;
        ph.addLabel(QStringLiteral("Controle de Estoque - Teste"), {0, 0, 195.9, 7}, Align::Center,
                    Font{.pointSize = 12, .bold = true});
        ph.addSystemText(SystemField::PageNumber, {150, 10, 45.9, 4}, Align::Right, QStringLiteral("Pagina "));
        Band &ch = r.columnHeader();
        ch.height = 6;
        ch.addLabel(QStringLiteral("CODIGO"), {0, 1, 25, 4});
        ch.addLabel(QStringLiteral("NOME"), {27, 1, 100, 4});
        ch.addLabel(QStringLiteral("VALOR"), {160, 1, 35.9, 4}, Align::Right);
        ch.addLine(0, 5.5, 195.9);

        Group &g = r.addGroup(QStringLiteral("CLASSE"));
        g.header.height = 6;
        groupCaption = &g.header.addLabel(QString(), {0, 1, 100, 4}, Align::Left, Font{.bold = true});
        // The lambdas capture this reference by reference, which binds them to the accumulator
        // inside r and not to the local name. They stay usable after the constructor returns, as
        // long as r itself lives.
        Accumulator &classSum = r.accumulator(QStringLiteral("classe"));
        // Runs ahead of the group's first detail line, so the sum and the count start from zero
        // for each group even if the footer had not cleared them.
        g.header.beforePrint = [this, &classSum](BandContext &c) {
            groupCaption->text = QStringLiteral("Grupo: ") + c.text(QStringLiteral("CLASSE"));
            classSum.clear();
            groupRows = 0;
        };
        g.footer.height = 6;
        // This pointer is taken before a second label is added to the same band, so the band must
        // keep its items at fixed addresses as it grows. The caption comes first and the sum
        // second, and tests find the sum as the text right after the caption.
        footerCaption = &g.footer.addLabel(QString(), {0, 1, 100, 4});
        footerTotal = &g.footer.addLabel(QString(), {160, 1, 35.9, 4}, Align::Right);
        // By the time a footer prints, the source may already have another class as its next row.
        // The context still has to answer with the class that is ending, or the caption would name
        // the following group.
        g.footer.beforePrint = [this, &classSum](BandContext &c) {
            footerCaption->text =
                QStringLiteral("Total ") + c.text(QStringLiteral("CLASSE")) + u':' + QString::number(groupRows);
            // take() returns the sum and clears it in one step, so it may be called only once per
            // printed footer.
            footerTotal->text = tavrin::formatNumber(QStringLiteral("##,##0.00"), classSum.take());
        };

        Band &d = r.detail();
        d.height = detailHeight;
        d.addField(QStringLiteral("CODIGO"), {0, 0, 25, 4});
        d.addField(QStringLiteral("NOME"), {27, 0, 100, 4});
        detailValue = &d.addLabel(QString(), {160, 0, 35.9, 4}, Align::Right);
        Accumulator &grand = r.accumulator(QStringLiteral("geral"));
        // The only place where rows are counted and summed. It must run exactly once per row: a
        // second run for a row moved to the next page would show up as a wrong sum and a wrong
        // count.
        d.beforePrint = [this, &classSum, &grand](BandContext &c) {
            // A null or unreadable VALOR reads as 0 here, so such a row prints "0,00" and leaves
            // the sums as they were.
            const double v = c.number(QStringLiteral("VALOR"));
            detailValue->text = tavrin::formatNumber(QStringLiteral("##,##0.00"), v);
            classSum.add(v);
            grand.add(v);
            ++groupRows;
        };

        Band &s = r.summary();
        s.height = 8;
        s.addLine(0, 0.5, 195.9);
        s.addLabel(QStringLiteral("Total Geral"), {0, 2, 60, 4}, Align::Left, Font{.bold = true});
        grandTotal = &s.addLabel(QString(), {160, 2, 35.9, 4}, Align::Right, Font{.bold = true});
        // Takes the grand total, which leaves the accumulator at 0 for the next layout. With an
        // empty source no detail callback has run and this prints "0,00".
        s.beforePrint = [this, &grand](BandContext &) {
            grandTotal->text = tavrin::formatNumber(QStringLiteral("##,##0.00"), grand.take());
        };
    }
};

// Builds consecutive groups from (class, row count) pairs. Codes run on from one group to the next
// and don't restart: counts of 5 and 60 give the second group 000006 to 000065. Every VALOR is
// 1.5, so a group of n rows must sum to 1.5 * n.
QueryResult classRows(const QList<std::pair<QString, int>> &groups)
{
    QueryResult q(QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("CLASSE"),
                              QStringLiteral("VALOR")},
                  {});
    int code = 1;
    for (const auto &[cls, count] : groups)
        for (int i = 0; i < count; ++i, ++code)
            q.addRow(
                {QStringLiteral("%1").arg(code, 6, 10, QChar(u'0')), QStringLiteral("PRODUTO %1").arg(code), cls, 1.5});
    return q;
}

// Runs a program to its end and returns its standard output. The exit code is not looked at, so
// callers check that `err` came back empty. When the program can't be started or takes over 60
// seconds, the result is "<timeout>" and `err` is left untouched.
QString run(const QString &program, const QStringList &args, QString *err = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return QStringLiteral("<timeout>");
    if (err)
        *err = QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Qt Test calls each private slot in turn and feeds a slot from its `_data` partner where there is
// one. Each test builds its own sources and reports; what they share is the regional setting made
// in initTestCase.
class TestEngine : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before all the other slots. The expected decimal commas and day/month/year
    // dates below depend on it.
    void initTestCase() { tavrin::Regional::setCurrent(tavrin::Regional::brazilian()); }

    void pageSetup()
    {
        QCOMPARE(PageSetup::letter().sizeMm(), QSizeF(215.9, 279.4));
        QCOMPARE(PageSetup::a4().sizeMm(), QSizeF(210.0, 297.0));
        Report r;
        // A value other than the default, so that finding 20 in the document proves the report's
        // page setup was carried over by layout().
        r.page.marginBottom = 20;
        QueryResult empty;
        r.setSource(&empty);
        r.detail().height = 5;
        const Document d = layout(r);
        QCOMPARE(d.pageSizeMm(), QSizeF(215.9, 279.4));
        QCOMPARE(d.setup.marginBottom, 20.0);
    }

    // Checks the plain text form of single values first, then the same rules through a laid-out
    // detail line, where an optional format changes the outcome.
    void fieldTexts()
    {
        QCOMPARE(fieldText(QDate(2009, 12, 31)), QStringLiteral("31/12/09"));
        QCOMPARE(fieldText(1234.5), QStringLiteral("1234,5"));
        QCOMPARE(fieldText(12), QStringLiteral("12"));
        // Trailing blanks are part of the text and must not be trimmed.
        QCOMPARE(fieldText(QStringLiteral("COMPRA  ")), QStringLiteral("COMPRA  "));
        QCOMPARE(fieldText(QVariant()), QString());
        // A date-time at midnight prints as a date alone, without "00:00:00".
        QCOMPARE(fieldText(QDateTime(QDate(2024, 1, 2), QTime(0, 0))), QStringLiteral("02/01/24"));

        QueryResult q({QStringLiteral("DATA"), QStringLiteral("QT"), QStringLiteral("REF")},
                      {{QDate(2024, 2, 29), 10.0, QVariant()}});
        Report r;
        r.setSource(&q);
        r.detail().height = 5;
        r.detail().addField(QStringLiteral("data"), {0, 0, 20, 4}); // field names are case-insensitive
        r.detail().addField(QStringLiteral("QT"), {30, 0, 20, 4});
        r.detail().addField(QStringLiteral("QT"), {60, 0, 20, 4}).format = QStringLiteral("##,##0.0");
        // Empty texts print nothing and take no place in the document.
        r.detail().addField(QStringLiteral("REF"), {90, 0, 20, 4});
        r.detail().addLabel(QString(), {120, 0, 20, 4});
        // The same null value as above, but with a numeric format it is printed as zero. Its text
        // is then "0,0" and not empty, so it does get a place in the document.
        r.detail().addField(QStringLiteral("REF"), {150, 0, 20, 4}).format = QStringLiteral("0.0");
        const Document d = layout(r);
        // Six items were added and four remain: the REF field without a format and the empty label
        // are dropped.
        QCOMPARE(d.texts(0), (QStringList{QStringLiteral("29/02/24"), QStringLiteral("10"), QStringLiteral("10,0"),
                                          QStringLiteral("0,0")}));
        QCOMPARE(d.pages[0].items.size(), size_t(4));
    }

    void workingTable()
    {
        // The third member of a text field is its maximum length; longer texts are cut when
        // stored. The order of this list gives the field numbers that storedValue() takes, so
        // "Fornec" is 2.
        WorkingTable t({{QStringLiteral("Data"), WorkingTable::Type::Date},
                        {QStringLiteral("Historico"), WorkingTable::Type::Text, 5},
                        {QStringLiteral("Fornec"), WorkingTable::Type::Integer},
                        {QStringLiteral("entrada"), WorkingTable::Type::Real}});
        t.append({QDate(2024, 3, 2), QStringLiteral("SEGUNDA"), 7, 1.0});
        t.append({QDate(2024, 3, 1), QStringLiteral("PRIMEIRA"), QVariant(), QStringLiteral("x")});
        // The text "3" goes into an integer field and is converted to the number 3, whereas the
        // "x" given to a real field in the row before becomes null.
        t.append({QDate(2024, 3, 2), QStringLiteral("TERCEIRA"), QStringLiteral("3"), 2.5});
        QCOMPARE(t.rowCount(), 3);
        QCOMPARE(t.value(0, QStringLiteral("Historico")).toString(), QStringLiteral("SEGUN")); // cut to 5
        // From here value() counts rows in index order: 1 March comes first, then the two rows of
        // 2 March as they were appended.
        t.setIndex({QStringLiteral("Data")});
        QCOMPARE(t.value(0, QStringLiteral("Historico")).toString(), QStringLiteral("PRIME"));
        QCOMPARE(t.value(1, QStringLiteral("Historico")).toString(), QStringLiteral("SEGUN")); // equal keys keep order
        QCOMPARE(t.value(2, QStringLiteral("Historico")).toString(), QStringLiteral("TERCE"));
        QVERIFY(t.value(0, QStringLiteral("Fornec")).isNull());
        QVERIFY(t.value(0, QStringLiteral("entrada")).isNull()); // unreadable number
        QCOMPARE(t.value(2, QStringLiteral("Fornec")).toInt(), 3);
        // The filter is given row numbers in storing order, so it reads through storedValue() and
        // not through value(). Fornec holds 7, null and 3; null converts to 0 and fails the test,
        // which leaves two rows.
        t.setFilter([](const WorkingTable &w, int row) { return w.storedValue(row, 2).toInt() > 0; });
        QCOMPARE(t.rowCount(), 2);
        t.setIndex({QStringLiteral("Fornec")});
        QCOMPARE(t.value(0, QStringLiteral("Fornec")).toInt(), 3);
        t.clear();
        QCOMPARE(t.rowCount(), 0);
        // Fornec is 1 here, so the row passes the filter set above and is counted whether or not
        // clear() drops that filter.
        t.append({QDate(2024, 1, 1), QStringLiteral("A"), 1, 1.0});
        QCOMPARE(t.rowCount(), 1);
    }

    // Rows given value by value (texts moved in) are stored as the same rows given as a list,
    // over enough rows to fill several of the table's blocks; a row far down can be changed.
    void workingTableRowsGivenValueByValue()
    {
        // "obs" is given by neither way of adding, to see that missing trailing values become
        // null.
        const std::vector<WorkingTable::Field> fields = {{QStringLiteral("Data"), WorkingTable::Type::Date},
                                                         {QStringLiteral("Historico"), WorkingTable::Type::Text, 5},
                                                         {QStringLiteral("Fornec"), WorkingTable::Type::Integer},
                                                         {QStringLiteral("entrada"), WorkingTable::Type::Real},
                                                         {QStringLiteral("obs"), WorkingTable::Type::Text}};
        WorkingTable listed(fields), added(fields);
        for (int i = 0; i < 700; ++i) {
            // Both lengths matter: "COMPRA 3" has to be cut to 5 characters, while "ab" is stored
            // whole.
            const QString text = i % 3 == 0 ? QStringLiteral("COMPRA %1").arg(i) : QStringLiteral("ab");
            // Every fifth row gives a text that is no number to a real field, so conversion to
            // null is compared as well.
            const QVariant unreadable = i % 5 == 0 ? QVariant(QStringLiteral("x")) : QVariant(i * 0.5);
            listed.append({QDate(2024, 1, 1).addDays(i % 40), text, double(i % 9), unreadable});
            // A separate string, because it is given away below and `text` has to stay intact for
            // the comparison in the list form.
            QString moved = text;
            added.add(QVariant(QDate(2024, 1, 1).addDays(i % 40)), std::move(moved), double(i % 9), unreadable);
            QVERIFY(moved.isNull()); // taken, not copied
        }
        QCOMPARE(added.storedCount(), 700);
        for (int row = 0; row < 700; ++row)
            for (int f = 0; f < 5; ++f) {
                // Types and nullness are compared besides the values, because QVariant can call an
                // int and a double equal when their numbers match.
                const QVariant a = added.storedValue(row, f), l = listed.storedValue(row, f);
                QVERIFY2(a == l && a.metaType() == l.metaType() && a.isNull() == l.isNull(),
                         qPrintable(QStringLiteral("row %1, field %2").arg(row).arg(f)));
            }
        // 699 divides by 3, so this row was given "COMPRA 699".
        QCOMPARE(added.storedValue(699, 1).toString(), QStringLiteral("COMPR")); // cut to 5
        QVERIFY(added.storedValue(650, 4).isNull());                             // not given
        added.setValue(650, QStringLiteral("obs"), QStringLiteral("conferido"));
        QCOMPARE(added.storedValue(650, 4).toString(), QStringLiteral("conferido"));
        // The neighbours are checked so that a write landing in the wrong row would be noticed.
        QVERIFY(added.storedValue(649, 4).isNull() && added.storedValue(651, 4).isNull());
        // Historico has only two stored values, "COMPR" and "ab", and Data repeats every 40 rows,
        // so many rows tie on both keys. The real field is i * 0.5 and so differs in each row that
        // isn't null, which makes equal columns mean the same row order.
        added.setIndex({QStringLiteral("Historico"), QStringLiteral("Data")});
        listed.setIndex({QStringLiteral("Historico"), QStringLiteral("Data")});
        for (int row = 0; row < 700; ++row)
            QCOMPARE(added.value(row, 3), listed.value(row, 3));
    }

    // Text keys: a first key of few values (runs dealt per value) and one of many (a plain
    // sort) give the same order as a stable sort on (first key, nulls first; second key).
    void textIndexOrder_data()
    {
        // The number of different classes that are not null. One more class is added as null, so 5
        // gives 6 classes over 900 rows, and 300 gives 301.
        QTest::addColumn<int>("values");
        QTest::newRow("few first-key values, with nulls") << 5;
        QTest::newRow("many first-key values") << 300;
    }
    void textIndexOrder()
    {
        QFETCH(int, values);
        WorkingTable t({{QStringLiteral("CLASSE"), WorkingTable::Type::Text},
                        {QStringLiteral("NOME"), WorkingTable::Type::Text},
                        {QStringLiteral("SEQ"), WorkingTable::Type::Integer}});
        // A plain copy of what goes into the table, sorted with the standard library to give the
        // expected order.
        struct Row {
            QVariant classe;
            QString nome;
            int seq;
        };
        std::vector<Row> rows;
        // With 5 values, class and name return together every 6 * 17 = 102 rows, which gives true
        // ties on both keys. With 300 values that pair does not come back within 900 rows, so that
        // case tests the key order alone.
        for (int i = 0; i < 900; ++i) {
            // 7919 has no factor in common with 6 or 301, so the classes come round in turn,
            // mixed, and each of them is used.
            const int c = (i * 7919) % (values + 1);
            // Multiplying by 37 mixes the order of the keys: class 28 gives 1036 % 1000 = 36 and
            // sorts before class 1 with 37. The width of 3 pads with blanks on the left, so
            // comparing texts gives the same order as comparing the numbers.
            const QVariant classe = c == values ? QVariant() : QVariant(QStringLiteral("%1").arg(c * 37 % 1000, 3));
            // Names repeat within a class, out of order: ties keep the order of appending.
            rows.push_back({classe, QStringLiteral("N%1").arg((i * 31) % 17), i});
            t.append({classe, rows.back().nome, i});
        }
        // Nulls are settled first, because toString() on a null gives an empty text and would hide
        // the difference between the two.
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
            if (a.classe.isNull() != b.classe.isNull())
                return a.classe.isNull();
            if (const int c = QString::compare(a.classe.toString(), b.classe.toString()); c != 0)
                return c < 0;
            return QString::compare(a.nome, b.nome) < 0;
        });
        t.setIndex({QStringLiteral("CLASSE"), QStringLiteral("NOME")});
        QCOMPARE(t.rowCount(), int(rows.size()));
        // SEQ is different in every row, so this pins the exact position of each row and not just
        // the order of the keys.
        for (int r = 0; r < t.rowCount(); ++r)
            QCOMPARE(t.value(r, QStringLiteral("SEQ")).toInt(), rows[size_t(r)].seq);
        // The first key alone: each value's rows in the order they were appended.
        t.setIndex({QStringLiteral("CLASSE")});
        // The expected rows are still ordered by name within each class. They are first put back
        // in the order of appending, or the stable sort by class alone would keep the names
        // sorted.
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.seq < b.seq; });
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
            if (a.classe.isNull() != b.classe.isNull())
                return a.classe.isNull();
            return QString::compare(a.classe.toString(), b.classe.toString()) < 0;
        });
        for (int r = 0; r < t.rowCount(); ++r)
            QCOMPARE(t.value(r, QStringLiteral("SEQ")).toInt(), rows[size_t(r)].seq);
    }

    void groupsAcrossPageBreak()
    {
        // Letter: 279.4 - 10 - 10 = 259.4 mm of band space; headers take 26 mm.
        const QueryResult q =
            classRows({{QStringLiteral("000001"), 5}, {QStringLiteral("000002"), 60}, {QStringLiteral("000003"), 2}});
        // The headers and group 1 end at 73 mm and the header of group 2 at 79. Up to 269.4 mm
        // there is room for at most 38 lines of 5 mm, so the 60 rows of group 2 must run over to
        // page 2.
        ClassReport cr(&q);
        const Document doc = layout(cr.r);
        QVERIFY(doc.pageCount() >= 2);
        const auto items = flatten(doc);

        // Page header and column header on every page.
        for (int p = 0; p < doc.pageCount(); ++p) {
            QCOMPARE(doc.find(p, QStringLiteral("Controle de Estoque - Teste")).size(), size_t(1));
            QCOMPARE(doc.find(p, QStringLiteral("CODIGO")).size(), size_t(1));
            QCOMPARE(doc.find(p, QStringLiteral("Pagina %1").arg(p + 1)).size(), size_t(1));
        }
        // Each group: one header before its first row, one footer after its last.
        QCOMPARE(countOf(items, QStringLiteral("Grupo: 000002")), 1);
        const int h2 = indexOf(items, QStringLiteral("Grupo: 000002"));
        // Group 1 uses codes 1 to 5, so group 2 begins at 6 and ends at 5 + 60 = 65.
        const int first2 = indexOf(items, QStringLiteral("000006"));
        const int last2 = indexOf(items, QStringLiteral("000065"));
        const int f2 = indexOf(items, QStringLiteral("Total 000002:60"));
        const int f1 = indexOf(items, QStringLiteral("Total 000001:5"));
        const int h3 = indexOf(items, QStringLiteral("Grupo: 000003"));
        QVERIFY(f1 >= 0 && f1 < h2);
        QVERIFY(h2 < first2);
        QVERIFY(last2 < f2 && f2 < h3);
        // The group spans two pages; its footer is on the page of its last row, its header
        // on the page of its first.
        QVERIFY(items[size_t(first2)].page < items[size_t(last2)].page);
        QCOMPARE(items[size_t(f2)].page, items[size_t(last2)].page);
        QCOMPARE(items[size_t(h2)].page, items[size_t(first2)].page);
        // The footers carry their own group's sums only.
        QCOMPARE(items[size_t(f2) + 1].text, QStringLiteral("90,00"));
        // The sum follows its caption in the footer: 5 * 1.5 = 7,50 here and 60 * 1.5 = 90,00
        // above. A sum not cleared between the groups would give 97,50 for the second.
        QCOMPARE(items[size_t(f1) + 1].text, QStringLiteral("7,50"));
        // The summary prints once, after the last detail line, with the grand total.
        const int sum = indexOf(items, QStringLiteral("Total Geral"));
        QVERIFY(sum > indexOf(items, QStringLiteral("Total 000003:2")));
        // All 5 + 60 + 2 = 67 rows at 1.5 each.
        QCOMPARE(items[size_t(sum) + 1].text, QStringLiteral("100,50"));
        QCOMPARE(countOf(items, QStringLiteral("Total Geral")), 1);
        // The first row after a page break stands right under the column header.
        const int p2first = [&] {
            // Only product codes start with "0000"; class codes are printed behind "Grupo: " or
            // "Total ".
            for (size_t i = 0; i < items.size(); ++i)
                if (items[i].page == 1 && items[i].text.startsWith(QStringLiteral("0000")))
                    return int(i);
            return -1;
        }();
        QVERIFY(p2first >= 0);
        // Top margin, page header and column header: 36 mm. The CODIGO field sits at offset 0 in
        // its band, so its top is the top of the detail line.
        QCOMPARE(items[size_t(p2first)].y, 10.0 + 20 + 6);
        // Nothing runs past the bottom margin.
        for (const DocPage &p : doc.pages)
            for (const DocItem &it : p.items)
                QVERIFY2(it.rect.bottom() <= 279.4 - 10 + 1e-6, qPrintable(it.text));
    }

    void groupHeaderKeepsWithItsFirstRow()
    {
        // Bands run from 10 to 269.4 mm: headers to 36, group header A to 42, 43 rows to 257,
        // footer A to 263; header B would end at 269 but leave no room for its first row.
        const QueryResult q = classRows({{QStringLiteral("A"), 43}, {QStringLiteral("B"), 3}});
        ClassReport cr(&q);
        const Document doc = layout(cr.r);
        const auto items = flatten(doc);
        const int h = indexOf(items, QStringLiteral("Grupo: B"));
        // The 43 rows of group A use codes 1 to 43, so this is the first row of group B.
        const int first = indexOf(items, QStringLiteral("000044"));
        QCOMPARE(items[size_t(indexOf(items, QStringLiteral("Total A:43")))].page, 0);
        QCOMPARE(items[size_t(h)].page, 1); // moved with its first row
        QCOMPARE(items[size_t(first)].page, 1);
    }

    void summaryOnNewPageWhenItDoesNotFit()
    {
        // Around the point where the last rows, the footer and the summary stop fitting.
        for (int n : {40, 44, 45, 46, 47}) {
            // The last of n lines ends at 42 + 5n mm if all are on page 1. For 40 that is 242, and
            // the footer (248) and summary (256) still fit under 269.4. For 44 the footer ends at
            // 268 and the summary no longer fits; for 45 the footer would end at 273; for 46 the
            // last line itself would end at 272.
            const QueryResult q = classRows({{QStringLiteral("A"), n}});
            ClassReport cr(&q);
            const Document doc = layout(cr.r);
            const auto items = flatten(doc);
            const int s = indexOf(items, QStringLiteral("Total Geral"));
            QVERIFY(s > indexOf(items, QStringLiteral("Total A:%1").arg(n)));
            // Moving a band to the next page must not count its rows again, so the total stays 1.5
            // * n for each n.
            QCOMPARE(items[size_t(s) + 1].text, tavrin::formatNumber(QStringLiteral("##,##0.00"), 1.5 * n));
            for (const DocPage &p : doc.pages)
                for (const DocItem &it : p.items)
                    QVERIFY(it.rect.bottom() <= 269.4 + 1e-6);
        }
    }

    void secondLayoutGivesSameFigures()
    {
        const QueryResult q = classRows({{QStringLiteral("1"), 3}, {QStringLiteral("2"), 4}});
        ClassReport cr(&q);
        // A report whose footers did not clear their sums would still start from zero.
        cr.r.accumulator(QStringLiteral("geral")).add(999.0);
        // With pinPrintedAt set, layout keeps this time and doesn't take the current one, so the
        // two documents can't differ by the clock.
        cr.r.printedAt = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
        cr.r.pinPrintedAt = true;
        // Nothing in ClassReport clears "geral" before the first row, so the 999 put in above
        // disappears only if layout() resets the accumulators when it starts.
        const Document a = layout(cr.r);
        const Document b = layout(cr.r);
        QCOMPARE(a.pageCount(), b.pageCount());
        for (int p = 0; p < a.pageCount(); ++p)
            QCOMPARE(a.texts(p), b.texts(p));
        // 7 rows at 1.5. The item holds the text of the second layout.
        QCOMPARE(cr.grandTotal->text, QStringLiteral("10,50"));
        QCOMPARE(cr.r.accumulator(QStringLiteral("geral")).value(), 0.0); // cleared where printed
    }

    // A source refilled in place with its fields in another order (a new query into the
    // same result object) still groups by the named field.
    void groupKeyFollowsARefilledSource()
    {
        QueryResult q = classRows({{QStringLiteral("1"), 2}, {QStringLiteral("2"), 1}});
        ClassReport cr(&q);
        // Laying out once before the refill matters: a field position remembered from this run
        // would be out of date in the next one.
        QVERIFY(indexOf(flatten(layout(cr.r)), QStringLiteral("Total 2:1")) >= 0);
        // The report keeps pointing at `q`, so assigning to it is enough and setSource() isn't
        // called again. CLASSE moves from position 2 to 0, and NOME now stands at 2. Grouping by
        // the old position would make three groups, A, B and C.
        q = QueryResult(
            {QStringLiteral("CLASSE"), QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("VALOR")},
            {{QStringLiteral("7"), QStringLiteral("000001"), QStringLiteral("A"), 1.0},
             {QStringLiteral("7"), QStringLiteral("000002"), QStringLiteral("B"), 2.0},
             {QStringLiteral("8"), QStringLiteral("000003"), QStringLiteral("C"), 4.0}});
        const auto items = flatten(layout(cr.r));
        QCOMPARE(countOf(items, QStringLiteral("Grupo: 7")), 1);
        QCOMPARE(countOf(items, QStringLiteral("Grupo: 8")), 1);
        // Rows 1 and 2 share class 7: 1.0 + 2.0.
        QCOMPARE(items[size_t(indexOf(items, QStringLiteral("Total 7:2"))) + 1].text, QStringLiteral("3,00"));
    }

    void emptySourcePrintsHeadersAndZeroTotals()
    {
        QueryResult q(QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("CLASSE"),
                                  QStringLiteral("VALOR")},
                      {});
        ClassReport cr(&q);
        const Document doc = layout(cr.r);
        QCOMPARE(doc.pageCount(), 1);
        // The page header, the column captions and the summary print without any row; group and
        // detail bands don't.
        const QStringList t = doc.texts(0);
        QVERIFY(t.contains(QStringLiteral("Controle de Estoque - Teste")));
        QVERIFY(t.contains(QStringLiteral("CODIGO")));
        QVERIFY(t.contains(QStringLiteral("Total Geral")));
        QVERIFY(t.contains(QStringLiteral("0,00")));
        QVERIFY(!t.join(u' ').contains(QStringLiteral("Grupo")));

        // No source at all behaves the same.
        Report r;
        r.pageHeader().height = 10;
        r.pageHeader().addLabel(QStringLiteral("Cabeçalho"), {0, 0, 50, 5});
        r.summary().height = 5;
        Item &total = r.summary().addLabel(QString(), {0, 0, 50, 5});
        r.summary().beforePrint = [&](BandContext &c) {
            // -1 tells a callback that there is no current row. A failing QCOMPARE returns from
            // this lambda alone, but the test is still recorded as failed.
            QCOMPARE(c.row, -1);
            // Asking for a number when there is no source gives 0, so a summary callback needs no
            // special case.
            total.text = tavrin::formatNumber(QStringLiteral("##,##0.0"), c.number(QStringLiteral("X")));
        };
        const Document d2 = layout(r);
        QCOMPARE(d2.texts(0), (QStringList{QStringLiteral("Cabeçalho"), QStringLiteral("0,0")}));
    }

    void emptyNumericFieldSumsAsZero()
    {
        QueryResult q(QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("CLASSE"),
                                  QStringLiteral("VALOR")},
                      {{QStringLiteral("A"), QStringLiteral("UM"), QStringLiteral("1"), 2.25},
                       {QStringLiteral("B"), QStringLiteral("DOIS"), QStringLiteral("1"), QVariant()},
                       {QStringLiteral("C"), QStringLiteral("TRES"), QStringLiteral("1"), QStringLiteral("abc")},
                       {QStringLiteral("D"), QStringLiteral("QUATRO"), QStringLiteral("1"), 1.0}});
        ClassReport cr(&q);
        const Document doc = layout(cr.r);
        const auto items = flatten(doc);
        const int b = indexOf(items, QStringLiteral("B"));
        // The texts of a line follow in the order CODIGO, NOME, VALOR, so + 2 is the value.
        QCOMPARE(items[size_t(b) + 2].text, QStringLiteral("0,00")); // printed as 0
        const int c = indexOf(items, QStringLiteral("C"));
        QCOMPARE(items[size_t(c) + 2].text, QStringLiteral("0,00"));
        // 2.25 + 0 + 0 + 1.0.
        QCOMPARE(cr.grandTotal->text, QStringLiteral("3,25"));
    }

    void titleBandAndSystemTexts()
    {
        QueryResult q({QStringLiteral("DATA"), QStringLiteral("USUARIO"), QStringLiteral("HISTORICO")}, {});
        // 120 lines of 4.5 mm need 540 mm, more than one A4 page of 297 mm.
        for (int i = 0; i < 120; ++i)
            q.addRow({QStringLiteral("01/02/24 10:00:%1").arg(i % 60, 2, 10, QChar(u'0')), QStringLiteral("ADM"),
                      QStringLiteral("Entrou no sistema nessa data e hora ")});
        Report r;
        r.page = PageSetup::a4();
        r.setSource(&q);
        r.printedAt = QDateTime(QDate(2024, 2, 1), QTime(13, 14, 15));
        r.pinPrintedAt = true;
        r.titleBand().height = 20;
        r.titleBand().addLabel(QStringLiteral("Relatório de Controle de Acesso do Sistema"), {0, 0, 190, 6},
                               Align::Center, Font{.pointSize = 12, .bold = true});
        r.titleBand().addSystemText(SystemField::DateTime, {0, 8, 80, 4});
        r.titleBand().addSystemText(SystemField::Date, {100, 8, 80, 4}, Align::Left, QStringLiteral("Hoje "));
        r.detail().height = 4.5;
        r.detail().addField(QStringLiteral("DATA"), {0, 0, 35, 4});
        r.detail().addField(QStringLiteral("USUARIO"), {37, 0, 30, 4});
        r.detail().addField(QStringLiteral("HISTORICO"), {69, 0, 120, 4});
        const Document d = layout(r);
        QVERIFY(d.pageCount() >= 2);
        QCOMPARE(d.find(0, QStringLiteral("Relatório de Controle de Acesso do Sistema")).size(), size_t(1));
        // Unlike a page header, the title band prints on the first page only.
        QCOMPARE(d.find(1, QStringLiteral("Relatório de Controle de Acesso do Sistema")).size(), size_t(0));
        QCOMPARE(d.find(0, QStringLiteral("01/02/24 13:14:15")).size(), size_t(1));
        QCOMPARE(d.find(0, QStringLiteral("Hoje 01/02/24")).size(), size_t(1));
        // Page 2 begins at the top margin.
        QCOMPARE(d.pages[1].items.front().rect.top(), 10.0);
        // "ADM" stands once in each row, so counting it over all pages shows that no row was lost
        // or printed twice at a break.
        int rows = 0;
        for (int p = 0; p < d.pageCount(); ++p)
            rows += int(d.find(p, QStringLiteral("ADM")).size());
        QCOMPARE(rows, 120);
    }

    void bandVisibilityAndPrintFlag()
    {
        QueryResult q({QStringLiteral("N")}, {{1}, {2}, {3}, {4}});
        Report r;
        r.setSource(&q);
        r.detail().height = 5;
        r.detail().addField(QStringLiteral("N"), {0, 0, 10, 4});
        Item &odd = r.detail().addLabel(QStringLiteral("impar"), {20, 0, 20, 4});
        r.detail().beforePrint = [&](BandContext &c) {
            // Clearing `print` drops the whole band for this row. Row 3 is odd, yet its "impar"
            // must not appear either.
            c.print = c.value(QStringLiteral("N")).toInt() != 3;
            // One item serves all rows, so its visibility has to be set for each of them; setting
            // it only to false would hide it for good.
            odd.visible = c.value(QStringLiteral("N")).toInt() % 2 == 1;
        };
        const Document d = layout(r);
        QCOMPARE(d.texts(0),
                 (QStringList{QStringLiteral("1"), QStringLiteral("impar"), QStringLiteral("2"), QStringLiteral("4")}));
        // Rows left out take no room.
        QCOMPARE(d.find(0, QStringLiteral("4")).front()->rect.top(), 10.0 + 10);
    }

    void largeDetailLaysOut()
    {
        // 50 000 rows in one pass (about 0.15 s in a RelWithDebInfo build; tests time nothing).
        QList<QVariantList> rows;
        // The class changes every 1000 rows, which gives 50 groups without any sorting.
        rows.reserve(50000);
        for (int i = 0; i < 50000; ++i)
            rows << QVariantList{QStringLiteral("%1").arg(i, 6, 10, QChar(u'0')), QStringLiteral("PRODUTO"),
                                 QStringLiteral("%1").arg(i / 1000), double(i % 7)};
        QueryResult q(QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("CLASSE"),
                                  QStringLiteral("VALOR")},
                      std::move(rows));
        ClassReport cr(&q, 4.5);
        const Document doc = layout(cr.r);
        // Below the headers 233.4 mm remain, room for at most 51 lines of 4.5 mm, so the rows
        // alone need 981 pages.
        QVERIFY(doc.pageCount() > 900);
        // i % 7 adds up to 21 for every 7 rows. 50000 rows hold 7142 full rounds (149982) and six
        // rows more with 0 to 5 (15), which makes 149997.
        QCOMPARE(cr.grandTotal->text, tavrin::formatNumber(QStringLiteral("##,##0.00"), 149997.0));
    }

    // ---- exports, read back by real readers -------------------------------------------

    void pdfReadBack()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        QTemporaryDir dir;
        const QueryResult q = classRows({{QStringLiteral("000001"), 3}, {QStringLiteral("000002"), 50}});
        ClassReport cr(&q);
        const Document doc = layout(cr.r);
        // Group 2 starts its rows at 69 mm and would need 250 mm more, so the document takes a
        // second page.
        QCOMPARE(doc.pageCount(), 2);

        const QString plain = dir.filePath(QStringLiteral("r.pdf"));
        QString error;
        QVERIFY2(writePdf(doc, plain, {}, &error), qPrintable(error));
        QFile f(plain);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(!bytes.contains("/FlateDecode")); // saved uncompressed
        QVERIFY(bytes.contains("/MediaBox [0 0 612 792]") || bytes.contains("612"));

        QString err;
        // "-layout" keeps the columns of a printed line on one text line, which the patterns below
        // need, and "-" sends the text to standard output.
        const QString text =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), plain, QStringLiteral("-")}, &err);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // pdftotext ends every page with a form feed, the last one too, so two pages give two. The
        // program's own text export only puts them between pages.
        QCOMPARE(text.count(u'\f'), 2);
        const QStringList pages = text.split(u'\f');
        QVERIFY(pages[0].contains(QStringLiteral("Controle de Estoque - Teste")));
        QVERIFY(pages[1].contains(QStringLiteral("Controle de Estoque - Teste")));
        QVERIFY(pages[1].contains(QStringLiteral("Pagina 2")));
        // The width of the gaps depends on how pdftotext maps positions to blanks, so any run of
        // white space is accepted between columns.
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("000001\\s+PRODUTO 1\\s+1,50"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("Total 000002:50\\s+75,00"))));
        QVERIFY(pages[1].contains(QRegularExpression(QStringLiteral("Total Geral\\s+79,50"))));

        // The compressed form is a valid PDF too.
        const QString packed = dir.filePath(QStringLiteral("c.pdf"));
        QVERIFY(writePdf(doc, packed, PdfOptions{.compress = true}));
        QFile c(packed);
        QVERIFY(c.open(QIODevice::ReadOnly));
        QVERIFY(c.readAll().contains("/FlateDecode"));
        const QString text2 =
            run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), packed, QStringLiteral("-")}, &err);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        // Compression may change the bytes but not the text or its placing.
        QCOMPARE(text2, text);

        // The variable holds the path to save the first page to, drawn at 110 dots per inch.
        if (qEnvironmentVariableIsSet("TAVRIN_REPORT_PNG")) // to look at a page
            renderPage(doc, 0, 110).save(qEnvironmentVariable("TAVRIN_REPORT_PNG"));
    }

    void xlsxReadBack()
    {
        // Debian's python3-openpyxl lives with /usr/bin/python3, which a python3 earlier
        // on PATH (pyenv, a venv) may not see.
        QString python;
        // A candidate counts only if it can import the module. A missing program makes
        // waitForFinished() return false, and the next one is tried.
        for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
            QProcess probe;
            probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
            if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0) {
                python = candidate;
                break;
            }
        }
        if (python.isEmpty())
            QSKIP("python3-openpyxl is not installed");
        QTemporaryDir dir;
        const QueryResult q = classRows({{QStringLiteral("000001"), 2}, {QStringLiteral("000002"), 1}});
        ClassReport cr(&q);
        const Document doc = layout(cr.r);
        const QString path = dir.filePath(QStringLiteral("r.xlsx"));
        QString error;
        QVERIFY2(writeXlsx(doc, path, &error), qPrintable(error));

        // Prints each sheet row with its cells joined by "|" and empty cells as nothing, so
        // positions after a split are column numbers. Floats go through repr and show a point,
        // which tells a real number (1.5) from a formatted text (1,50).
        const QString script = QStringLiteral(
            "import sys, openpyxl\n"
            "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
            "for row in ws.iter_rows(values_only=True):\n"
            "    print('|'.join('' if v is None else (repr(v) if isinstance(v, float) else str(v)) for v in row))\n");
        QString err;
        // With "-c", the path after the script is sys.argv[1].
        const QString out = run(python, {QStringLiteral("-c"), script, path}, &err);
        QVERIFY2(err.isEmpty(), qPrintable(err));
        const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
        // One row per printed line: title, page number, captions, then the bands.
        QVERIFY(lines.size() >= 10);
        QVERIFY(lines[0].contains(QStringLiteral("Controle de Estoque - Teste")));
        QVERIFY(std::any_of(lines.begin(), lines.end(),
                            [](const QString &l) { return l.split(u'|').contains(QStringLiteral("Pagina 1")); }));
        // Gives the cells of the first line starting with `start`, or an empty list when there is
        // none. "000001" finds the product line, because the group and total lines start with
        // their captions.
        const auto row = [&](const QString &start) {
            for (const QString &l : lines)
                if (l.startsWith(start))
                    return l.split(u'|');
            return QStringList();
        };
        const QStringList caption = row(QStringLiteral("CODIGO"));
        const QStringList first = row(QStringLiteral("000001"));
        QVERIFY(!caption.isEmpty() && !first.isEmpty());
        // Cells by column position: value under its caption, as a number.
        QCOMPARE(first.size(), caption.size());
        QCOMPARE(first[1], QStringLiteral("PRODUTO 1"));
        QCOMPARE(caption.indexOf(QStringLiteral("VALOR")), first.indexOf(QStringLiteral("1.5")));
        const QStringList total = row(QStringLiteral("Total Geral"));
        // Three rows at 1.5, again as a number.
        QVERIFY(total.contains(QStringLiteral("4.5")));
        QVERIFY(row(QStringLiteral("Grupo: 000002")).size() > 0);
    }

    void textAndRtf()
    {
        const QueryResult q = classRows({{QStringLiteral("000001"), 3}, {QStringLiteral("000002"), 50}});
        ClassReport cr(&q);
        const Document doc = layout(cr.r);
        const QString text = documentText(doc);
        // A form feed stands between pages, so there is one fewer than there are pages.
        QCOMPARE(text.count(u'\f'), doc.pageCount() - 1);
        const QStringList page1 = pageLines(doc, 0);
        QCOMPARE(page1.first().trimmed(), QStringLiteral("Controle de Estoque - Teste"));
        // Left edges and right edges line up on the grid.
        const QString caption = *std::find_if(page1.begin(), page1.end(),
                                              [](const QString &l) { return l.startsWith(QStringLiteral("CODIGO")); });
        const QString row = *std::find_if(page1.begin(), page1.end(),
                                          [](const QString &l) { return l.startsWith(QStringLiteral("000002")); });
        QCOMPARE(caption.indexOf(QStringLiteral("NOME")), row.indexOf(QStringLiteral("PRODUTO")));
        // Equal lengths also mean that neither line carries trailing blanks.
        QCOMPARE(caption.size(), row.size()); // right-aligned VALOR and 1,50 end together
        QVERIFY(row.endsWith(QStringLiteral("1,50")));
        // A drawn line becomes a row of dashes. At 1.9 mm per character, 195.9 mm gives 103 of
        // them.
        QVERIFY(page1.contains(QString(int(std::lround(195.9 / 1.9)), u'-')));

        const QByteArray rtf = documentRtf(doc);
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QCOMPARE(rtf.count("\\page\n"), doc.pageCount() - 1);
        QVERIFY(rtf.contains("Controle de Estoque - Teste\\par"));
        QVERIFY(rtf.trimmed().endsWith('}'));

        // Accented texts are escaped as Unicode in RTF.
        Report r;
        // No source is set, so only the summary prints and the output holds just this one text.
        r.detail().height = 5;
        r.summary().height = 5;
        r.summary().addLabel(QStringLiteral("Período"), {0, 0, 40, 4});
        const QByteArray rtf2 = documentRtf(layout(r));
        // 237 is the code of "í" (U+00ED). The question mark is what a reader without Unicode
        // support shows in its place.
        QVERIFY(rtf2.contains("Per\\u237?odo"));
    }

    // Found by fuzzing: a text placed in the inner blanks of another one on the same line
    // was written into them, breaking the first text in the plain-text and RTF exports.
    void textGridKeepsATextsInnerBlanks()
    {
        Document doc;
        doc.fonts.push_back(Font());
        doc.pages.emplace_back();
        DocItem a;
        a.rect = QRectF(10, 20, 60, 4);
        a.text = QStringLiteral("AB          CD");
        DocItem b = a;
        // Starts 5 mm to the right of the first text, which falls among the blanks between AB and
        // CD.
        b.rect = QRectF(15, 20, 10, 4);
        b.text = QStringLiteral("XY");
        doc.pages[0].items = {a, b};
        const QStringList lines = pageLines(doc, 0);
        QCOMPARE(lines.size(), 1);
        // The second text is moved behind the end of the first, with one blank between them.
        QCOMPARE(lines[0], QStringLiteral("AB          CD XY"));
    }

    // Texts of different columns that meet (one starts where the other ends) keep a blank
    // between them in the plain-text and RTF exports; texts already apart keep their places.
    void textGridKeepsABlankBetweenColumns_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<int>>("columns"); // where each text starts, in characters
        QTest::addColumn<QString>("line");
        // A shift carries on to the next text: UNID moves from column 4 to 5 and then ends at 9,
        // so PRODUTO, due at column 8, moves to 10.
        QTest::newRow("caption after caption")
            << QStringList{"ICMs", "UNID", "PRODUTO"} << QList<int>{0, 4, 8} << "ICMs UNID PRODUTO";
        QTest::newRow("code against its class") << QStringList{"73181500", "T18"} << QList<int>{0, 8} << "73181500 T18";
        QTest::newRow("name against a number")
            << QStringList{"150MM AZ", "3,00"} << QList<int>{0, 8} << "150MM AZ 3,00";
        // CD is due at column 5 and AB ends at 2, so the three blanks are kept as they are and not
        // reduced to one.
        QTest::newRow("already apart") << QStringList{"AB", "CD"} << QList<int>{0, 5} << "AB   CD";
    }
    void textGridKeepsABlankBetweenColumns()
    {
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, columns);
        QFETCH(QString, line);
        Document doc;
        doc.fonts.push_back(Font());
        doc.pages.emplace_back();
        const TextGrid grid;
        for (int i = 0; i < texts.size(); ++i) {
            DocItem item;
            // Each rectangle starts on an exact grid column, counted from the left margin, and is
            // as wide as its text, so neighbouring texts meet without a gap.
            item.rect =
                QRectF(doc.setup.marginLeft + columns[i] * grid.charWidthMm, 20, texts[i].size() * grid.charWidthMm, 4);
            item.text = texts[i];
            doc.pages[0].items.push_back(item);
        }
        QCOMPARE(pageLines(doc, 0, grid), QStringList{line});
        QVERIFY(documentRtf(doc, grid).contains(line.toLatin1()));
    }

    // A text wider than its rectangle (a label name in a raised size) shows the whole
    // characters that fit and no part of the next one.
    void wideTextIsCutAfterAWholeCharacter()
    {
        // upm is the number of pixels in a millimetre, about 7.87 at 200 dots per inch. Font
        // metrics are in pixels and rectangles in millimetres, so widths are divided or multiplied
        // by it.
        constexpr double dpi = 200, upm = dpi / 25.4;
        // Only lends its resolution to the font metrics. It must be the one renderPage() is given
        // below, or the measured widths would not match the drawn ones.
        QImage device(10, 10, QImage::Format_RGB32);
        device.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        device.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        Font big;
        big.pointSize = 16;
        const QFontMetricsF fm(toQFont(big, upm, dpi), &device);
        const double mart = fm.horizontalAdvance(QStringLiteral("MART")) / upm;
        const double marte = fm.horizontalAdvance(QStringLiteral("MARTE")) / upm;

        // Draws one text of the given width on a small 60 x 20 mm page, always at the same place,
        // so that two pictures can be compared pixel by pixel.
        auto page = [&](const QString &text, double widthMm) {
            Document doc;
            doc.setup.paper = PageSetup::Paper::Custom;
            doc.setup.customSizeMm = QSizeF(60, 20);
            doc.fonts.push_back(big);
            doc.pages.emplace_back();
            DocItem item;
            item.rect = QRectF(5, 5, widthMm, 8);
            item.text = text;
            doc.pages[0].items.push_back(item);
            return renderPage(doc, 0, dpi);
        };
        // Most of the E would fit: it is left out whole.
        const QImage cut = page(QStringLiteral("MARTELO"), mart + 0.8 * (marte - mart));
        // In a rectangle with room to spare, MART is drawn whole. The cut text must give the very
        // same picture, without a trace of the E.
        QCOMPARE(cut, page(QStringLiteral("MART"), 50));
        // Shows that an E would change the picture, so the equality above means something.
        QVERIFY(cut != page(QStringLiteral("MARTE"), 50));

        // textThatFits() takes pixels, hence the factor. The extra 0.1 keeps rounding from pushing
        // the T out.
        QCOMPARE(textThatFits(fm, QStringLiteral("MARTELO"), mart * upm + 0.1), QStringLiteral("MART"));
        // Not even one letter fits into a single pixel, and the result is empty.
        QCOMPARE(textThatFits(fm, QStringLiteral("MARTELO"), 1), QString());
        // A letter and its combining accent are one character.
        const QString decomposed = QStringLiteral("CAFE\u0301");
        const double full = fm.horizontalAdvance(decomposed);
        // Half a pixel short, the accent can't be dropped by itself: the E goes with it, leaving
        // CAF and not CAFE.
        QCOMPARE(textThatFits(fm, decomposed, full - 0.5), QStringLiteral("CAF"));
        // A width equal to the limit still fits.
        QCOMPARE(textThatFits(fm, decomposed, full), decomposed);
    }

    void paintsAPage()
    {
        const QueryResult q = classRows({{QStringLiteral("000001"), 3}});
        ClassReport cr(&q);
        const Document doc = layout(cr.r);
        // At 72 dots per inch one pixel is one point, so Letter paper, 215.9 x 279.4 mm, becomes
        // 612 x 792.
        const QImage img = renderPage(doc, 0, 72);
        QCOMPARE(img.width(), 612);
        QCOMPARE(img.height(), 792);
        // Something dark was drawn where the title stands, nothing in the bottom margin.
        auto darkIn = [&](QRect r) {
            // Counts pixels darker than middle grey, which leaves out the paper and the faint
            // edges of smoothed letters.
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += qGray(img.pixel(x, y)) < 128;
            return n;
        };
        // The title's rectangle starts 10 mm down, at about pixel 28, and is 7 mm high, about 20
        // pixels.
        QVERIFY(darkIn(QRect(150, 28, 312, 20)) > 50);
        // Bands end at 269.4 mm, about pixel 764, so the rows from 770 down lie wholly in the
        // margin.
        QCOMPARE(darkIn(QRect(0, 770, 612, 22)), 0);
    }
};

// Supplies main() and creates the application object that Qt fonts need before the slots run. The
// .moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestEngine)
#include "tst_engine.moc"
