#pragma once
// The registers copied into a spreadsheet: every cell as the field's text form (numbers
// with the decimal comma and no fixed decimals), except the stock of the short product
// export, which is a number. Headings in row 1, one record a row from row 2, in the order
// the database returns the rows.
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

namespace tavrin {

class Database;

enum class ExportKind {
    Products,     // "Exportar Arquivo de Produtos": 12 columns, the last the card's stock
    Suppliers,    // "Exportar Arquivo de Fornecedores": 13 columns
    ProductStock, // "Exportar Arq Prod (Cod/Nome/Referencia/Estoque": 4 columns, filtered by stock
};

// "| Filtro do Estoque |": every product, ESTGERAL > -1, ESTGERAL < 0.
enum class StockFilter { All, Positive, Negative };
QStringList stockFilterChoices(); // "Todos", "Est. Positivo", "Est. Negativo"

// The cells of one export: a QString is a text cell, a double a number, a null value an
// empty cell.
struct ExportSheet {
    QStringList headings;
    std::vector<QVariantList> rows;
};

// Reads the table and makes its cells. The stock of the product export is the sum of
// ENTRADA - SAIDA over every card row of the product, whatever its date (one grouped read
// of the whole card; an empty value counts as 0, a product without rows gets 0).
ExportSheet exportCells(Database &db, ExportKind kind, StockFilter filter = StockFilter::All);

// Writes the cells to an .xlsx file, one sheet. `progress` is called with (row, rowCount)
// after each record's cells. The file appears whole or not at all: on failure false, with
// `error` set, and an earlier file of that name is left as it was.
bool writeSheet(const ExportSheet &sheet, const QString &path, QString *error = nullptr,
                const std::function<void(int, int)> &progress = {});

// The file name the save dialog proposes for an export.
QString exportFileName(ExportKind kind);

} // namespace tavrin
