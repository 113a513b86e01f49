// Shared by the report tests: a fresh database, fixture writers, and reading a laid-out page
// as lines. The report screens' tests put it on a screen fixture (ReportScreenFixture.h).
#pragma once
#include "support/FixtureRows.h"
#include "support/TestDatabase.h"

#include "data/Database.h"
#include "engine/Document.h"

#include <QDate>
#include <QProcess>
#include <QStringList>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <map>

namespace tavrin::test {

struct ReportFixture {
    TestDatabase t;
    Database &db() { return t.db(); }

    void product(const QString &code, const QString &name)
    {
        insertProduct(db(), code, {{QStringLiteral("NOME"), name}});
    }
    // One card row; an invalid `id` draws one from the generator. Null values stay empty.
    void card(const QString &code, const QDate &date, const QString &historico, const QVariant &entrada,
              const QVariant &saida = QVariant(), const QVariant &pedido = QVariant(),
              const QVariant &cliente = QVariant(), const QVariant &ccusto = QVariant(), int id = 0)
    {
        QVariantMap v{{QStringLiteral("HISTORICO"), historico}, {QStringLiteral("ENTRADA"), entrada},
                      {QStringLiteral("SAIDA"), saida},         {QStringLiteral("PEDIDO"), pedido},
                      {QStringLiteral("CLIENTE"), cliente},     {QStringLiteral("CCUSTO"), ccusto}};
        if (id > 0)
            v.insert(QStringLiteral("ID"), id);
        insertCard(db(), code, date, v);
    }
    void company(const QString &name, const QString &address, const QString &city, const QString &state,
                 const QString &cnpj)
    {
        setCompany(db(), name, address, city, state, cnpj);
    }
};

// The texts of a page grouped in printed lines (items sharing a top edge), each line's
// texts from left to right.
inline QList<QStringList> pageRows(const report::Document &doc, int page)
{
    std::map<long, std::vector<const report::DocItem *>> rows;
    for (const report::DocItem &it : doc.pages[size_t(page)].items)
        if (it.kind == report::DocItem::Kind::Text && !it.text.isEmpty())
            rows[std::lround(it.rect.top() * 10)].push_back(&it);
    QList<QStringList> out;
    for (auto &[y, items] : rows) {
        std::stable_sort(items.begin(), items.end(), [](auto *a, auto *b) { return a->rect.left() < b->rect.left(); });
        QStringList line;
        for (auto *it : items)
            line << it->text;
        out << line;
    }
    return out;
}

// The standard output of a reader run on a saved file, or "FAILED: " and its error.
inline QString readerOutput(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("FAILED: ") + QString::fromUtf8(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput());
}
// A saved PDF's text as pdftotext reads it, blanks runs folded into one.
inline QString pdfText(const QString &pdf)
{
    return readerOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
        .simplified();
}
// A saved .xlsx as openpyxl reads it: one line per row, its non-empty cells joined by "|".
inline QString xlsxRows(const QString &xlsx)
{
    const QString script = QStringLiteral("import sys, openpyxl\n"
                                          "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                          "for row in ws.iter_rows(values_only=True):\n"
                                          "    cells = [c for c in row if c is not None]\n"
                                          "    if cells: print('|'.join(str(c) for c in cells))\n");
    return readerOutput(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, xlsx});
}

} // namespace tavrin::test
