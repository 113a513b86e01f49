// Reading NF-e documents and posting them: what is taken from the XML, what is refused,
// how items find their products, and that a document is posted once and all at once.
#include "FirebirdServer.h"
#include "FixtureRows.h"
#include "NfeFixture.h"
#include "Stations.h"
#include "TestDatabase.h"

#include "data/DatabaseCreator.h"
#include "data/Regional.h"
#include "invoices/nfe/NfeImport.h"

#include "data/Row.h"
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Returns the refusal text of readNfe, or a null string when the document is accepted. Only
// NfeRefused is caught, so another kind of exception leaves the function and fails the test. An
// accepted document therefore never passes a check for a non-empty fragment.
QString refusalOf(const QByteArray &xml)
{
    try {
        readNfe(xml);
    } catch (const NfeRefused &e) {
        return e.text();
    }
    return QString();
}

// The supplier of the fixtures, registered with its CNPJ formatted as people type it.
void addAurora(Database &db)
{
    // The code 5 is what the tests pass to matchIncoming, linksToStore and headerOf, so it has to
    // stay in step with them.
    insertSupplier(db, 5, QStringLiteral("AURORA"), {{QStringLiteral("CNPJ"), QStringLiteral("11.222.333/0001-81")}});
}

// Holds no data: constructing it inserts the rows. It has to be given a variable name, as in
// Products products(db), because a bare Products(db); would declare a variable called db instead
// of passing the database.
struct Products {
    // 7891234567895 is the first item's GTIN; 000010 and 000020 are matched by the operator.
    explicit Products(Database &db)
    {
        // The units matter as well as the codes: UN on 000010 differs from the CX of the fixture's
        // second item, while PC on 000020 has to agree with its third. unitsDiffer is tested on
        // both.
        insertProduct(
            db, QStringLiteral("7891234567895"),
            {{QStringLiteral("NOME"), QStringLiteral("POTE 500")}, {QStringLiteral("UNIDADE"), QStringLiteral("UN")}});
        insertProduct(
            db, QStringLiteral("000010"),
            {{QStringLiteral("NOME"), QStringLiteral("TAMPA 38")}, {QStringLiteral("UNIDADE"), QStringLiteral("UN")}});
        insertProduct(
            db, QStringLiteral("000020"),
            {{QStringLiteral("NOME"), QStringLiteral("BALDE 10L")}, {QStringLiteral("UNIDADE"), QStringLiteral("PC")}});
    }
};

// The date is the fixture's day of issue, 5 March 2026, written by hand. A test that changes the
// date in the XML would have to change it here too.
InvoiceHeader headerOf(const NfeDocument &doc, int fornecedor)
{
    return InvoiceHeader{
        QString::number(doc.numero), QStringLiteral("05/03/26"), QString(), QString::number(fornecedor), {}, {}};
}

// The operator's name ends up in the message that refuses a second import, so a test gives the two
// attempts different names to see whose is reported.
NfeImportRecord recordOf(const NfeDocument &doc, const QString &operador = QStringLiteral("MARIA"))
{
    return NfeImportRecord{doc.chave, doc.numero, doc.serie, doc.emissao, operador};
}

// The operator's choices for the fixture's items 2 and 3: 000010 in boxes of 12, 000020 as is.
std::vector<ItemMatch> operatorMatches(Database &db, const NfeDocument &doc)
{
    // Item 1 keeps whatever matchIncoming found, which is its GTIN match; only the other two are
    // overwritten. The results of chosenProduct are dereferenced unchecked, so Products must have
    // been inserted into this database before.
    std::vector<ItemMatch> m = matchIncoming(db, 5, doc);
    // With the factor 12, the item's 4 boxes at 11.25 become 48 units at 45 / 48 = 0.9375. The
    // total of 45 stays the same.
    m[1] = *chosenProduct(db, QStringLiteral("000010"), 12);
    m[2] = *chosenProduct(db, QStringLiteral("000020"));
    return m;
}

