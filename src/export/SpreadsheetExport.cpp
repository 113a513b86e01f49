/*
 * Reads the product and supplier tables into rows of cells and writes such rows to an .xlsx file
 * through libxlsxwriter. exportCells runs its queries in one db.unit and fills an ExportSheet;
 * writeSheet takes a finished sheet and touches no database. The QVariant type of a cell is what
 * links the two: a double becomes a number, a null or an empty text leaves the cell blank, and
 * other values are written as text. The column lists drive the headings, the SELECT and the cell
 * positions together, so these stay in step.
 */
#include "export/SpreadsheetExport.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "stock/CardQueries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <xlsxwriter.h>

namespace tavrin {

namespace {

// The order matters beyond the headings: exportCells takes position 0 as the ID that gets the
// "Cod:" prefix and position 1 as the code that looks up the stock. A column added at the end
// needs no other change unless it holds a figure, which isFigure must then name.
const QStringList &productColumns()
{
    static const QStringList c{QStringLiteral("ID"),      QStringLiteral("CODIGO"),    QStringLiteral("NOME"),
                               QStringLiteral("COR"),     QStringLiteral("VALOR"),     QStringLiteral("UNIDADE"),
                               QStringLiteral("CUSTO"),   QStringLiteral("MINIMO"),    QStringLiteral("IMPFISCAL"),
                               QStringLiteral("LOCACAO"), QStringLiteral("REFERENCIA")};
    return c;
}

const QStringList &supplierColumns()
{
    static const QStringList c{QStringLiteral("CODIGO"), QStringLiteral("NOME"),   QStringLiteral("ENDERECO"),
                               QStringLiteral("CIDADE"), QStringLiteral("ESTADO"), QStringLiteral("CEP"),
                               QStringLiteral("FONE"),   QStringLiteral("FAX"),    QStringLiteral("ESTADUAL"),
                               QStringLiteral("CNPJ"),   QStringLiteral("EMAIL"),  QStringLiteral("PAGINA"),
                               QStringLiteral("CONTATO")};
    return c;
}

// The field's text form: numbers in their general form with the decimal comma, empty
// fields as empty text, texts as stored.
QString cellText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return formatGeneral(v.toDouble());
    default:
        return v.toString();
    }
}

// Decides by column name which product fields become number cells. A column not named here goes
// out as text even when the database holds a number in it.
bool isFigure(const QString &column)
{
    return column == QLatin1String("VALOR") || column == QLatin1String("CUSTO") || column == QLatin1String("MINIMO");
}

// A number as a person reads it: its decimal form at 15 significant digits, so that a sum
// of card rows (6,500000000000001) is the 6,5 the screens show.
double asRead(double v)
{
    // Both conversions use the C locale's decimal point, so the round trip does not depend on the
    // desktop's language. For example 0.1 + 0.2, held as 0.30000000000000004, comes back as 0.3.
    return QString::number(v, 'g', 15).toDouble();
}

// A number cell; an empty field stays empty.
QVariant numberCell(const QVariant &v)
{
    // The null test comes first because numberOr0 would turn an empty price into a 0 in the sheet.
    return v.isNull() ? QVariant() : QVariant(asRead(numberOr0(v)));
}

// Every product's stock over the whole card, whatever the dates, in one grouped read.
QHash<QString, double> cardStock(Tx &tx)
{
    QHash<QString, double> out;
    const cardq::CardStatement read = cardq::wholeCardBalances(tx);
    tx.forEach(read.sql, read.params, [&](const auto &q) {
        // Keyed by the code's text exactly as read, without trimming; the lookup in exportCells
        // uses the product's code in the same raw form.
        out.insert(q.value(0).toString(), numberOr0(q.value(1)));
        return true;
    });
    return out;
}

QString selectList(const QStringList &columns)
{
    return columns.join(QStringLiteral(", "));
}

} // namespace

QStringList stockFilterChoices()
{
    // The order is a contract with the screen, which puts these captions on its radio buttons by
    // index and reads index 1 as Positive and index 2 as Negative.
    return {QStringLiteral("Todos"), QStringLiteral("Est. Positivo"), QStringLiteral("Est. Negativo")};
}

