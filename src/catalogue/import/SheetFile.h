#pragma once
// Reading a spreadsheet of products: a .csv (separator ";", "," or tab, UTF-8 or
// Windows-1252, both detected) or the cells of one sheet of an .xlsx workbook. The first row
// is the header; the rows below are kept as text, with the number a workbook stored where
// the cell holds one.
//
//     const Sheet sheet = readSheet("produtos.xlsx");      // throws SheetError
//     for (const SheetRow &row : sheet.rows) row.cells[0].text ...
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

namespace tavrin {

struct SheetCell {
    QString text;                 // as written, or the number/date as a person reads it
    std::optional<double> number; // a workbook's numeric cell (dates excluded)
};

struct SheetRow {
    int line = 0; // the row's number in the file, counting the header as 1
    std::vector<SheetCell> cells;
};

struct Sheet {
    QStringList header;
    std::vector<SheetRow> rows;
    QStringList sheetNames; // the workbook's sheets (one entry for a .csv)
    QString encoding;       // "UTF-8" or "Windows-1252" for a .csv
    char separator = 0;     // the .csv's separator
};

class SheetError : public std::runtime_error {
public:
    explicit SheetError(const QString &message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// The file by its ending: .csv (also .txt) or .xlsx. `sheetName` chooses a workbook's sheet
// (empty: the first). Throws SheetError with a message for the operator.
Sheet readSheet(const QString &path, const QString &sheetName = QString());
Sheet readCsv(const QByteArray &bytes);
Sheet readXlsx(const QString &path, const QString &sheetName = QString());
// The sheets of a workbook, in their order.
QStringList xlsxSheetNames(const QString &path);

// Text bytes of a .csv: a UTF-8 byte-order mark or valid UTF-8 is UTF-8, anything else is
// Windows-1252.
QString decodeText(const QByteArray &bytes, QString *encoding = nullptr);

// A number as Brazilians write it: "1.234,50", "1234,5", "1234.50", "R$ 12,00", "-3".
// A single period followed by other than three digits is a decimal point; with a comma
// present, periods group thousands. Empty or unreadable text gives none.
std::optional<double> parseSheetNumber(const QString &text);

} // namespace tavrin
