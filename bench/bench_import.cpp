// tavrin-bench import: a spreadsheet of products with their opening stock imported into the
// large database, from a .csv and from an .xlsx, beside the same rows inserted by bare SQL
// with its statements prepared once; and the peak memory of importing a large file.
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

#include <sys/resource.h>
#include <xlsxwriter.h>

namespace tavrin {

namespace {

struct Item {
    QString codigo, nome, unidade;
    double custo, valor, estoque;
};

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

QString brazilian(double v)
{
    return QString::number(v, 'f', 2).replace(u'.', u',');
}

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
    if (workbook_close(wb) != LXW_NO_ERROR)
        throw Error(QStringLiteral("não foi possível gravar %1").arg(path));
}

ImportResult importFile(Database &db, const QString &path)
{
    const Sheet sheet = readSheet(path);
    ImportOptions o;
    o.stockDate = QDate(2026, 1, 2);
    const ImportPlan plan = planImport(db, sheet, mappingByHeadings(sheet.header), o);
    return runImport(db, plan, o, QStringLiteral("BENCH"), QStringLiteral("bench"));
}

// The same products and opening card rows, written straight through the engine's API in
// one transaction, each statement prepared once.
void insertBare(Database &db, const std::vector<Item> &rows)
{
    bench::BareConnection c(db.databaseName(), QStringLiteral("SYSDBA"), QString());
    c.begin();
    try {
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
    c.commit();
}

double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The milliseconds of `work` on a fresh copy of the database, `runs` times, the best.
double onFreshCopy(const QString &base, const QString &copy, int runs, const std::function<void(Database &)> &work)
{
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QFile::remove(copy);
        if (!QFile::copy(base, copy))
            throw Error(QStringLiteral("não foi possível copiar o banco"));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Database db;
        db.open(copy, QStringLiteral("SYSDBA"), QString());
        QElapsedTimer t;
        t.start();
        work(db);
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

int importBench(const QStringList &args)
{
    const int rows = bench::option(args, QStringLiteral("--import-rows"), QStringLiteral("20000")).toInt();
    const int memoryRows = bench::option(args, QStringLiteral("--memory-rows"), QStringLiteral("100000")).toInt();
    const int runs = bench::option(args, QStringLiteral("--runs"), QStringLiteral("3")).toInt();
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
            const double before = peakRssMb();
            ImportResult r;
            const double ms = onFreshCopy(base, copy, 1, [&](Database &db) { r = importFile(db, large); });
            bench::out() << "memory: " << memoryRows << " rows (" << r.added << " added) in "
                         << QString::number(ms, 'f', 0) << " ms, peak RSS " << QString::number(peakRssMb(), 'f', 0)
                         << " MB (before the file " << QString::number(before, 'f', 0) << " MB)" << Qt::endl;
        }
        const std::vector<Item> data = items(rows);
        const QString csv = dir.filePath(QStringLiteral("produtos.csv"));
        const QString xlsx = dir.filePath(QStringLiteral("produtos.xlsx"));
        writeCsv(csv, data);
        writeXlsx(xlsx, data);
        double csvMs = 1e300, xlsxMs = 1e300, bareMs = 1e300;
        // Taken in turns, so that none of the three gets the warmer cache.
        for (int r = 0; r < runs; ++r) {
            bareMs = std::min(bareMs, onFreshCopy(base, copy, 1, [&](Database &db) { insertBare(db, data); }));
            csvMs = std::min(csvMs, onFreshCopy(base, copy, 1, [&](Database &db) {
                                 if (importFile(db, csv).added != rows)
                                     throw Error(QStringLiteral("a importação do .csv não gravou todas as linhas"));
                             }));
            xlsxMs = std::min(xlsxMs, onFreshCopy(base, copy, 1, [&](Database &db) {
                                  if (importFile(db, xlsx).added != rows)
                                      throw Error(QStringLiteral("a importação do .xlsx não gravou todas as linhas"));
                              }));
        }
        const double csvRatio = csvMs / bareMs;
        const double xlsxRatio = xlsxMs / bareMs;
        bench::out() << rows << " rows: .csv " << QString::number(csvMs, 'f', 0) << " ms, .xlsx "
                     << QString::number(xlsxMs, 'f', 0) << " ms, bare SQL prepared once "
                     << QString::number(bareMs, 'f', 0) << " ms (.csv ratio " << QString::number(csvRatio, 'f', 2)
                     << ", .xlsx ratio " << QString::number(xlsxRatio, 'f', 2) << ")" << Qt::endl;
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
TAVRIN_BENCH("import", importBench)
