// Reading a written spreadsheet back with openpyxl, as another program opens it.
#pragma once
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QtTest>

namespace tavrin::test {

// Every row of the first sheet as JSON: texts as strings, numbers as numbers, empty cells
// as null. Debian's openpyxl lives with /usr/bin/python3.
inline QJsonArray readSheet(const QString &path)
{
    const QString script = QStringLiteral("import sys, json, openpyxl\n"
                                          "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                          "print(json.dumps([list(r) for r in ws.iter_rows(values_only=True)]))\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning("openpyxl: %s", p.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

inline QJsonArray jsonRow(const QVariantList &cells)
{
    return QJsonArray::fromVariantList(cells);
}

} // namespace tavrin::test
