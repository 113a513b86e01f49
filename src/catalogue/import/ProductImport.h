#pragma once
// Importing a catalogue from a spreadsheet: each column gets a product field by its heading
// (or the operator's choice, remembered for the next file with the same headings), every row
// is checked and shown before anything is stored, and the import stores the whole file in
// one transaction under the product registry's rules (codes normalised, texts upper-cased
// and cut to their columns), with the stock column posted as each product's initial stock.
//
//     const Sheet sheet = readSheet(path);
//     const ColumnMapping map = mappingFor(settings, sheet.header);
//     const ImportPlan plan = planImport(db, sheet, map, options);     // nothing stored
//     if (plan.count(RowState::Error) == 0) runImport(db, plan, options, operatorName, fileName);
#include "catalogue/import/SheetFile.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <vector>

namespace tavrin {

class Database;
class Settings;

enum class ImportField { Ignore, Code, Name, Unit, Cost, Price, Stock, Ncm, Family, Minimum, Location, Supplier, Ean };

// The fields in the order the screen lists them, and what it calls each.
const std::vector<ImportField> &importFields();
QString fieldCaption(ImportField field);
// The field a heading names ("Código", "Descrição", "Preço", "Saldo", ...); Ignore when none.
ImportField fieldForHeading(const QString &heading);

// One field per column of the header.
using ColumnMapping = std::vector<ImportField>;
ColumnMapping mappingByHeadings(const QStringList &header);
// The mapping remembered for exactly these headings, else the one by headings.
ColumnMapping mappingFor(const Settings &settings, const QStringList &header);
void rememberMapping(Settings &settings, const QStringList &header, const ColumnMapping &mapping);
// "Código → CODIGO, Nome → NOME, ..." for the command's output.
QString mappingText(const QStringList &header, const ColumnMapping &mapping);

struct ImportOptions {
    bool updateExisting = false; // names, prices, unit... of products already registered; never their stock
    bool createFamilies = false; // families named in the file and not registered are created
    bool postStock = true;       // the stock column as initial stock of products without card rows
    QDate stockDate = QDate::currentDate();
};

enum class RowState { New, Update, Keep, Error };
QString stateText(RowState state); // "novo", "atualizar", "mantido", "erro"

struct ImportRow {
    int line = 0;
    RowState state = RowState::Error;
    QString codigo;
    QString nome;
    QString reason;     // why the row is refused
    QStringList notes;  // texts cut, stock left alone
    QVariantMap values; // the columns stored, as they will be stored
    QString newFamily;  // a family this row's CLASSE waits for (created by the import)
    std::optional<double> stock;
    bool postStock = false;
    int productId = 0; // the product updated
};

struct ImportPlan {
    std::vector<ImportRow> rows;
    QStringList newFamilies; // in the order first named
    bool hasStockColumn = false;
    int count(RowState state) const;
    int stockPosts() const;
};

// Checks every row against the catalogue; stores nothing.
ImportPlan planImport(Database &db, const Sheet &sheet, const ColumnMapping &mapping, const ImportOptions &options);

struct ImportResult {
    int added = 0;
    int updated = 0;
    int stockPosted = 0;
    int familiesCreated = 0;
};

// Stores the rows of the plan that are not refused, all in one transaction, and writes the
// activity-log row "Importou N produtos de ARQUIVO". `progress` is called after each row
// (done, total); returning false stops the import and nothing is stored (ImportCancelled).
// A product another station registered since the plan was made stops the import too.
ImportResult runImport(Database &db, const ImportPlan &plan, const ImportOptions &options, const QString &operatorName,
                       const QString &fileName, const std::function<bool(int, int)> &progress = {});

} // namespace tavrin
