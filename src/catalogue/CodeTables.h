#pragma once
#include <QString>

namespace tavrin {

class Database;
class TableDataset;

// Families (TIPOS) and cost centres (GENERO): an integer code and a name, kept by the same
// kind of screen.
struct CodeTable {
    QString table;      // TIPOS, GENERO
    QString nameColumn; // NOME, GENERO
    QString generator;  // Tipo, Genero
    bool padded;        // codes shown and proposed with six digits (families)

    static CodeTable families();
    static CodeTable costCentres();
};

// A code as the screen shows it: six digits for the families, plain for cost centres.
QString showCode(const CodeTable &t, int code);

// The code "Novo" proposes: the last code of the list in code order plus one (one for an
// empty list).
QString proposeCode(const CodeTable &t, const TableDataset &ds);

// The code typed, read as a whole number; 0 when it is not one.
int typedCode(const QString &text);

// Why a typed code and name cannot be saved, empty when they can: a negative code, an empty
// name. (A code that is not a number reads as 0 and saves nothing, without a message.)
QString codeEntryError(const QString &codeText, const QString &name);

// How many products name the family with this code in CLASSE (as a number: "000003" and "3"
// both name family 3).
int productsInFamily(Database &db, int code);

// Saves the code and name typed: an existing code gets the name, a new one becomes a new
// row with its ID from the table's generator. A code that is not a number, or 0, saves
// nothing (returns false); one codeEntryError refuses throws Error with its text. The dataset
// stands on the row saved.
// A code the list does not hold is checked in the database inside the inserting unit, with
// the other stations' inserts of codes held off, so two stations cannot both create it: a
// code another station created since the list was read is refused (Error), the list reread.
bool saveCode(Database &db, const CodeTable &t, TableDataset &ds, const QString &codeText, const QString &name);

} // namespace tavrin
