// Report layout and PDF output on a large database: the stock card of a product with a
// long card and a listing of every product, laid out by the report engine and saved as
// PDF, against the same texts drawn straight onto QPdfWriter by a hand-written loop.
//
//   tavrin-bench report [--database FILE] [--products N] [--rows N] [--card-rows N]
//                       [--keep DIR]
//
// A given database is copied first; the long card is completed in the copy only.
// --keep DIR leaves the PDFs there for a look.
#include "Bench.h"

#include "catalogue/Products.h"
#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/DemoData.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/Regional.h"
#include "engine/Export.h"
#include "engine/Paint.h"
#include "engine/Report.h"
#include "engine/ReportFrame.h"
#include "reports/StockCardReport.h"
#include "stock/Posting.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

using namespace tavrin;
using bench::bestMs;
using bench::out;
using namespace tavrin::report;

// The product with the longest card, completed to `rows` rows when it has fewer.
QString longCardProduct(Database &db, int rows)
{
    QString codigo;
    int have = 0;
    // Counts card rows by product and takes the code with the most; an empty ESTFIC gives no row,
    // leaving codigo empty and have at 0.
    db.unit([&](Tx &tx) {
        const auto r = tx.select(QStringLiteral("SELECT FIRST 1 CODIGO, COUNT(*) FROM ESTFIC GROUP BY CODIGO "
                                                "ORDER BY 2 DESC"));
        if (!r.empty()) {
            codigo = r.front().value(0).toString();
            have = r.front().value(1).toInt();
        }
    });
    // Without a single card row the first product by ID gets the long card, and since have is
    // still 0, all of its rows are written below.
    if (codigo.isEmpty())
        codigo = db.scalar(QStringLiteral("SELECT FIRST 1 CODIGO FROM PRODUTOS ORDER BY ID")).toString();
    // A card that already has enough rows is left as it is, never cut down. Otherwise i starts at
    // the present count, so with 120 rows there and 50000 asked for, 49880 are added, numbered
    // from 120.
    if (have < rows) {
        out() << "adding " << rows - have << " card rows to " << codigo << "..." << Qt::endl;
        db.unit([&](Tx &tx) {
            for (int i = have; i < rows; ++i) {
                // Everything in a row is worked out from i, so the same starting count always
                // gives the same card. For i = 25: 25 % 3 is 1, so it goes to saida, with 1 + 4 +
                // 0.5 = 5.5, cliente 26 and ccusto 0. Each third row (i = 24, 27) is an entrada
                // with a pedido instead.
                CardRow r;
                r.codigo = codigo;
                // The dates wrap after 8000 days, the last being 2022-11-26. That keeps them
                // before today, the end of the period the card is later read for, however many
                // rows are asked for.
                r.data = QDate(2001, 1, 1).addDays(i % 8000);
                r.historico = QStringLiteral("MOVIMENTO %1").arg(i);
                (i % 3 ? r.saida : r.entrada) = 1.0 + i % 7 + (i % 10) / 10.0;
                if (i % 3 == 0)
                    r.pedido = 1 + i % 40;
                else
                    r.cliente = 1 + i % 60;
                r.ccusto = i % 5;
                // All rows go through the one tx of this unit rather than a transaction for each
                // row.
                GravarFicha(tx, r);
            }
        });
    }
    return codigo;
}

// ---- the listing report -------------------------------------------------------------

struct Listing {
    // The report is given the address of this member, so a Listing must stay where it is once
    // setUpListing has run: a copy's report would still point at the rows of the first one. Being
    // declared before the report, the rows are also destroyed after it.
    QueryResult rows;
    Report report;
};