// Fixed to incoming invoices. For an outgoing one the value comes from elsewhere, as
// outgoingMatchesByCodeThenGtin shows, so that test calls invoiceItemOf itself.
std::vector<InvoiceItem> itemsOf(const NfeDocument &doc, const std::vector<ItemMatch> &m)
{
    return invoiceItemsOf(InvoiceKind::Entrada, doc, m);
}

// A database with the supplier and the products, and the fixture invoice matched by the operator.
struct Matched {
    // Must be declared before db: members are initialised in the order of declaration, and db is a
    // reference taken from t. It stays valid only as long as this object lives.
    TestDatabase t;
    Database &db = t.db();
    NfeDocument doc;
    std::vector<ItemMatch> chosen;
    Matched()
    {
        // Supplier and products go in before the matching, which looks them up. The document is
        // read before operatorMatches too, since that indexes its items.
        addAurora(db);
        Products products(db);
        doc = readNfe(threeItemNfe().xml());
        chosen = operatorMatches(db, doc);
    }
};

// A placeholder in SQL can stand for a value but not for a table name, so the name is joined into
// the text. Pass literals only.
int count(Database &db, const char *table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).toInt();
}

} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot of the same name. Tests that need a database create their own, so none relies on rows left
// by another.
class TestNfe : public QObject {
    Q_OBJECT

private slots:
    // The expected costs can be checked against the total: 12 × 11.50 + 4 × 11.25 + 3 × 11.50 =
    // 138 + 45 + 34.50 = 217.50, which is vNF. The first 138 holds the 12 of IPI and 6 of ICMS-ST
    // on top of 120 for the goods.
    void readsAuthorisedInvoiceWithLandedUnitCosts()
    {
        const NfeFixture f = threeItemNfe();
        const NfeDocument doc = readNfe(f.xml());
        QCOMPARE(doc.chave, f.key());
        QCOMPARE(doc.numero, 4521);
        QCOMPARE(doc.serie, QStringLiteral("1"));
        QCOMPARE(doc.emissao, QDate(2026, 3, 5));
        QCOMPARE(doc.tpNF, 1);
        // An optional, because a document without its protocol carries no status;
        // readsBareDocumentAndOlderLayout checks that case. QCOMPARE wants both sides of the same
        // type, hence the wrapped 100.
        QCOMPARE(doc.cStat, std::optional<int>(100));
        QCOMPARE(doc.emitente.cnpj, QStringLiteral("11222333000181"));
        QCOMPARE(doc.emitente.nome, QStringLiteral("DISTRIBUIDORA AURORA LTDA"));
        QCOMPARE(doc.emitente.municipio, QStringLiteral("SAO PAULO"));
        QCOMPARE(doc.emitente.ie, QStringLiteral("111222333444"));
        QCOMPARE(doc.destinatario.document(), QStringLiteral("44555666000172"));
        QCOMPARE(doc.destinatario.municipio, QStringLiteral("CAMPINAS"));
        QCOMPARE(int(doc.items.size()), 3);
        // Numbers with the period although the regional settings have the decimal comma.
        QCOMPARE(doc.items[0].qCom, 12.0);
        QCOMPARE(doc.items[0].vIPI, 12.0);
        QCOMPARE(doc.items[0].vICMSST, 6.0);
        QCOMPARE(doc.items[0].gtin(), QStringLiteral("7891234567895"));
        // No GTIN is read for this item, which is why matching leaves it to the operator or to a
        // stored link.
        QCOMPARE(doc.items[1].gtin(), QString());
        QCOMPARE(doc.items[1].uCom, QStringLiteral("CX"));
        QCOMPARE(doc.items[2].vSeg, 1.5);
        QCOMPARE(doc.items[0].unitCost(), 11.50);
        QCOMPARE(doc.items[1].unitCost(), 11.25);
        QCOMPARE(doc.items[2].unitCost(), 11.50);
        // A box of 12: twelve times the units at a twelfth of the cost.
        QCOMPARE(doc.items[1].quantity(12), 48.0);
        // 4 boxes at 11.25 make 45, and 45 / 48 is 0.9375 a unit. QCOMPARE compares doubles with a
        // small relative tolerance, so the division need not be exact to the last bit.
        QCOMPARE(doc.items[1].unitCost(12), 45.0 / 48.0);
        QCOMPARE(doc.totals.vProd, 200.0);
        QCOMPARE(doc.totals.vIPI, 12.0);
        QCOMPARE(doc.totals.vNF, 217.5);
    }

