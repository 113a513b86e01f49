// The supplier and client rules without a window, and the uniqueness of new codes (also of
// kits) when two stations create the same one at the same moment through a real server.
#include "support/FirebirdServer.h"
#include "support/FixtureRows.h"
#include "support/Stations.h"
#include "support/TestDatabase.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/Errors.h"
#include "kits/Kits.h"
#include "partners/Partners.h"
#include "partners/UniqueCode.h"

#include "data/Row.h"
#include <QtTest>

#include <atomic>
#include <functional>

using namespace tavrin;
using tavrin::test::TestDatabase;

// createRefusesATakenCode passes PartnerType through QTest::addColumn and QFETCH, which work on Qt
// meta-types. The macro specialises a Qt template, so it stands outside every namespace and takes
// the qualified name.
Q_DECLARE_METATYPE(tavrin::PartnerType)

class TestPartners : public QObject {
    Q_OBJECT
private slots:
    // No slot shares a database with another: those that need one create it inside the slot. That
    // is why codes 1, 2 and 9 can be used again from slot to slot without clashing, and why a slot
    // can be run alone.
    void supplierNumbering();
    void typedCodes();
    // The _data suffix ties this slot to createRefusesATakenCode: Qt Test calls it first to build
    // the table and then runs the test once for each row. Renaming one without the other leaves
    // QFETCH with no data.
    void createRefusesATakenCode_data();
    void createRefusesATakenCode();
    void storeKeepsCaseCutsAndNamesTheOperator();
    void refusedStoreChangesNothing();
    void deletingASupplierLeavesWhatNamesIt();
    void clientCount();
    void simultaneousCreationsLeaveOneRow();
};

void TestPartners::supplierNumbering()
{
    TestDatabase t;
    // With no supplier stored the next code is 1, so the numbering needs no first row to start
    // from.
    QCOMPARE(nextSupplierCode(t.db()), 1);
    // The highest code is inserted in the middle. Only highest plus one gives 8: the last code
    // inserted plus one would give 3, and so would the first gap, while the number of rows plus
    // one would give 4.
    for (int code : {1, 7, 2})
        test::insertSupplier(t.db(), code, QStringLiteral("F%1").arg(code));
    QCOMPARE(sixDigitCode(nextSupplierCode(t.db())), QStringLiteral("000008"));
    QCOMPARE(sixDigitCode(2), QStringLiteral("000002"));
}

void TestPartners::typedCodes()
{
    // Supplier box: only a whole number other than 0 is a code.
    QCOMPARE(typedSupplierCode(QStringLiteral(" 2 ")), std::optional<int>(2));
    // Each text fails for a reason of its own: letters, zero, nothing typed, a decimal comma, and
    // zero padded to the six digits in which codes are shown. The text is also the failure
    // message, so the failing one is named.
    for (const char *t : {"abc", "0", "", "2,5", "000000"})
        QVERIFY2(!typedSupplierCode(QString::fromLatin1(t)), t);

    // Client box: an empty or non-numeric box closes the screen; decimals read as a number
    // but make no code.
    QVERIFY(!typedClientCode(QString()).readsAsNumber());
    QVERIFY(!typedClientCode(QStringLiteral("abc")).readsAsNumber());
    QCOMPARE(typedClientCode(QStringLiteral("5")).codeOf(), 5);
    // One typed value gives separate answers here. "5,5" reads as a number, which keeps it apart
    // from "abc", yet it is not whole, and the refusal comes as an exception when codeOf is
    // called.
    const TypedClientCode decimals = typedClientCode(QStringLiteral("5,5"));
    QVERIFY(decimals.readsAsNumber());
    QVERIFY(!decimals.isWhole());
    // The exception is caught by hand because its text matters too: it has to quote what was
    // typed. If nothing is thrown, QFAIL records the failure and leaves the test.
    try {
        decimals.codeOf();
        QFAIL("a code with decimals was accepted");
    } catch (const ConversionError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("5,5")), qPrintable(e.text()));
    }
    // A whole number too large for the column is said to be too large, not to be no integer.
    try {
        // The value is whole but more than 46 times the largest 32-bit integer, 2147483647. The
        // complete sentence is compared, so a change of its wording must be made here as well.
        typedClientCode(QStringLiteral("99999999999")).codeOf();
        QFAIL("a code beyond the column was accepted");
    } catch (const ConversionError &e) {
        QCOMPARE(e.text(), QStringLiteral("O código 99999999999 é grande demais (o maior é 2147483647); "
                                          "nenhum cliente foi cadastrado."));
    }
}