// Ties the report to l.rows and fills three bands: page header, column captions and detail line.
// The detail fields find their data by column name, so the query that fills l.rows must deliver
// CODIGO, NOME, UNIDADE, CUSTO and VALOR under those names.
void setUpListing(Listing &l, const CompanyRow &company)
{
    Report &r = l.report;
    r.title = QStringLiteral("Listagem de Produtos");
    r.setSource(&l.rows);
    // Whatever stands at the right is placed back from w. The hand-drawn listing has its width
    // fixed at 195.9 and its last column at 195.9 - 30 = 165.9, so a change of page size or
    // margins here has to be repeated there.
    const double w = r.page.printableWidth();
    Band &ph = r.pageHeader();
    const double h = addCompanyHeader(ph, stockTitle(QStringLiteral("Listagem de Produtos")), company, w);
    ph.addSystemText(SystemField::DateTime, {w - 60, 7, 60, 4}, Align::Right, QStringLiteral("DATA "),
                     Font{.pointSize = 8});
    ph.addSystemText(SystemField::PageNumber, {w - 60, 11, 60, 4}, Align::Right, QStringLiteral("Pagina "),
                     Font{.pointSize = 8});
    // One millimetre of air below the company block, whose height addCompanyHeader returned;
    // drawDirect leaves the same with its y += 1.
    ph.height = h + 1;
    Band &ch = r.columnHeader();
    ch.height = 6;
    const Font bold{.pointSize = 8, .bold = true};
    ch.addLabel(QStringLiteral("CODIGO"), {0, 1, 24, 4}, Align::Left, bold);
    ch.addLabel(QStringLiteral("NOME"), {26, 1, 90, 4}, Align::Left, bold);
    ch.addLabel(QStringLiteral("UN"), {118, 1, 12, 4}, Align::Left, bold);
    ch.addLabel(QStringLiteral("CUSTO"), {132, 1, 30, 4}, Align::Right, bold);
    ch.addLabel(QStringLiteral("VENDA"), {w - 30, 1, 30, 4}, Align::Right, bold);
    ch.addLine(0, 5.5, w);
    Band &d = r.detail();
    d.height = 4.2;
    const Font small{.pointSize = 8};
    d.addField(QStringLiteral("CODIGO"), {0, 0, 24, 4}, Align::Left, small);
    d.addField(QStringLiteral("NOME"), {26, 0, 90, 4}, Align::Left, small);
    d.addField(QStringLiteral("UNIDADE"), {118, 0, 12, 4}, Align::Left, small);
    // The pattern is set on the field that addField returns. The hand-drawn listing passes the
    // same pattern to formatNumber; the two must stay equal for both sides to print the same
    // texts.
    d.addField(QStringLiteral("CUSTO"), {132, 0, 30, 4}, Align::Right, small).format = QStringLiteral("##,##0.00");
    d.addField(QStringLiteral("VALOR"), {w - 30, 0, 30, 4}, Align::Right, small).format = QStringLiteral("##,##0.00");
}

// ---- the same texts without the engine ----------------------------------------------

struct Column {
    // Millimetres, x counted from the left margin and not from the paper's edge. With right set
    // the text ends at x + width; otherwise it starts at x and width plays no part.
    double x, width;
    bool right;
};

// What the engine's page carries besides the rows, drawn the same way by hand.
struct DirectPage {
    bool dateTime = true;                            // "DATA" and the moment of printing at the right
    bool pageNumber = false;                         // "Pagina N" below it
    QString productLeft, productRight;               // a bold line below the company block
    bool ruleAbove = false;                          // a rule above the captions as well as below
    std::vector<std::pair<QString, Column>> summary; // bold texts after a rule, once at the end
};

