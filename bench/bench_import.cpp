// tavrin-bench import: a spreadsheet of products with their opening stock imported into the
// large database, from a .csv and from an .xlsx (read, preview and storing), beside the same
// rows inserted by bare SQL with its statements prepared once; and the peak memory of
// importing a large file.
#include "BareFirebird.h"
#include "Bench.h"

#include "catalogue/import/ProductImport.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

#include <sys/resource.h>
#include <xlsxwriter.h>

namespace tavrin {

namespace {

// One generated product, the common source of both files and of the bare inserts.
struct Item {
    QString codigo, nome, unidade;
    double custo, valor, estoque;
};

// Builds the same rows on each call, with no randomness, so both sides are given equal data. Row 1
// is IMP0000001 in PC, cost 1.01, price 2.02, stock 1; each 50th row has stock 0. The number in
// the code keeps codes unique.
std::vector<Item> items(int rows)
{
    std::vector<Item> out;
    out.reserve(size_t(rows));
    const char *units[] = {"UN", "PC", "KG", "MT"};
    for (int i = 1; i <= rows; ++i)
        out.push_back({QStringLiteral("IMP%1").arg(i, 7, 10, QChar(u'0')),
                       QStringLiteral("PRODUTO IMPORTADO NÚMERO %1").arg(i), QString::fromLatin1(units[i % 4]),
                       1 + (i % 997) / 100.0, 2 + (i % 991) / 50.0, double(i % 50)});
    return out;
}

// Two decimals with a comma and no thousands mark: 1.5 gives "1,50".
QString brazilian(double v)
{
    return QString::number(v, 'f', 2).replace(u'.', u',');
}

// Fields are split by semicolons because the comma is the decimal mark. The stream is declared
// after the file, so it is destroyed first and flushes while the file is still open.
void writeCsv(const QString &path, const std::vector<Item> &rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw Error(QStringLiteral("não foi possível gravar %1").arg(path));
    QTextStream s(&f);
    s << "Código;Descrição;Unidade;Custo;Venda;Estoque\n";
    for (const Item &i : rows)
        s << i.codigo << ';' << i.nome << ';' << i.unidade << ';' << brazilian(i.custo) << ';' << brazilian(i.valor)
          << ';' << i.estoque << '\n';
}

// Same headings and column order as writeCsv(), since importFile() maps columns by heading;
// amounts go in as number cells, not text.
void writeXlsx(const QString &path, const std::vector<Item> &rows)
{
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Produtos");
    const char *heads[] = {"Código", "Descrição", "Unidade", "Custo", "Venda", "Estoque"};
    for (int c = 0; c < 6; ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), heads[c], nullptr);
    lxw_row_t r = 1;
    for (const Item &i : rows) {
        worksheet_write_string(ws, r, 0, i.codigo.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, r, 1, i.nome.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, r, 2, i.unidade.toUtf8().constData(), nullptr);
        worksheet_write_number(ws, r, 3, i.custo, nullptr);
        worksheet_write_number(ws, r, 4, i.valor, nullptr);
        worksheet_write_number(ws, r, 5, i.estoque, nullptr);
        ++r;
    }
    // The file is only written out here, and the workbook freed, so this is where a write failure
    // shows.
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw Error(QStringLiteral("não foi possível gravar %1").arg(path));
}

// The milliseconds of each phase of one import.
struct Phases {
    double read = 0, preview = 0, store = 0;
    double total() const { return read + preview + store; }
};

// Reads, plans and stores one file, timing each step. The timer is not restarted: marks at 100,
// 250 and 900 ms give 100, 150 and 650 ms for the three phases.
ImportResult importFile(Database &db, const QString &path, Phases *phases = nullptr)
{
    QElapsedTimer t;
    t.start();
    const Sheet sheet = readSheet(path);
    const double read = t.nsecsElapsed() / 1e6;
    ImportOptions o;
    // insertBare() writes the same day, so both sides use the same opening date.
    o.stockDate = QDate(2026, 1, 2);
    const ImportPlan plan = planImport(db, sheet, mappingByHeadings(sheet.header), o);
    const double preview = t.nsecsElapsed() / 1e6 - read;
    const ImportResult r = runImport(db, plan, o, QStringLiteral("BENCH"), QStringLiteral("bench"));
    if (phases)
        *phases = {read, preview, t.nsecsElapsed() / 1e6 - read - preview};
    return r;
}

// The same products and opening card rows, written straight through the engine's API in
// one transaction, each statement prepared once. Returns the milliseconds from the first
// statement to the commit (the connection is made before).
double insertBare(Database &db, const std::vector<Item> &rows)
{
    // Attaches a second time to the file `db` has open; only the name is taken from `db`.
    bench::BareConnection c(db.databaseName(), QStringLiteral("SYSDBA"), QString());
    QElapsedTimer t;
    t.start();
    c.begin();
    try {
        // Prepared after the timer starts, so the single preparation counts in the bare time.
        bench::BareStatement &product =
            c.statement(QStringLiteral("INSERT INTO PRODUTOS (ID, CODIGO, NOME, UNIDADE, CUSTO, VALOR, ESTGERAL) "
                                       "VALUES (GEN_ID(PRODUTO, 1), ?, ?, ?, ?, ?, ?)"));
        bench::BareStatement &card = c.statement(QStringLiteral("INSERT INTO ESTFIC (ID, CODIGO, DATA, HISTORICO, "
                                                                "ENTRADA) VALUES (GEN_ID(ESTFIC, 1), ?, ?, "
                                                                "'Estoque Inicial', ?)"));
        const QDate day(2026, 1, 2);
        for (const Item &i : rows) {
            c.run(product, {i.codigo, i.nome.toUpper().left(40), i.unidade, i.custo, i.valor, i.estoque});
            c.run(card, {i.codigo, day, i.estoque});
        }
    } catch (...) {
        c.rollback();
        throw;
    }
    // Outside the try: when the commit fails, the exception leaves and the connection's destructor
    // rolls back.
    c.commit();
    return t.nsecsElapsed() / 1e6;
}

// Linux gives ru_maxrss in KiB, so 204800 becomes 200. It is the highest point since the process
// started and never falls.
double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// `work` on a fresh copy of the database; it returns the milliseconds it measured.
double onFreshCopy(const QString &base, const QString &copy, const std::function<double(Database &)> &work)
{
    // QFile::copy() does not overwrite, so the last round's copy has to go first.
    QFile::remove(copy);
    if (!QFile::copy(base, copy))
        throw Error(QStringLiteral("não foi possível copiar o banco"));
    // The copy takes over the permissions of its source; a read-only database would otherwise
    // refuse the inserts.
    QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    Database db;
    db.open(copy, QStringLiteral("SYSDBA"), QString());
    return work(db);
}

// Sorts its own copy, so the caller's order of rounds stays. An even count averages the middle
// two: 1, 2, 3, 4 gives 2.5; an empty list gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QString ms(double v)
{
    return QString::number(v, 'f', 0);
}

// The timings of one side over the rounds.
struct Side {
    // Entry i of each list belongs to round i; importBench() relies on this when it divides the
    // last totals.
    std::vector<double> total, read, preview, store;
    void add(const Phases &p)
    {
        total.push_back(p.total());
        read.push_back(p.read);
        preview.push_back(p.preview);
        store.push_back(p.store);
    }
    // Needs at least one round, which importBench() ensures: an empty list has no smallest or
    // largest element to read.
    QString range() const
    {
        return QStringLiteral("%1 ms (%2 to %3)")
            .arg(ms(median(total)), ms(*std::min_element(total.begin(), total.end())),
                 ms(*std::max_element(total.begin(), total.end())));
    }
};

int importBench(const QStringList &args)
{
    const int rows = bench::option(args, QStringLiteral("--import-rows"), QStringLiteral("20000")).toInt();
    const int memoryRows = bench::option(args, QStringLiteral("--memory-rows"), QStringLiteral("100000")).toInt();
    const int runs = std::max(1, bench::option(args, QStringLiteral("--runs"), QStringLiteral("7")).toInt());
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("import.fdb"));
    const QString copy = dir.filePath(QStringLiteral("work.fdb"));
    try {
        if (!bench::prepareDatabase(args, base, 20000, 200000))
            return 1;
        // Memory first, so that the peak is the large file's.
        if (memoryRows > 0) {
            const QString large = dir.filePath(QStringLiteral("grande.csv"));
            writeCsv(large, items(memoryRows));
            // Taken after the rows were generated and written, so their memory is already in the
            // mark and any rise comes from the database work that follows.
            const double before = peakRssMb();
            ImportResult r;
            const double took = onFreshCopy(base, copy, [&](Database &db) {
                Phases p;
                r = importFile(db, large, &p);
                return p.total();
            });
            bench::out() << "memory: " << memoryRows << " rows (" << r.added << " added) in " << ms(took)
                         << " ms, peak RSS " << ms(peakRssMb()) << " MB (before the file " << ms(before) << " MB)"
                         << Qt::endl;
        }
        const std::vector<Item> data = items(rows);
        const QString csv = dir.filePath(QStringLiteral("produtos.csv"));
        const QString xlsx = dir.filePath(QStringLiteral("produtos.xlsx"));
        writeCsv(csv, data);
        writeXlsx(xlsx, data);
        // Makes the step for one file. `file` and `kind` are captured by value, as the inner
        // lambda outlives this call.
        const auto ours = [&](const QString &file, const char *kind) {
            return [&, file, kind](Database &db) {
                Phases p;
                // Rows left out would make the import look faster than it is, so a short count
                // stops the benchmark.
                if (importFile(db, file, &p).added != rows)
                    throw Error(QStringLiteral("a importação do %1 não gravou todas as linhas").arg(kind));
                return p;
            };
        };
        // Each round times the three on the same database copy, file and cache, one after the
        // other, in turns forwards and backwards so that none is always first or last; the ratio
        // of a round compares times taken moments apart, and the median of the rounds' ratios
        // leaves out rounds that a busy machine disturbed.
        Side bare, fromCsv, fromXlsx;
        std::vector<double> csvRatios, xlsxRatios;
        for (int r = 0; r < runs; ++r) {
            std::vector<std::function<void()>> steps = {
                [&] {
                    Phases p;
                    // The bare side has no reading or preview, so its whole time goes into store
                    // and total() equals it.
                    p.store = onFreshCopy(base, copy, [&](Database &db) { return insertBare(db, data); });
                    bare.add(p);
                },
                [&] {
                    Phases p;
                    // `p` keeps the phases; the total returned through onFreshCopy() is not used.
                    onFreshCopy(base, copy, [&](Database &db) { return (p = ours(csv, ".csv")(db)).total(); });
                    fromCsv.add(p);
                },
                [&] {
                    Phases p;
                    onFreshCopy(base, copy, [&](Database &db) { return (p = ours(xlsx, ".xlsx")(db)).total(); });
                    fromXlsx.add(p);
                }};
            // Round 0 runs bare, .csv, .xlsx; round 1 runs .xlsx, .csv, bare.
            if (r % 2)
                std::reverse(steps.begin(), steps.end());
            for (const auto &step : steps)
                step();
            // back() is this round's entry, since each step adds exactly one: 1500 ms against 1000
            // ms gives 1.5.
            csvRatios.push_back(fromCsv.total.back() / bare.total.back());
            xlsxRatios.push_back(fromXlsx.total.back() / bare.total.back());
        }
        const auto phases = [](const Side &s) {
            return QStringLiteral("read %1, preview %2, storing %3 ms")
                .arg(ms(median(s.read)), ms(median(s.preview)), ms(median(s.store)));
        };
        const double csvRatio = median(csvRatios);
        const double xlsxRatio = median(xlsxRatios);
        bench::out() << rows << " rows, medians of " << runs << " rounds: bare SQL prepared once " << bare.range()
                     << Qt::endl;
        bench::out() << "  .csv  " << fromCsv.range() << ": " << phases(fromCsv) << "; ratio "
                     << QString::number(csvRatio, 'f', 2) << Qt::endl;
        bench::out() << "  .xlsx " << fromXlsx.range() << ": " << phases(fromXlsx) << "; ratio "
                     << QString::number(xlsxRatio, 'f', 2) << Qt::endl;
        // The worse of the two formats counts: 1.40 and 1.65 print 1.65.
        bench::out() << "import ratio " << QString::number(std::max(csvRatio, xlsxRatio), 'f', 2) << Qt::endl;
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

} // namespace tavrin

using tavrin::importBench;
// The macro pastes the function's name into an identifier, so it needs the unqualified name that
// the using line above provides.
TAVRIN_BENCH("import", importBench)