void TestPartners::createRefusesATakenCode_data()
{
    // Both kinds run through the same test body. What differs between them, the table and the
    // generator, is looked up from the kind.
    QTest::addColumn<PartnerType>("kind");
    QTest::newRow("fornecedor") << PartnerType::Supplier;
    QTest::newRow("cliente") << PartnerType::Client;
}

void TestPartners::createRefusesATakenCode()
{
    QFETCH(PartnerType, kind);
    TestDatabase t;
    const QString table = partnerTable(kind);
    // Drawing an id before the creation gives a fixed point: the partner must then get before + 1,
    // which shows that createPartner takes one value from the generator of its own kind. Drawing
    // it afterwards would prove nothing.
    const int before = t.db().nextId(partnerGenerator(kind));
    const int id = createPartner(t.db(), kind, 9);
    QCOMPARE(id, before + 1);
    QCOMPARE(findPartner(t.db(), kind, 9), std::optional<int>(id));
    // front() needs at least one row, and the lookup just above has shown that the partner is
    // there. The row holds the code, while NOME is null and not an empty string until a store
    // fills it.
    const auto row = t.db().select(QStringLiteral("SELECT * FROM %1").arg(table)).front();
    QCOMPARE(row.value(QStringLiteral("CODIGO")).toInt(), 9);
    QVERIFY(row.value(QStringLiteral("NOME")).isNull());

    // The refusal has its own exception type, which the callers can tell from other database
    // errors. The count of 1 afterwards shows that the refused creation left no second row behind.
    QVERIFY_THROWS_EXCEPTION(CodeInUse, createPartner(t.db(), kind, 9));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 1);
    QVERIFY(!findPartner(t.db(), kind, 10));
}

void TestPartners::storeKeepsCaseCutsAndNamesTheOperator()
{
    TestDatabase t;
    const int supplier = createPartner(t.db(), PartnerType::Supplier, 1);
    // The keys are column names, and the column decides what happens to the text. NOME and
    // ENDERECO go to capitals, EMAIL and PAGINA to small letters. The address has 45 letters and
    // comes back as 40, so text that is too long is cut and does not fail the store.
    storePartner(t.db(), PartnerType::Supplier, supplier,
                 {{QStringLiteral("NOME"), QStringLiteral("casa das ferragens ltda")},
                  {QStringLiteral("EMAIL"), QStringLiteral("Vendas@Ferragens.COM.BR")},
                  {QStringLiteral("PAGINA"), QStringLiteral("WWW.FERRAGENS.COM.BR")},
                  {QStringLiteral("ENDERECO"), QString(45, u'r')},
                  {QStringLiteral("CODIGO"), 77}}, // not a box of the store: the code stays
                 QStringLiteral("MARIA"));
    // The row is read with plain SQL and not through the partner functions, so the checks see what
    // the table really holds.
    const Record s = t.db().select(QStringLiteral("SELECT * FROM FORNECEDOR WHERE ID = ?"), {supplier}).front();
    QCOMPARE(s.value(QStringLiteral("NOME")).toString(), QStringLiteral("CASA DAS FERRAGENS LTDA"));
    QCOMPARE(s.value(QStringLiteral("EMAIL")).toString(), QStringLiteral("vendas@ferragens.com.br"));
    QCOMPARE(s.value(QStringLiteral("PAGINA")).toString(), QStringLiteral("www.ferragens.com.br"));
    QCOMPARE(s.value(QStringLiteral("ENDERECO")).toString(), QString(40, u'R'));
    QCOMPARE(s.value(QStringLiteral("OPERADOR")).toString(), QStringLiteral("MARIA"));
    QCOMPARE(s.value(QStringLiteral("CODIGO")).toInt(), 1);

    // Clients: the phone box writes FAX, CNPJ is cut to its 18 columns, OPERADOR is left alone.
    const int client = createPartner(t.db(), PartnerType::Client, 5);
    // The typed CNPJ has 19 characters, so the last 9 is lost and the stored text ends in "-90".
    // FONE must stay null, which shows that the phone number is not written to both columns. The
    // operator is passed just as for the supplier, yet the client row does not take it.
    storePartner(t.db(), PartnerType::Client, client,
                 {{QStringLiteral("FAX"), QStringLiteral("(11) 5555-1234")},
                  {QStringLiteral("CNPJ"), QStringLiteral("12.345.678/0001-909")}},
                 QStringLiteral("MARIA"));
    const Record c = t.db().select(QStringLiteral("SELECT * FROM CLIENTES WHERE ID = ?"), {client}).front();
    QCOMPARE(c.value(QStringLiteral("FAX")).toString(), QStringLiteral("(11) 5555-1234"));
    QVERIFY(c.value(QStringLiteral("FONE")).isNull());
    QCOMPARE(c.value(QStringLiteral("CNPJ")).toString(), QStringLiteral("12.345.678/0001-90"));
    QVERIFY(c.value(QStringLiteral("OPERADOR")).isNull());
}

