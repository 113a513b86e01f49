#pragma once
#include <QString>

namespace tavrin {

// What is wrong with a local database file, in Portuguese ("o arquivo não existe"), or an
// empty text when nothing is seen wrong with it: missing, a folder, unreadable, read-only,
// not a Firebird database, or cut short (also on a page boundary: a page the database
// has in use lies past the end of the file).
QString databaseFileProblem(const QString &path);

} // namespace tavrin