// The filter is applied to ProductStock alone; the other two kinds ignore it. Rows are collected
// in memory, so the whole table is held until the sheet has been written.
ExportSheet exportCells(Database &db, ExportKind kind, StockFilter filter)
{
    return db.unit([&](Tx &tx) {
        ExportSheet sheet;
        switch (kind) {
        case ExportKind::Products: {
            sheet.headings = productColumns();
            // This heading has no column in the SELECT: its value is computed and appended last to
            // the row, which keeps headings and cells aligned.
            sheet.headings << QStringLiteral("Estoque");
            // Read once before the products, so that a row costs one hash lookup and not a query
            // of its own.
            const QHash<QString, double> stock = cardStock(tx);
            tx.forEach(QStringLiteral("SELECT ") + selectList(productColumns()) + QStringLiteral(" FROM PRODUTOS"), {},
                       [&](const RowView &q) {
                           // The prefix makes the ID a text cell: ID 15 is written as "Cod:15".
                           // The loop below therefore starts at column 1.
                           QVariantList row{QStringLiteral("Cod:") + cellText(q.value(0))};
                           // Prices, costs and quantities are number cells (a sum in the sheet
                           // adds them); codes and texts stay text, leading zeros and all.
                           for (int c = 1; c < productColumns().size(); ++c)
                               row << (isFigure(productColumns().at(c)) ? numberCell(q.value(c))
                                                                        : cellText(q.value(c)));
                           // A product without card rows is missing from the hash and gets 0.0, a
                           // written zero and not a blank cell.
                           row << asRead(stock.value(q.value(1).toString(), 0.0));
                           sheet.rows.push_back(std::move(row));
                           return true;
                       });
            break;
        }
        case ExportKind::Suppliers:
            sheet.headings = supplierColumns();
            tx.forEach(QStringLiteral("SELECT ") + selectList(supplierColumns()) + QStringLiteral(" FROM FORNECEDOR"),
                       {}, [&](const RowView &q) {
                           QVariantList row;
                           // Supplier cells go through cellText without exception, so codes and
                           // telephone numbers stay text.
                           for (int c = 0; c < supplierColumns().size(); ++c)
                               row << cellText(q.value(c));
                           sheet.rows.push_back(std::move(row));
                           return true;
                       });
            break;
        case ExportKind::ProductStock: {
            sheet.headings = {QStringLiteral("CODIGO"), QStringLiteral("NOME"), QStringLiteral("REFERENCIA"),
                              QStringLiteral("ESTGERAL")};
            QString sql = QStringLiteral("SELECT CODIGO, NOME, REFERENCIA, ESTGERAL FROM PRODUTOS");
            // Zero stock belongs to Positive. A null ESTGERAL satisfies neither comparison, so
            // those products appear only when no WHERE is added.
            if (filter == StockFilter::Positive)
                sql += QStringLiteral(" WHERE ESTGERAL > -1");
            else if (filter == StockFilter::Negative)
                sql += QStringLiteral(" WHERE ESTGERAL < 0");
            tx.forEach(sql, {}, [&](const RowView &q) {
                const QVariant est = q.value(3);
                // Unlike the full product export, the texts are trimmed here, and the stock is the
                // stored ESTGERAL, not the sum of the card. A null stays a blank cell, distinct
                // from a stock of 0.
                sheet.rows.push_back({cellText(q.value(0)).trimmed(), cellText(q.value(1)).trimmed(),
                                      cellText(q.value(2)).trimmed(),
                                      est.isNull() ? QVariant() : QVariant(est.toDouble())});
                return true;
            });
            break;
        }
        }
        return sheet;
    });
}

bool writeSheet(const ExportSheet &sheet, const QString &path, QString *error,
                const std::function<void(int, int)> &progress)
{
    // Returns false so that an error exit is a single return statement; `error` may be null when
    // the caller wants no text.
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!QFileInfo(path).absoluteDir().exists())
        return fail(QStringLiteral("Não foi possível criar o arquivo %1: a pasta não existe")
                        .arg(QDir::toNativeSeparators(path)));
    // Written beside the target and moved over it once complete.
    const QString partial = path + QStringLiteral(".part");
    // A partial file left by an interrupted run would otherwise be in the way.
    QFile::remove(partial);
    lxw_workbook_options options{};
    // In this mode libxlsxwriter keeps only the current row in memory and flushes it when a later
    // row begins. Cells must therefore be written row by row from the top, as the loops below do;
    // writing by columns would lose data.
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(partial).constData(), &options);
    if (!wb)
        return fail(QStringLiteral("Não foi possível criar o arquivo %1").arg(QDir::toNativeSeparators(path)));
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Plan1");
    // `ok` gathers the outcome of the steps up to the close. A missing worksheet makes both loops
    // stop at once, but the workbook still has to be closed.
    bool ok = ws != nullptr;
    const auto put = [&](int row, int col, const QVariant &v) {
        if (v.isNull())
            return;
        lxw_error e = LXW_NO_ERROR;
        // Only a double becomes a number cell. An int put into a row would be written as text, so
        // figures must be stored as double.
        if (v.metaType().id() == QMetaType::Double)
            e = worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), v.toDouble(), nullptr);
        else if (const QString text = v.toString(); !text.isEmpty())
            e = worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(), nullptr);
        // The first failure sticks: later successful cells cannot set `ok` back to true.
        ok = ok && e == LXW_NO_ERROR;
    };
    for (int c = 0; ok && c < sheet.headings.size(); ++c)
        put(0, c, sheet.headings.at(c));
    const int n = int(sheet.rows.size());
    for (int r = 0; ok && r < n; ++r) {
        const QVariantList &row = sheet.rows[size_t(r)];
        for (int c = 0; c < row.size(); ++c)
            put(r + 1, c, row.at(c));
        if (progress)
            progress(r, n);
    }
    // Closing writes the file and also frees the workbook, so it is called even after a failed
    // cell. `wb` and `ws` must not be used after this.
    const lxw_error closed = workbook_close(wb);
    if (!ok || closed != LXW_NO_ERROR) {
        QFile::remove(partial);
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1\n%2")
                        .arg(QDir::toNativeSeparators(path),
                             ok ? QString::fromUtf8(lxw_strerror(closed)) : QStringLiteral("(planilha)")));
    }
    // QFile::rename does not overwrite an existing file, so the old one has to go first. When it
    // cannot be removed, it stays and only the partial file is deleted.
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        QFile::remove(partial);
        return fail(QStringLiteral("Não foi possível substituir o arquivo %1: ele está aberto em outro programa?")
                        .arg(QDir::toNativeSeparators(path)));
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        return fail(QStringLiteral("Não foi possível gravar o arquivo %1").arg(QDir::toNativeSeparators(path)));
    }
    return true;
}

QString exportFileName(ExportKind kind)
{
    switch (kind) {
    case ExportKind::Products:
        return QStringLiteral("Produtos.xlsx");
    case ExportKind::Suppliers:
        return QStringLiteral("Fornecedores.xlsx");
    case ExportKind::ProductStock:
        return QStringLiteral("Produtos-Estoque.xlsx");
    }
    // Reached only by a value outside the three kinds.
    return QStringLiteral("Planilha.xlsx");
}

} // namespace tavrin