void TestPartners::refusedStoreChangesNothing()
{
    TestDatabase t;
    const int id = createPartner(t.db(), PartnerType::Supplier, 3);
    // This first store gives the row a known name to compare with after the refusal.
    storePartner(t.db(), PartnerType::Supplier, id, {{QStringLiteral("NOME"), QStringLiteral("ANTES")}}, QString());
    // The exception must exist before the trigger that names it. The trigger acts on updates alone
    // and only when CIDADE is 'X', so it refuses exactly the store below.
    t.db().exec(QStringLiteral("CREATE EXCEPTION RECUSA 'gravacao recusada'"));
    t.db().exec(QStringLiteral("CREATE TRIGGER FORNECEDOR_RECUSA FOR FORNECEDOR BEFORE UPDATE AS "
                               "BEGIN IF (NEW.CIDADE = 'X') THEN EXCEPTION RECUSA; END"));
    // The refused store carries a valid name next to the city that is rejected. If the columns
    // were saved one by one, NOME could already read DEPOIS. The text of the database exception
    // must also reach the caller inside DbError.
    try {
        storePartner(
            t.db(), PartnerType::Supplier, id,
            {{QStringLiteral("NOME"), QStringLiteral("DEPOIS")}, {QStringLiteral("CIDADE"), QStringLiteral("X")}},
            QString());
        QFAIL("the refusal was not reported");
    } catch (const DbError &e) {
        QVERIFY2(e.text().contains(QStringLiteral("gravacao recusada")), qPrintable(e.text()));
    }
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT NOME FROM FORNECEDOR WHERE ID = ?"), {id}).toString(),
             QStringLiteral("ANTES"));
}

void TestPartners::deletingASupplierLeavesWhatNamesIt()
{
    TestDatabase t;
    Database &db = t.db();
    test::insertSupplier(db, 1, QStringLiteral("UM"));
    test::insertSupplier(db, 2, QStringLiteral("DOIS"));
    // These rows name the supplier by its code 2 and not by its row id, each table in a column of
    // its own: FORNECEDOR, FORNE, PEDIDO and again FORNE.
    test::insertProduct(db, QStringLiteral("000001"), {{QStringLiteral("FORNECEDOR"), 2}});
    test::insertRow(db, QStringLiteral("COMPRAS"), QStringLiteral("Compras"),
                    {{QStringLiteral("CODIGO"), 1}, {QStringLiteral("FORNE"), 2}});
    test::insertCard(db, QStringLiteral("000001"), QDate(2020, 1, 2), {{QStringLiteral("PEDIDO"), 2}});
    test::insertRow(db, QStringLiteral("FORNEPROD"), QStringLiteral("ForProd"),
                    {{QStringLiteral("FORNE"), 2}, {QStringLiteral("PROD"), QStringLiteral("000001")}});

    // deletePartner works on the row id, so the code is looked up first. The dereference relies on
    // supplier 2 having been inserted above.
    deletePartner(db, PartnerType::Supplier, *findPartner(db, PartnerType::Supplier, 2));
    QVERIFY(!findPartner(db, PartnerType::Supplier, 2));
    QVERIFY(findPartner(db, PartnerType::Supplier, 1));
    // A count of exactly 1 means that the row is still there and still carries code 2: it was
    // neither deleted along with the supplier nor had its reference cleared.
    for (const char *sql :
         {"SELECT COUNT(*) FROM PRODUTOS WHERE FORNECEDOR = 2", "SELECT COUNT(*) FROM COMPRAS WHERE FORNE = 2",
          "SELECT COUNT(*) FROM ESTFIC WHERE PEDIDO = 2", "SELECT COUNT(*) FROM FORNEPROD WHERE FORNE = 2"})
        QVERIFY2(db.scalar(QString::fromLatin1(sql)).toInt() == 1, sql);
}

