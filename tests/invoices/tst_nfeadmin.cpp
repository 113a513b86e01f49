// tavrin-admin import-nfe over a folder of NF-e files: what a dry run tells, what a real run
// posts, and that nothing is posted twice.
#include "AdminRun.h"
#include "FixtureRows.h"
#include "NfeFixture.h"
#include "TestDatabase.h"

#include "data/Row.h"
#include <QTemporaryDir>
#include <QtTest>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Sets up one database and a folder of six invoice files, each meant for a different outcome, then
// runs import-nfe against them through a helper that fixes the command name. The order of the runs
// matters because they share the database: the dry run must leave the stock and import tables
// empty, the real run then posts two invoices, and the last run offers one of those again. The
// summary line, the per-file messages and the table rows are checked against each other, so a
// change to the fixture files usually means changing the expected figures too.
AdminRun importNfe(TestDatabase &t, const QStringList &args)
{
    return runAdminOn(t, QStringLiteral("import-nfe"), args);
}

// The argument is whatever follows FROM, so callers pass a bare table name or a table with its
// WHERE clause.
int count(Database &db, const QString &sql)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + sql).toInt();
}

} // namespace

class TestNfeAdmin : public QObject {
    Q_OBJECT
private slots:
    void importsFolder()
    {
        TestDatabase t;
        Database &db = t.db();
        // The company's CNPJ is what makes e-saida.xml an exit: its issuer is 44555666000172, the
        // same digits without punctuation. The match therefore has to work across both spellings,
        // as it does for the supplier below.
        setCompany(db, QStringLiteral("LOJA DO EXEMPLO"), QString(), QString(), QString(),
                   QStringLiteral("44.555.666/0001-72"));
        insertSupplier(db, 5, QStringLiteral("AURORA"),
                       {{QStringLiteral("CNPJ"), QStringLiteral("11.222.333/0001-81")}});
        // The name carries the code, so the dry run's text shows which product was picked, as in
        // "000010 P 000010".
        for (const char *code : {"7891234567895", "000010", "000020"})
            insertProduct(db, QString::fromLatin1(code), {{QStringLiteral("NOME"), QStringLiteral("P ") + code}});
        // Earlier imports linked two of the supplier's codes; the third item goes by its GTIN.
        insertRow(db, QStringLiteral("NFEVINCULO"), QStringLiteral("NFEVINCULO"),
                  {{QStringLiteral("FORNE"), 5},
                   {QStringLiteral("CPROD"), QStringLiteral("AUR-200")},
                   {QStringLiteral("PROD"), QStringLiteral("000010")},
                   {QStringLiteral("FATOR"), 12.0}});
        insertRow(db, QStringLiteral("NFEVINCULO"), QStringLiteral("NFEVINCULO"),
                  {{QStringLiteral("FORNE"), 5},
                   {QStringLiteral("CPROD"), QStringLiteral("AUR-300")},
                   {QStringLiteral("PROD"), QStringLiteral("000020")},
                   {QStringLiteral("FATOR"), 1.0}});

        QTemporaryDir dir;
        auto write = [&](const NfeFixture &f, const char *name) { QVERIFY(f.writeTo(dir.filePath(name))); };
        write(threeItemNfe(), "a-completa.xml");
        // Only item 2 loses its product here, yet the whole invoice is skipped: items 1 and 3
        // would still match but are not posted without it.
        NfeFixture unmatched = threeItemNfe();
        unmatched.numero = 4522;
        unmatched.items[1].cProd = QStringLiteral("AUR-999");
        write(unmatched, "b-item-novo.xml");
        NfeFixture cancelled = threeItemNfe();
        cancelled.numero = 4523;
        cancelled.cStat = 101;
        write(cancelled, "c-cancelada.xml");
        // The supplier is looked up by the issuer's CNPJ, and supplier 5 is the only one
        // registered, so this file is skipped rather than refused.
        NfeFixture stranger = threeItemNfe();
        stranger.emitCnpj = QStringLiteral("99888777000166");
        write(stranger, "d-outro-fornecedor.xml");
        NfeFixture own = threeItemNfe(); // issued by the shop's other program: an exit
        own.emitCnpj = QStringLiteral("44555666000172");
        own.destCnpj = QStringLiteral("12345678909");
        own.numero = 77;
        // Without a GTIN the items can only be found by their own product code. The first is
        // written "10" and has to reach product 000010, which all three exit rows depend on.
        for (NfeFixtureItem &i : own.items)
            i.cEAN = QStringLiteral("SEM GTIN");
        own.items[0].cProd = QStringLiteral("10");
        own.items[1].cProd = QStringLiteral("000020");
        own.items[2].cProd = QStringLiteral("000020");
        write(own, "e-saida.xml");
        QFile junk(dir.filePath("f-lixo.xml"));
        QVERIFY(junk.open(QIODevice::WriteOnly) && junk.write("isto nao e xml") > 0);
        // Closing flushes the buffered text to disk before the command reads the folder.
        junk.close();

        const AdminRun dry = importNfe(t, {QStringLiteral("--dry-run"), dir.path()});
        // Posted are a and e, skipped are b and d, refused are c and f. A dry run counts as posted
        // what a real run would post, so both runs must end with the same line.
        QVERIFY2(dry.out.endsWith(QStringLiteral("import-nfe: 6 files, 2 posted, 2 skipped, 2 refused\n")),
                 qPrintable(dry.out + dry.err));
        QVERIFY(dry.out.contains(QStringLiteral("chave ") + threeItemNfe().key()));
        QVERIFY(dry.out.contains(QStringLiteral("  item 2 AUR-200 TAMPA ROSCA 38MM: 4 CX -> 000010 P 000010 (vínculo, "
                                                "fator 12)")));
        QVERIFY(dry.out.contains(QStringLiteral("  item 1 AUR-100 POTE PLASTICO 500ML: 12 UN -> 7891234567895")));
        QVERIFY(dry.out.contains(QStringLiteral("  item 2 AUR-999 TAMPA ROSCA 38MM: 4 CX -> sem produto")));
        QVERIFY(dry.out.contains(QStringLiteral("b-item-novo.xml: ignorada: 1 item(ns) sem produto")));
        QVERIFY(dry.out.contains(QStringLiteral("c-cancelada.xml: recusada: Esta NF-e não está autorizada")));
        QVERIFY(dry.out.contains(QStringLiteral("d-outro-fornecedor.xml: ignorada: fornecedor não cadastrado")));
        QVERIFY(dry.out.contains(QStringLiteral("(cliente não cadastrado: fica sem cliente)")));
        QVERIFY(dry.out.contains(QStringLiteral("f-lixo.xml: recusada: O arquivo não é um XML válido")));
        // The exit code is 1 although two of the files are fit to post.
        QCOMPARE(dry.code, 1);
        // Counts cannot be negative, so a sum of zero proves both tables empty. It also gives the
        // real run a clean start for the counts below.
        QCOMPARE(count(db, QStringLiteral("ESTFIC")) + count(db, QStringLiteral("NFEIMPORTADA")), 0);

        const AdminRun real = importNfe(t, {dir.path(), QStringLiteral("--operador"), QStringLiteral("ROBO")});
        QVERIFY2(real.out.endsWith(QStringLiteral("import-nfe: 6 files, 2 posted, 2 skipped, 2 refused\n")),
                 qPrintable(real.out + real.err));
        QCOMPARE(count(db, QStringLiteral("ESTFIC WHERE ENTRADA IS NOT NULL AND NFISCAL = 4521 AND PEDIDO = 5")), 3);
        // Item 2 is 4 CX and its link has a factor of 12, so 4 × 12 = 48 units enter the stock.
        QCOMPARE(db.scalar(QStringLiteral("SELECT ENTRADA FROM ESTFIC WHERE CODIGO = '000010' AND NFISCAL = 4521"))
                     .toDouble(),
                 48.0);
        // An unknown client does not stop an exit, unlike an unknown supplier on an entry: the
        // rows are posted with client 0.
        QCOMPARE(count(db, QStringLiteral("ESTFIC WHERE SAIDA IS NOT NULL AND NFISCAL = 77 AND CLIENTE = 0")), 3);
        // Items 2 and 3 both go to 000020, with quantities 4 and 3. The supplier's factors play no
        // part in an exit, so the sum is 7.
        QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(SAIDA) FROM ESTFIC WHERE CODIGO = '000020'")).toDouble(), 7.0);
        QCOMPARE(count(db, QStringLiteral("NFEIMPORTADA WHERE OPERADOR = 'ROBO'")), 2);
        QCOMPARE(count(db, QStringLiteral("NFEIMPORTADA WHERE TIPO = 'S' AND NUMERO = 77")), 1);

        // The one file alone, again: refused as already imported, nothing added.
        const AdminRun again = importNfe(t, {dir.filePath("a-completa.xml")});
        // The refusal names the operator of the first import, which shows it comes from the row
        // stored by the real run.
        QVERIFY2(again.out.contains(QStringLiteral("recusada: NF-e já importada em ")) &&
                     again.out.contains(QStringLiteral(" por ROBO")),
                 qPrintable(again.out));
        QVERIFY(again.out.endsWith(QStringLiteral("import-nfe: 1 files, 0 posted, 0 skipped, 1 refused\n")));
        // Three entry rows from a-completa.xml and three exit rows from e-saida.xml, the same six
        // as before this run.
        QCOMPARE(count(db, QStringLiteral("ESTFIC")), 6);
    }
};

QTEST_MAIN(TestNfeAdmin)
#include "tst_nfeadmin.moc"