    // The column names and types have to agree with the QFETCH lines of the test below, or the
    // fetch fails at run time.
    void readsBareDocumentAndOlderLayout_data()
    {
        QTest::addColumn<QString>("versao");
        QTest::addColumn<bool>("protocol");
        QTest::newRow("4.00 bare NFe") << QStringLiteral("4.00") << false;
        QTest::newRow("3.10 nfeProc, dEmi") << QStringLiteral("3.10") << true;
        QTest::newRow("3.10 bare NFe") << QStringLiteral("3.10") << false;
    }
    void readsBareDocumentAndOlderLayout()
    {
        QFETCH(QString, versao);
        QFETCH(bool, protocol);
        NfeFixture f = threeItemNfe();
        f.versao = versao;
        f.withProtocol = protocol;
        const NfeDocument doc = readNfe(f.xml());
        QCOMPARE(doc.versao, versao);
        QCOMPARE(doc.emissao, QDate(2026, 3, 5));
        // A bare document is accepted with an empty status, not refused. Only a status that is
        // present can speak against it, as the row with 101 shows in the next test.
        QCOMPARE(doc.cStat.has_value(), protocol);
        QCOMPARE(int(doc.items.size()), 3);
        QCOMPARE(doc.items[1].unitCost(), 11.25);
    }