// Draws pages of `rowCount` rows straight onto a QPdfWriter: the title, the company
// block, what `page` asks for, the captions between their rules, one line per row from
// `cells`, and the summary. Returns the pages.
int drawDirect(const QString &path, const QString &title, const CompanyRow &company,
               const std::vector<QString> &captions, const std::vector<Column> &cols, int rowCount,
               const std::function<void(int row, std::vector<QString> &cells)> &cells, const DirectPage &page = {})
{
    constexpr int dpi = 600;
    // Device units per millimetre: 600 / 25.4 is about 23.62, so the 195.9 mm between the margins
    // come to some 4628 units.
    const double upm = dpi / 25.4;
    QPdfWriter writer(path);
    // Resolution and page layout have to be set before the painter starts, because it opens the
    // first page with them. The zero margins put the origin at the corner of the paper; left and
    // top are added by hand below.
    writer.setResolution(dpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // Declared after the writer and so destroyed before it: on return the painter ends first,
    // which completes the PDF. That work therefore falls within the caller's timing.
    QPainter p(&writer);
    ensureReportFonts();
    const double deviceDpi = writer.logicalDpiY();
    const QFont titleFont = toQFont(Font{.pointSize = 12, .bold = true}, upm, deviceDpi);
    const QFont boldFont = toQFont(Font{.pointSize = 8, .bold = true}, upm, deviceDpi);
    const QFont smallFont = toQFont(Font{.pointSize = 8}, upm, deviceDpi);
    // Measured against the writer, so advances and ascents come in the same units as the drawing
    // coordinates; without the device they would be taken at screen resolution.
    const QFontMetricsF fm(smallFont, &writer), bfm(boldFont, &writer);
    // Letter paper is 215.9 by 279.4 mm; with 10 mm kept free on each side, 195.9 remain across
    // and the rows may reach down to 269.4.
    const double left = 10, top = 10, bottom = 279.4 - 10, width = 195.9, line = 4.4;
    auto at = [&](double mm) { return mm * upm; };
    // y is the top of the line, while drawText wants the baseline, hence the ascent. A
    // right-aligned text starts at the box width less its own advance: in a 30 mm box (709 units)
    // a text of 300 units starts 409 in. Nothing is clipped. The caller must have set on the
    // painter the same font that m measures, or the text lands in the wrong place.
    auto text = [&](const QFontMetricsF &m, const QString &s, double x, double w, double y, bool right) {
        const double adv = m.horizontalAdvance(s);
        p.drawText(QPointF(at(left + x) + (right ? at(w) - adv : 0), at(y) + m.ascent()), s);
    };
    auto rule = [&](double y) { p.drawLine(QPointF(at(left), at(y)), QPointF(at(left + width), at(y))); };
    // Taken once, so every page carries the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const QString dateTime = QStringLiteral("DATA ") + formatDate(now.date()) + u' ' +
                             now.time().toString(Regional::current().longTimeFormat);
    const double summaryHeight = page.summary.empty() ? 0 : 8;
    // One set of strings serves all rows, so cells must assign every column each time; one it
    // skips would show the text of the row before.
    std::vector<QString> row(cols.size());
    int pages = 0;
    // Starting at the bottom makes the first row find no room, so the loop itself opens page one.
    double y = bottom;
    // Draws everything above the rows and leaves two things the row loop relies on: y at the first
    // row and the small font set. The rows begin at 40.5 mm without the product line and at 46
    // with it, which gives 52 and 50 rows to a page.
    auto startPage = [&] {
        // The painter has already opened the first page; only later ones need newPage. As pages is
        // raised here, the number printed below counts from 1.
        if (pages++ > 0)
            writer.newPage();
        y = top;
        p.setFont(titleFont);
        const QFontMetricsF tfm(titleFont, &writer);
        p.drawText(QPointF(at(left + width / 2) - tfm.horizontalAdvance(title) / 2, at(y) + tfm.ascent()), title);
        y += 7;
        const QString caps[] = {QStringLiteral("EMPRESA"), QStringLiteral("ENDEREÇO"), QStringLiteral("CIDADE"),
                                QStringLiteral("CNPJ")};
        const QString vals[] = {company.empresa, company.endereco, company.cidade, company.cnpj};
        for (int i = 0; i < 4; ++i, y += 4) {
            p.setFont(boldFont);
            text(bfm, caps[i], 0, 20, y, false);
            p.setFont(smallFont);
            text(fm, vals[i], 21, i == 2 ? 40 : 75, y, false);
        }
        // The state shares the line of the city: title 7 mm and two lines of 4 give top + 15. In
        // the same way top + 7 and top + 11 are the first and second lines of the block.
        p.setFont(boldFont);
        text(bfm, QStringLiteral("ESTADO"), 62, 14, top + 15, false);
        p.setFont(smallFont);
        text(fm, company.estado, 77, 8, top + 15, false);
        if (page.dateTime)
            text(fm, dateTime, width - 60, 60, top + 7, true);
        if (page.pageNumber)
            text(fm, QStringLiteral("Pagina %1").arg(pages), width - 60, 60, top + 11, true);
        // One of the two texts is enough to take up the line; with both empty the captions move up
        // by 5.5 mm.
        if (!page.productLeft.isEmpty() || !page.productRight.isEmpty()) {
            p.setFont(boldFont);
            text(bfm, page.productLeft, 0, 130, y + 1, false);
            text(bfm, page.productRight, width - 65, 65, y + 1, true);
            y += 6.5;
        } else {
            y += 1;
        }
        if (page.ruleAbove)
            rule(y + 0.3);
        p.setFont(boldFont);
        // Captions and columns are matched by position, so captions needs at least as many entries
        // as cols.
        for (size_t c = 0; c < cols.size(); ++c)
            text(bfm, captions[c], cols[c].x, cols[c].width, y + 1.2, cols[c].right);
        rule(y + 5.8);
        y += 6.5;
        p.setFont(smallFont);
    };
    for (int r = 0; r < rowCount; ++r) {
        // Tested before drawing, so a row is never split and a page is opened only when there is a
        // row to put on it.
        if (y + line > bottom)
            startPage();
        cells(r, row);
        for (size_t c = 0; c < cols.size(); ++c)
            text(fm, row[c], cols[c].x, cols[c].width, y + 0.2, cols[c].right);
        y += line;
    }
    // With no rows no page has been started, and without a summary the height test alone would not
    // start one, hence pages == 0. The summary is kept whole: on a card page it fits after 48 rows
    // (257.2 + 8 = 265.2) but not after 49 (269.6), so 50000 rows fill 1000 pages and the totals
    // go on page 1001.
    if (pages == 0 || y + summaryHeight > bottom)
        startPage();
    if (!page.summary.empty()) {
        rule(y + 0.8);
        p.setFont(boldFont);
        for (const auto &[t, c] : page.summary)
            text(bfm, t, c.x, c.width, y + 2, c.right);
    }
    return pages;
}

// Times are in milliseconds. Each side keeps its own page count, since the two need not break
// pages at the same row.
struct Figures {
    double layoutMs = 0, pdfMs = 0, directMs = 0;
    int pages = 0, directPages = 0;
};

// The engine's figure is layout plus PDF, because the direct drawing does both in one go. The
// lower bounds of 1 page and 1e-9 ms only keep the divisions from a zero.
void print(const QString &what, const Figures &f)
{
    const double engine = f.layoutMs + f.pdfMs;
    out() << what << ": " << f.pages << " pages; engine " << QString::number(engine, 'f', 1) << " ms (layout "
          << QString::number(f.layoutMs, 'f', 1) << ", PDF " << QString::number(f.pdfMs, 'f', 1) << "), "
          << QString::number(engine / std::max(1, f.pages), 'f', 2) << " ms per page; direct QPdfWriter "
          << QString::number(f.directMs, 'f', 1) << " ms (" << f.directPages << " pages), "
          << QString::number(f.directMs / std::max(1, f.directPages), 'f', 2) << " ms per page; ratio "
          << QString::number(engine / std::max(1e-9, f.directMs), 'f', 2) << Qt::endl;
}

int runReport(const QStringList &args)
{
    const QString given = bench::option(args, QStringLiteral("--database"));
    const int products = bench::option(args, QStringLiteral("--products"), QStringLiteral("20000")).toInt();
    const int rows = bench::option(args, QStringLiteral("--rows"), QStringLiteral("60000")).toInt();
    const int cardRows = bench::option(args, QStringLiteral("--card-rows"), QStringLiteral("50000")).toInt();
    const QString keep = bench::option(args, QStringLiteral("--keep"));

    // Removed with its contents when the function returns: the database copy and, unless --keep
    // names another place, the PDFs. The Database is declared later, inside the try, so it is
    // destroyed before the directory goes.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.fdb"));
    const QString outDir = keep.isEmpty() ? dir.path() : keep;
    QDir().mkpath(outDir);
    try {
        if (!bench::prepareDatabase(given, file, products, rows))
            return 1;

        Database db;
        db.open(file, QStringLiteral("SYSDBA"), QString());
        const CompanyRow company = readCompanyRow(db);

        // The stock card of the long card, over its whole life.
        const QString codigo = longCardProduct(db, cardRows);
        WorkingTable ficha = makeStockCardTable();
        // Timed and printed by itself; the query counts for neither side of the ratio, as both
        // draw from the same filled table.
        const double queryMs = bestMs(1, [&] {
            fillStockCard(db, {codigo, cardStartDate(), QDate::currentDate(), 0, 0}, ficha);
        });
        out() << "stock card of " << codigo << ": " << ficha.rowCount() << " rows read in "
              << QString::number(queryMs, 'f', 1) << " ms" << Qt::endl;
        Figures card;
        {
            TFormFicQui doc(ficha, company);
            doc.setProduct(productName(db, codigo).value_or(QString()), QStringLiteral("01/01/01"),
                           formatDate(QDate::currentDate()));
            Document laid;
            // Each pass assigns laid anew; the last one stays for the page count and for writePdf,
            // so the PDF time holds no layout work.
            card.layoutMs = bestMs(2, [&] { laid = doc.layout(); });
            card.pages = laid.pageCount();
            card.pdfMs = bestMs(2, [&] { writePdf(laid, outDir + QStringLiteral("/ficha.pdf")); });
        }
        // Looked up once, ahead of the clock, so the direct loop reads its cells by index and not
        // by name.
        const int fi = ficha.fieldIndex(QStringLiteral("Data")), hi = ficha.fieldIndex(QStringLiteral("Historico")),
                  ei = ficha.fieldIndex(QStringLiteral("entrada")), si = ficha.fieldIndex(QStringLiteral("saida")),
                  pi = ficha.fieldIndex(QStringLiteral("Fornec")), ci = ficha.fieldIndex(QStringLiteral("Cliente")),
                  ki = ficha.fieldIndex(QStringLiteral("CCusto"));
        // The engine's card page: date and time, the product and period line, a rule above
        // and below the captions, and the period's totals at the end.
        DirectPage cardPage;
        cardPage.productLeft = QStringLiteral("PRODUTO  : ") + productName(db, codigo).value_or(QString());
        cardPage.productRight = QStringLiteral("Periodo de 01/01/01 - ") + formatDate(QDate::currentDate());
        cardPage.ruleAbove = true;
        {
            double totalIn = 0, totalOut = 0;
            for (int r = 0; r < ficha.rowCount(); ++r) {
                totalIn += numberOr0(ficha.value(r, ei));
                totalOut += numberOr0(ficha.value(r, si));
            }
            // The totals use the x and width of the Entrada and Saida columns passed to drawDirect
            // below, so they stand under their figures; moving a column means moving its total.
            cardPage.summary = {{QStringLiteral("Total do Período"), {18, 60, false}},
                                {formatNumber(QStringLiteral("##,##0.0"), totalIn), {146, 24, true}},
                                {formatNumber(QStringLiteral("##,##0.0"), totalOut), {171.9, 24, true}}};
        }
        // Times the whole call: fonts, metrics, cell formatting, drawing and finishing the file.
        card.directMs = bestMs(2, [&] {
            card.directPages = drawDirect(
                outDir + QStringLiteral("/ficha-direct.pdf"), stockTitle(QStringLiteral("Ficha de Movimento")), company,
                {QStringLiteral("Data"), QStringLiteral("Historico"), QStringLiteral("Forne"),
                 QStringLiteral("Cliente"), QStringLiteral("C Custo"), QStringLiteral("Entrada"),
                 QStringLiteral("Saida")},
                {{0, 16, false},
                 {18, 72, false},
                 {92, 16, true},
                 {110, 16, true},
                 {128, 16, true},
                 {146, 24, true},
                 {171.9, 24, true}},
                ficha.rowCount(),
                [&](int r, std::vector<QString> &c) {
                    c[0] = formatDate(ficha.value(r, fi).toDate());
                    c[1] = ficha.value(r, hi).toString();
                    c[2] = QString::number(ficha.value(r, pi).toInt());
                    c[3] = QString::number(ficha.value(r, ci).toInt());
                    c[4] = QString::number(ficha.value(r, ki).toInt());
                    c[5] = formatNumber(QStringLiteral("##,##0.0"), numberOr0(ficha.value(r, ei)));
                    c[6] = formatNumber(QStringLiteral("##,##0.0"), numberOr0(ficha.value(r, si)));
                },
                cardPage);
        });
        print(QStringLiteral("stock card"), card);

        // Every product.
        Listing listing;
        // The order of the SELECT matters to the direct side, which reads columns 0 to 4 by
        // position, while the engine's fields go by name. Adding or moving a column here means
        // adjusting the cells lambda below.
        listing.rows = QueryResult::fromTable(
            db.table(QStringLiteral("SELECT CODIGO, NOME, UNIDADE, CUSTO, VALOR FROM PRODUTOS ORDER BY CODIGO")));
        out() << "listing: " << listing.rows.rowCount() << " products" << Qt::endl;
        setUpListing(listing, company);
        Figures list;
        {
            Document laid;
            list.layoutMs = bestMs(2, [&] { laid = layout(listing.report); });
            list.pages = laid.pageCount();
            list.pdfMs = bestMs(2, [&] { writePdf(laid, outDir + QStringLiteral("/listagem.pdf")); });
        }
        const QueryResult &lr = listing.rows;
        list.directMs = bestMs(2, [&] {
            list.directPages = drawDirect(
                outDir + QStringLiteral("/listagem-direct.pdf"), stockTitle(QStringLiteral("Listagem de Produtos")),
                company,
                {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("UN"), QStringLiteral("CUSTO"),
                 QStringLiteral("VENDA")},
                {{0, 24, false}, {26, 90, false}, {118, 12, false}, {132, 30, true}, {165.9, 30, true}}, lr.rowCount(),
                [&](int r, std::vector<QString> &c) {
                    c[0] = lr.value(r, 0).toString();
                    c[1] = lr.value(r, 1).toString();
                    c[2] = lr.value(r, 2).toString();
                    c[3] = formatNumber(QStringLiteral("##,##0.00"), numberOr0(lr.value(r, 3)));
                    c[4] = formatNumber(QStringLiteral("##,##0.00"), numberOr0(lr.value(r, 4)));
                },
                [] {
                    // The date stays on by default and the page number is added, as in the
                    // report's header; with no product line or summary, pages hold the captions,
                    // one rule and the rows.
                    DirectPage page;
                    page.pageNumber = true;
                    return page;
                }());
        });
        print(QStringLiteral("listing"), list);

        // The ratio is taken over summed times, so the slower report weighs more: engine 300 + 100
        // against direct 200 + 100 gives 1.33, not the 1.25 that averaging 1.5 and 1.0 would.
        const double engine = card.layoutMs + card.pdfMs + list.layoutMs + list.pdfMs;
        const double direct = card.directMs + list.directMs;
        out() << "report ratio " << QString::number(engine / std::max(1e-9, direct), 'f', 2) << Qt::endl;
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

TAVRIN_BENCH("report", runReport)
