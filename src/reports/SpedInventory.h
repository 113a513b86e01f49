#pragma once
// The inventory file the accountant merges into the company's EFD ICMS/IPI: the units
// (0190) and items (0200) it uses and the inventory block (H001, H005, H010, H990), as at
// a date, from the card balances of that date.
#include "reports/StockReportParts.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace tavrin {

class Database;

// The unit value of the file: the average cost, or the last cost where the average is 0 or
// empty; or the last cost alone.
enum class SpedValue { Medio, Custo };

struct SpedItem {
    QString codigo, nome, unidade, ncm, codBarra;
    double quantidade = 0;    // rounded to 3 decimals, as written
    double valorUnitario = 0; // rounded to 6 decimals, as written
    double valorItem = 0;     // quantidade × valorUnitario rounded to 2
};

// A product whose balance is below 0 at the date: the layout has no negative quantity.
struct SpedNegative {
    QString codigo, nome;
    double saldo = 0;
};

struct SpedInventory {
    QDate data;
    std::vector<SpedItem> items; // in code order
    std::vector<SpedNegative> negatives;
    double total = 0; // VL_INV: the sum of the items' values, to the cent
    // The total of the inventory report at the same date for the matching value column
    // (MEDIO or CUSTO, without the fallback), negatives included.
    double reportTotal = 0;
    bool differsFromReport() const;
};

// The products with their card balance as at `data` (rows dated from cardStartDate()).
SpedInventory buildSpedInventory(Database &db, const QDate &data, SpedValue value, const Progress &progress = {});

// The file's lines, without their line ends.
QStringList spedInventoryLines(const SpedInventory &inv);
// The whole file: ISO-8859-1, every line ended by CR LF.
QByteArray spedInventoryBytes(const SpedInventory &inv);
// Writes the file beside `path` and moves it into place once complete; false with `error`
// set when it could not (the target is then left as it was).
bool writeSpedInventory(const SpedInventory &inv, const QString &path, QString *error);

// "CODIGO NOME: saldo negativo, fora do arquivo (saldo -2,000)".
QString negativeLine(const SpedNegative &n);
// The summary for the operator: items, total, the report's total when it differs, negatives.
QStringList spedSummary(const SpedInventory &inv);

// A decimal with a comma, no thousands separator, rounded half away from zero.
QString spedDecimal(double value, int decimals);
// Whether `code` is 13 digits with a right EAN-13 check digit.
bool isValidEan13(const QString &code);

} // namespace tavrin