    // Rows that start from good spoil one aspect of it, so the refusal can be traced to that
    // aspect. The second column is a fragment of the Portuguese message, enough to tell one reason
    // from another without fixing the whole wording.
    void refusesWhatIsNoAuthorisedInvoice_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("says");
        const NfeFixture good = threeItemNfe();
        QTest::newRow("not XML") << QByteArray("NOTA FISCAL 4521\nfornecedor: aurora")
                                 << QStringLiteral("não é um XML");
        // Cuts the document before its closing tags. The fixture's XML has to stay longer than 900
        // bytes, otherwise left returns it whole and it is accepted.
        QTest::newRow("truncated") << good.xml().left(900) << QStringLiteral("não é um XML");
        QTest::newRow("other document") << QByteArray("<?xml version=\"1.0\"?><pedido><item/></pedido>")
                                        << QStringLiteral("não é uma NF-e");
        QByteArray otherNs = good.xml();
        // The element names stay as they were, so only the namespace can tell that this is another
        // document.
        otherNs.replace("http://www.portalfiscal.inf.br/nfe", "http://example.com/nfe");
        QTest::newRow("other namespace") << otherNs << QStringLiteral("não é uma NF-e");
        NfeFixture v2 = good;
        v2.versao = QStringLiteral("2.00");
        QTest::newRow("layout 2.00") << v2.xml() << QStringLiteral("Versão de leiaute");
        NfeFixture dv = good;
        dv.spoilCheckDigit = true;
        QTest::newRow("check digit") << dv.xml() << QStringLiteral("dígito verificador");
        QByteArray shortKey = good.xml();
        // The prefix NFe limits the replacement to places where the key is written with it. If the
        // fixture wrote it differently, replace would change nothing and the row would fail with
        // an empty refusal.
        shortKey.replace(("NFe" + good.key()).toLatin1(), ("NFe" + good.key().left(40)).toLatin1());
        QTest::newRow("key of 40 digits") << shortKey << QStringLiteral("44 dígitos");
        NfeFixture cancelled = good;
        cancelled.cStat = 101;
        QTest::newRow("cancelled") << cancelled.xml() << QStringLiteral("situação 101");
        NfeFixture zero = good;
        // Index 1 is reported as item 2: messages count items from one, as the vProd row below
        // does with index 0.
        zero.items[1].qCom = QStringLiteral("0.0000");
        QTest::newRow("quantity 0") << zero.xml() << QStringLiteral("item 2");
        NfeFixture negative = good;
        negative.items[2].qCom = QStringLiteral("-3.0000");
        QTest::newRow("negative quantity") << negative.xml() << QStringLiteral("quantidade zero ou negativa");
        NfeFixture comma = good;
        // Under the Brazilian settings made current in main, 120,00 is a well-formed number. The
        // row makes sure that the XML is not read by those settings.
        comma.items[0].vProd = QStringLiteral("120,00");
        QTest::newRow("decimal comma") << comma.xml() << QStringLiteral("vProd do item 1");
        NfeFixture none = good;
        none.items.clear();
        QTest::newRow("no items") << none.xml() << QStringLiteral("não tem itens");
        // An entity that would put its text into a name: the declaration is refused.
        QByteArray dtd = good.xml();
        // The text replaced must equal the fixture's XML declaration byte for byte, and the
        // DOCTYPE has to follow it directly, before the root element. Without the declaration of
        // x, the references below would make the document malformed and the refusal would not
        // mention the DTD.
        dtd.replace("<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE nfeProc [<!ENTITY x \"XXXXXXXXXX\">]>");
        dtd.replace("DISTRIBUIDORA AURORA LTDA", "&x;&x;&x;");
        QTest::newRow("DTD with entity") << dtd << QStringLiteral("DTD");
    }
    void refusesWhatIsNoAuthorisedInvoice()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, says);
        const QString refusal = refusalOf(xml);
        QVERIFY2(refusal.contains(says), qPrintable(refusal));
    }

    void refusesFileOverTwentyMegabytes()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("grande.xml"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sets the length to one byte over the limit without building the content in memory.
        QVERIFY(f.resize(kNfeMaxBytes + 1));
        f.close();
        QVERIFY_THROWS_EXCEPTION(NfeRefused, readNfeFile(path));
        // The same path now holds a normal document and is read, so the limit does not get in the
        // way of ordinary files.
        QVERIFY(threeItemNfe().writeTo(path));
        QCOMPARE(readNfeFile(path).numero, 4521);
    }

    void accessKeyCheckDigit_data()
    {
        QTest::addColumn<QString>("first43");
        QTest::addColumn<int>("digit");
        // Worked out by hand: a remainder of 2 gives 11 − 2; remainders 0 and 1 give 0.
        QTest::newRow("11 - remainder") << QStringLiteral("3982597919074833788762328601290404796669725") << 9;
        // 11 − 0 = 11 and 11 − 1 = 10 do not fit in one digit, which is why both of these
        // remainders end in 0.
        QTest::newRow("remainder 0") << QStringLiteral("6610990695848304011980364942055526678698198") << 0;
        QTest::newRow("remainder 1") << QStringLiteral("9264847564696062307986830784853194130083690") << 0;
    }
    void accessKeyCheckDigit()
    {
        QFETCH(QString, first43);
        QFETCH(int, digit);
        // The namespace is needed: inside the class the plain name finds this slot, which hides
        // the function under test.
        QCOMPARE(tavrin::accessKeyCheckDigit(first43), digit);
        QVERIFY(accessKeyValid(first43 + QString::number(digit)));
        // The modulo keeps the wrong digit a single one, 9 turning into 0. Appending 10 would make
        // a key of 45 digits, which could be rejected for its length and not for its check digit.
        QVERIFY(!accessKeyValid(first43 + QString::number((digit + 1) % 10)));
    }

    void findsPartnersByDigitsAndRegistersThemFormatted()
    {
        TestDatabase t;
        addAurora(t.db());
        QCOMPARE(supplierByDocument(t.db(), QStringLiteral("11222333000181")), std::optional<int>(5));
        // The document of the fixture's recipient, which nobody registered as a supplier.
        QCOMPARE(supplierByDocument(t.db(), QStringLiteral("44555666000172")), std::nullopt);

        // A copy of the fixture's issuer with another CNPJ and name. Its address is left alone, so
        // the city, state, CEP and street expected below are still those of the fixture.
        NfeParty p = readNfe(threeItemNfe().xml()).emitente;
        p.cnpj = QStringLiteral("99888777000166");
        // 60 characters, longer than the 40 that are stored: the row keeps the name up to "E
        // PLAS".
        p.nome = QStringLiteral("COMERCIO DE UTILIDADES DOMESTICAS E PLASTICOS BOA VISTA LTDA");
        // The new code follows the 5 inserted by addAurora.
        QCOMPARE(registerSupplier(t.db(), p, QStringLiteral("MARIA")), 6);
        const Record r = t.db()
                             .select(QStringLiteral("SELECT NOME, CNPJ, CIDADE, ESTADO, CEP, ENDERECO, OPERADOR "
                                                    "FROM FORNECEDOR WHERE CODIGO = 6"))
                             .front();
        QCOMPARE(r.value(0).toString(), p.nome.left(40));
        QCOMPARE(r.value(1).toString(), QStringLiteral("99.888.777/0001-66"));
        QCOMPARE(r.value(2).toString(), QStringLiteral("SAO PAULO"));
        QCOMPARE(r.value(3).toString(), QStringLiteral("SP"));
        QCOMPARE(r.value(4).toString(), QStringLiteral("01010-000"));
        QCOMPARE(r.value(5).toString(), QStringLiteral("RUA DAS PALMEIRAS, 120"));
        QCOMPARE(r.value(6).toString(), QStringLiteral("MARIA"));
        // Finds by bare digits the row that registerSupplier has just written with punctuation, so
        // writing and searching agree.
        QCOMPARE(supplierByDocument(t.db(), QStringLiteral("99888777000166")), std::optional<int>(6));
    }

    // The first import: item 1 by its GTIN, the others by the operator (one in boxes of 12).
    // The next invoice of the supplier finds all three by itself, with the factor.
    void linksRememberProductAndFactor()
    {
        TestDatabase t;
        Database &db = t.db();
        addAurora(db);
        Products products(db);
        const NfeDocument doc = readNfe(threeItemNfe().xml());
        const std::vector<ItemMatch> first = matchIncoming(db, 5, doc);
        QCOMPARE(first[0].source, MatchSource::Ean);
        QCOMPARE(first[0].codigo, QStringLiteral("7891234567895"));
        QVERIFY(!first[1].matched());
        QVERIFY(!first[2].matched());
        // CX against UN differs and calls for a factor; item 3 has the same unit as its product
        // and needs none.
        QVERIFY(unitsDiffer(doc.items[1], *chosenProduct(db, QStringLiteral("000010"))));
        QVERIFY(!unitsDiffer(doc.items[2], *chosenProduct(db, QStringLiteral("000020"))));

        const std::vector<ItemMatch> chosen = operatorMatches(db, doc);
        InvoiceHeader h = headerOf(doc, 5);
        postImportedInvoice(db, InvoiceKind::Entrada, h, itemsOf(doc, chosen), recordOf(doc),
                            linksToStore(5, doc, chosen), QDate(2026, 3, 6));
        // Two links for three items: the first was found by its GTIN and needs no link.
        QCOMPARE(count(db, "NFEVINCULO"), 2);
        const Record tampa =
            db.select(QStringLiteral("SELECT ENTRADA, VALOR, PEDIDO FROM ESTFIC WHERE CODIGO = '000010'")).front();
        QCOMPARE(tampa.value(0).toDouble(), 48.0);
        QCOMPARE(tampa.value(1).toDouble(), 45.0 / 48.0);
        QCOMPARE(tampa.value(2).toInt(), 5);
        QCOMPARE(db.scalar(QStringLiteral("SELECT CUSTO FROM PRODUTOS WHERE CODIGO = '7891234567895'")).toDouble(),
                 11.5);

        NfeFixture next = threeItemNfe();
        // This second invoice is only matched, never posted; what it finds comes from the links
        // stored above.
        next.numero = 4600;
        const NfeDocument doc2 = readNfe(next.xml());
        const std::vector<ItemMatch> again = matchIncoming(db, 5, doc2);
        QCOMPARE(again[0].source, MatchSource::Ean);
        QCOMPARE(again[1].source, MatchSource::Link);
        QCOMPARE(again[1].codigo, QStringLiteral("000010"));
        QCOMPARE(again[1].fator, 12.0);
        QCOMPARE(again[2].source, MatchSource::Link);
        QCOMPARE(again[2].codigo, QStringLiteral("000020"));
        // Matches that came from a GTIN or an existing link give nothing new to store.
        QVERIFY(linksToStore(5, doc2, again).empty());
        // Another supplier with the same cProd has no link.
        QVERIFY(!matchIncoming(db, 6, doc2)[1].matched());
    }

    void sameDocumentTwiceIsPostedOnce()
    {
        Matched m;
        Database &db = m.db;
        const NfeDocument &doc = m.doc;
        const std::vector<ItemMatch> &chosen = m.chosen;
        InvoiceHeader h = headerOf(doc, 5);
        // The links are left empty, since this test is about the record of the import and not
        // about NFEVINCULO.
        postImportedInvoice(db, InvoiceKind::Entrada, h, itemsOf(doc, chosen), recordOf(doc), {});
        const Record r = db.select(QStringLiteral("SELECT CHAVE, NUMERO, SERIE, TIPO, PARCEIRO, EMISSAO, OPERADOR, "
                                                  "MOMENTO FROM NFEIMPORTADA"))
                             .front();
        QCOMPARE(r.value(0).toString(), doc.chave);
        QCOMPARE(r.value(1).toInt(), 4521);
        QCOMPARE(r.value(3).toString(), QStringLiteral("E"));
        QCOMPARE(r.value(4).toInt(), 5);
        QCOMPARE(r.value(5).toDate(), QDate(2026, 3, 5));
        QCOMPARE(r.value(6).toString(), QStringLiteral("MARIA"));
        // The date is the day of the import, so today, and not the document's day of issue.
        const QString expected = QStringLiteral("NF-e já importada em ") +
                                 QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) +
                                 QStringLiteral(" por MARIA");
        // Written out instead of using QVERIFY_THROWS_EXCEPTION because the text is compared too.
        // QFAIL records the failure and returns, so it does not end up in the catch.
        try {
            refuseIfImported(db, doc.chave);
            QFAIL("not refused");
        } catch (const NfeAlreadyImported &e) {
            QCOMPARE(e.text(), expected);
        }
        // Posted anyway (a screen opened before the first posting): refused, nothing added.
        InvoiceHeader h2 = headerOf(doc, 5);
        // JOAO tries this time, yet the expected text still names MARIA: the message tells who
        // imported the document first.
        try {
            postImportedInvoice(db, InvoiceKind::Entrada, h2, itemsOf(doc, chosen),
                                recordOf(doc, QStringLiteral("JOAO")), {});
            QFAIL("posted twice");
        } catch (const NfeAlreadyImported &e) {
            QCOMPARE(e.text(), expected);
        }
        QCOMPARE(count(db, "ESTFIC"), 3);
        QCOMPARE(count(db, "NFEIMPORTADA"), 1);
    }

    void interruptedPostLeavesNothing()
    {
        Matched m;
        Database &db = m.db;
        const NfeDocument &doc = m.doc;
        const std::vector<ItemMatch> &chosen = m.chosen;
        InvoiceHeader h = headerOf(doc, 5);
        // The callback gets the index of the item about to be written, so two items are already in
        // when it fails at index 2. The statement runs on the posting's own connection, and its
        // DbError passes out through postImportedInvoice.
        QVERIFY_THROWS_EXCEPTION(
            DbError, postImportedInvoice(db, InvoiceKind::Entrada, h, itemsOf(doc, chosen), recordOf(doc),
                                         linksToStore(5, doc, chosen), QDate::currentDate(), [&](int index) {
                                             if (index == 2) // the database refuses the third item
                                                 db.exec(QStringLiteral("INSERT INTO NOSUCHTABLE VALUES (1)"));
                                         }));
        QCOMPARE(count(db, "ESTFIC"), 0);
        QCOMPARE(count(db, "NFEVINCULO"), 0);
        QCOMPARE(count(db, "NFEIMPORTADA"), 0);
        // Products sets no ESTGERAL, so it may be null, and COALESCE counts that as 0. With an
        // expected value of 0 the tolerance of QCOMPARE vanishes: the sum has to be exactly zero.
        QCOMPARE(db.scalar(QStringLiteral("SELECT SUM(COALESCE(ESTGERAL, 0)) FROM PRODUTOS")).toDouble(), 0.0);
        // With no record left, the same document can be imported again after the failure.
        QCOMPARE(findImported(db, doc.chave), std::nullopt);
    }

    void outgoingMatchesByCodeThenGtin()
    {
        TestDatabase t;
        Database &db = t.db();
        insertProduct(db, QStringLiteral("000300"),
                      {{QStringLiteral("NOME"), QStringLiteral("BALDE")}, {QStringLiteral("CUSTO"), 7.0}});
        Products products(db);
        NfeFixture f = threeItemNfe();
        f.items[2].cProd = QStringLiteral("300"); // the shop's own code, as its other program writes it
        const NfeDocument doc = readNfe(f.xml());
        // The shop must be the issuer of an outgoing invoice. The first CNPJ is the issuer's and
        // gives no refusal; the second is the recipient's and does.
        QCOMPARE(outgoingRefusal(doc, QStringLiteral("11222333000181")), QString());
        QVERIFY(outgoingRefusal(doc, QStringLiteral("44555666000172")).contains(QStringLiteral("não foi emitida")));
        const std::vector<ItemMatch> m = matchOutgoing(db, doc);
        QCOMPARE(m[0].source, MatchSource::Ean);
        QVERIFY(!m[1].matched());
        // The XML says 300 and the product is 000300, so the code is found despite the missing
        // leading zeros.
        QCOMPARE(m[2].source, MatchSource::Code);
        QCOMPARE(m[2].codigo, QStringLiteral("000300"));
        // The quantity is the document's 3, but the value is the product's CUSTO of 7.00 and not
        // the 11.50 that the XML would give.
        const InvoiceItem out = invoiceItemOf(InvoiceKind::Saida, doc.items[2], m[2]);
        QCOMPARE(out.quantidade, 3.0);
        QCOMPARE(out.valor, 7.0);
    }

    // Two stations import the same XML at the same moment on the shared database: it is
    // posted once and the other station is told by whom.
    void twoStationsPostOnce()
    {
        FirebirdServer server;
        QString error;
        if (!server.start(&error))
            QFAIL(qPrintable(QStringLiteral("servidor Firebird: ") + error));
        const QString file = server.dataDir() + QStringLiteral("/nfe.fdb");
        createDatabase(file, QString::fromLatin1(TestDatabase::kInitialPassword));
        // Firebird's form of a remote database name, host before path. createDatabase above takes
        // the plain file path instead.
        const QString name = server.address() + u':' + file;
        {
            Database db;
            db.open(name, server.user(), server.password());
            addAurora(db);
            Products products(db);
        }
        const NfeDocument doc = readNfe(threeItemNfe().xml());
        std::atomic<int> station{0};
        const QStringList failures = runStations(2, server, name, 300, [&](Database &db) {
            // The atomic increment gives one station 0 and the other 1 even if both arrive
            // together. Reading and adding in separate steps could give them the same name.
            const int s = station++;
            const std::vector<ItemMatch> chosen = operatorMatches(db, doc);
            InvoiceHeader h = headerOf(doc, 5);
            postImportedInvoice(db, InvoiceKind::Entrada, h, itemsOf(doc, chosen),
                                recordOf(doc, s == 0 ? QStringLiteral("MARIA") : QStringLiteral("JOAO")),
                                linksToStore(5, doc, chosen));
        });
        // Exactly one station fails, but which one is left to chance, so the next check looks at
        // the start of the message and not at the operator's name.
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].startsWith(QStringLiteral("NF-e já importada em ")), qPrintable(failures[0]));
        Database db;
        db.open(name, server.user(), server.password());
        QCOMPARE(count(db, "ESTFIC"), 3);
        QCOMPARE(count(db, "NFEIMPORTADA"), 1);
        QCOMPARE(count(db, "NFEVINCULO"), 2);
        // 4 boxes of 12, counted once; a second posting would show 96.
        QCOMPARE(db.scalar(QStringLiteral("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '000010'")).toDouble(), 48.0);
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set before any test runs, so that the XML is read with the decimal comma in force, the case
    // in which a number with a period could be misread.
    Regional::setCurrent(Regional::brazilian());
    TestNfe tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_nfe.moc"