void TestPartners::clientCount()
{
    TestDatabase t;
    for (int i = 1; i <= 12; ++i)
        test::insertClient(t.db(), i, QStringLiteral("CLIENTE %1").arg(i));
    // Inside this slot the bare name clientCount means the slot itself, so the function of the
    // namespace has to be called with its qualifier.
    QCOMPARE(clientCountText(tavrin::clientCount(t.db())), QStringLiteral("Quant Clientes.: 12"));
    // A client that has only a code, and no name yet, is counted like the others.
    createPartner(t.db(), PartnerType::Client, 13);
    QCOMPARE(clientCountText(tavrin::clientCount(t.db())), QStringLiteral("Quant Clientes.: 13"));
}

// Two stations create the same new code at the same moment through a real server: one row is
// stored and the other station is told. Each case also runs on a database without the unique
// index (one made before it), where only the check inside the inserting unit refuses.
void TestPartners::simultaneousCreationsLeaveOneRow()
{
    test::FirebirdServer server;
    QString error;
    // A server that does not start fails the test instead of skipping it, so a run without one
    // cannot pass unnoticed.
    if (!server.start(&error))
        QFAIL(qPrintable(QStringLiteral("servidor Firebird: ") + error));

    // The creation is held as a std::function because kits are created with other arguments than
    // partners. The table is used for the final count and the index name for the runs that drop
    // it.
    struct Case {
        const char *name, *table, *index;
        std::function<void(Database &)> create;
    };
    const Case cases[] = {
        {"fornecedor 9", "FORNECEDOR", "UX_FORNECEDOR_CODIGO",
         [](Database &db) { createPartner(db, PartnerType::Supplier, 9); }},
        {"cliente 9", "CLIENTES", "UX_CLIENTES_CODIGO",
         [](Database &db) { createPartner(db, PartnerType::Client, 9); }},
        {"kit K9", "KITMASTER", "UX_KITMASTER_CODIGO",
         [](Database &db) { createKit(db, QStringLiteral("K9"), QStringLiteral("KIT"), QStringLiteral("1")); }},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Three cases with and without the index make six runs. The label tells in a failure
        // message which of them broke.
        for (const bool withIndex : {true, false}) {
            const QString label = QStringLiteral("%1, %2").arg(
                QString::fromLatin1(c.name), withIndex ? QStringLiteral("com índice") : QStringLiteral("sem índice"));
            // The counter gives each run a new file, codigos1.fdb to codigos6.fdb, so a row left
            // by an earlier run cannot enter the count. createDatabase gets the plain path, while
            // the connections below use the server address in front of it.
            const QString file = server.dataDir() + QStringLiteral("/codigos%1.fdb").arg(++n);
            createDatabase(file, QString::fromLatin1(TestDatabase::kInitialPassword));
            const QString name = server.address() + u':' + file;
            if (!withIndex) {
                // The connection lives only in this block, so it is gone before the two stations
                // start.
                Database db;
                db.open(name, server.user(), server.password());
                db.exec(QStringLiteral("DROP INDEX %1").arg(QString::fromLatin1(c.index)));
            }
            // Both stations add to these counters at the same time, hence the atomics.
            std::atomic<int> stored{0}, refused{0};
            // Only CodeInUse counts as a refusal. Any other exception leaves the lambda without
            // being counted, so the two counters cannot then reach one stored and one refused.
            const QStringList failures = test::runStations(2, server, name, 150, [&](Database &db) {
                try {
                    c.create(db);
                    ++stored;
                } catch (const CodeInUse &) {
                    ++refused;
                }
            });
            // The failures are checked first because their text explains what went wrong. The
            // counters alone would only show that the sum is off.
            QVERIFY2(failures.isEmpty(), qPrintable(label + u' ' + failures.join(u'\n')));
            QVERIFY2(stored == 1 && refused == 1, qPrintable(label));
            // A new connection counts the rows, so the result does not depend on what the stations
            // reported about themselves.
            Database db;
            db.open(name, server.user(), server.password());
            QVERIFY2(db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QString::fromLatin1(c.table))).toInt() ==
                         1,
                     qPrintable(label));
        }
    }
}

// These tests open no window, so a main without the GUI application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(TestPartners)
#include "tst_partners.moc"
