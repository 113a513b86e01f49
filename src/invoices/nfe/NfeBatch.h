#pragma once
// Importing NF-e files with nobody to answer questions (tavrin-admin import-nfe): a file is
// posted only when its partner is registered and every item finds its product by itself.
#include <QDate>
#include <QString>
#include <QStringList>

namespace tavrin {

class Database;

struct NfeFileResult {
    enum Status { Posted, Ready, Skipped, Refused } status = Refused;
    QStringList lines; // what the command prints for the file: key, partner, items, the outcome
};

// Reads the file and, unless `dryRun`, posts it as one invoice (all or nothing): an incoming
// one, or an outgoing one when the company issued it. Ready: it would be posted. Skipped: an
// unregistered supplier, a recipient that is not the company, items without a product.
// Refused: a file the import refuses, a key already imported, a posting the database refused.
NfeFileResult importNfeFile(Database &db, const QString &path, bool dryRun, const QString &operador,
                            const QDate &today = QDate::currentDate());

// The XML files a path names: the file itself, or a folder's *.xml files in name order.
QStringList nfeFilesOf(const QString &path);

} // namespace tavrin
