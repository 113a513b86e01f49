// Zeroing the tables group by group, each group whole or not at all; the company row and
// its session copy; the logo rendered into the picture area and saved as a bitmap; the
// help topics of this program.
#include "support/FixtureRows.h"
#include "support/TestDatabase.h"

#include "data/Settings.h"
#include "maintenance/Company.h"
#include "maintenance/HelpTopics.h"
#include "maintenance/Logo.h"
#include "maintenance/Zeroing.h"
#include "shell/OperatorSession.h"

#include <QFile>
#include <QImageReader>
#include <QtTest>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// The table name is joined into the SQL text because a statement parameter can stand for a value
// but not for a table, so callers pass literal names.
int count(Database &db, const char *table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
}

// Two products with stock, their card, an order with items, a client, a supplier with a
// product link, a family and a log row (never touched).
void fill(Database &db)
{
    // Both stocks differ from zero, one above and one below, so a later check for ESTGERAL <> 0
    // would find either product if its counter were missed.
    insertProduct(db, QStringLiteral("000001"), {{"ESTGERAL", 5.0}});
    insertProduct(db, QStringLiteral("000002"), {{"ESTGERAL", -2.0}});
    insertCard(db, QStringLiteral("000001"), QDate(2024, 1, 2), {{"ENTRADA", 5.0}});
    insertCard(db, QStringLiteral("000002"), QDate(2024, 1, 2), {{"SAIDA", 2.0}});
    insertRow(db, QStringLiteral("COMPRAS"), QStringLiteral("Compras"), {{"CODIGO", 1}});
    insertRow(db, QStringLiteral("COMPPED"), QStringLiteral("PedCompras"), {{"CODPED", 1}, {"CODIGO", "000001"}});
    insertClient(db, 1, QStringLiteral("CLIENTE"));
    insertSupplier(db, 1, QStringLiteral("FORNECEDOR"));
    insertRow(db, QStringLiteral("FORNEPROD"), QStringLiteral("ForProd"), {{"FORNE", 1}, {"PROD", "000001"}});
    insertRow(db, QStringLiteral("TIPOS"), QStringLiteral("Tipo"), {{"CODIGO", 1}, {"NOME", "FAMILIA"}});
    insertRow(db, QStringLiteral("LOGS"), QStringLiteral("Logs"), {{"HISTORICO", "ENTRADA"}});
}

// Builds the choice array for runZeroing from the groups named. Each enumerator serves directly as
// an index, so its value has to stay below kZeroGroups.
std::array<bool, kZeroGroups> only(std::initializer_list<ZeroGroup> groups)
{
    // The empty braces set every entry to false. Without them the groups not named would hold
    // indeterminate values and could be zeroed by chance.
    std::array<bool, kZeroGroups> out{};
    for (ZeroGroup g : groups)
        out[size_t(g)] = true;
    return out;
}

} // namespace

// Slots that touch tables open their own TestDatabase, so the rows, triggers and deletions of one
// do not reach another and the slots can run singly.
class TestMaintenance : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs this with zeroingGroups by the _data suffix and runs that slot once for each
    // row. The numbers in the first column are indices into the choice array.
    void zeroingGroups_data()
    {
        QTest::addColumn<QList<int>>("groups");
        QTest::addColumn<QList<int>>("left"); // PRODUTOS ESTFIC COMPRAS COMPPED CLIENTES FORNECEDOR FORNEPROD
        // The value -1.0 says that product 000001 no longer exists, which keeps a deleted product
        // apart from one whose stock was reset to 0.0.
        QTest::addColumn<double>("stockOfFirst");
        QTest::newRow("products also empty the card") << QList<int>{0} << QList<int>{0, 0, 1, 1, 1, 1, 1} << -1.0;
        // The two products remain, but the stock of the first goes from 5.0 to 0.0, because an
        // emptied card has no movements left to account for it.
        QTest::newRow("card alone resets the counters") << QList<int>{1} << QList<int>{2, 0, 1, 1, 1, 1, 1} << 0.0;
        QTest::newRow("purchases") << QList<int>{2} << QList<int>{2, 2, 0, 0, 1, 1, 1} << 5.0;
        // Two groups are chosen at once. The product link in FORNEPROD goes with them, hence the
        // three zeros at the end.
        QTest::newRow("clients and suppliers") << QList<int>{3, 4} << QList<int>{2, 2, 1, 1, 0, 0, 0} << 5.0;
        QTest::newRow("nothing chosen") << QList<int>{} << QList<int>{2, 2, 1, 1, 1, 1, 1} << 5.0;
    }
    void zeroingGroups()
    {
        QFETCH(QList<int>, groups);
        QFETCH(QList<int>, left);
        QFETCH(double, stockOfFirst);
        TestDatabase t;
        Database &db = t.db();
        fill(db);
        std::array<bool, kZeroGroups> choices{};
        for (int g : groups)
            choices[size_t(g)] = true;
        QStringList asked;
        runZeroing(db, choices, [&](const QString &q) {
            asked << q;
            return true;
        });
        // One question is asked for each chosen group, so the row with nothing chosen must ask
        // none.
        QCOMPARE(asked.size(), groups.size());
        // The order here has to match the order of the expected counts, since the two lists are
        // compared position by position.
        const char *tables[] = {"PRODUTOS", "ESTFIC", "COMPRAS", "COMPPED", "CLIENTES", "FORNECEDOR", "FORNEPROD"};
        QList<int> counts;
        for (const char *table : tables)
            counts << count(db, table);
        QCOMPARE(counts, left);
        const QVariant stock = db.scalar(QStringLiteral("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '000001'"));
        QCOMPARE(stock.isValid() ? stock.toDouble() : -1.0, stockOfFirst);
        if (groups == QList<int>{1}) // every product, not just those with card rows
            QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS WHERE ESTGERAL <> 0")).toInt(), 0);
        QCOMPARE(count(db, "TIPOS"), 1);
        QCOMPARE(count(db, "LOGS"), 1);
        // The fixture inserts no company row itself, so the one counted here comes with the test
        // database and has to survive every combination of groups.
        QCOMPARE(count(db, "EMPRESA"), 1);
    }

    void questionsInOrderAndNoKeeps()
    {
        TestDatabase t;
        fill(t.db());
        QStringList asked;
        // The callback refuses both times. The second question must still come, which shows that a
        // refusal skips its own group and does not end the run.
        runZeroing(t.db(), only({ZeroGroup::Products, ZeroGroup::Suppliers}), [&](const QString &q) {
            asked << q;
            return false;
        });
        // The list is wrapped in parentheses because the preprocessor would otherwise take the
        // comma inside the braces as a separator between macro arguments.
        QCOMPARE(asked, (QStringList{"Tem Certeza que deseja Excluir cadastro de Produtos ?",
                                     "Tem Certeza que deseja Excluir Cadastro de Fornecedores ?"}));
        QCOMPARE(count(t.db(), "PRODUTOS"), 2);
        QCOMPARE(count(t.db(), "FORNECEDOR"), 1);
    }

    void failedGroupIsKeptWhole()
    {
        TestDatabase t;
        Database &db = t.db();
        fill(db);
        // The database refuses the second step of a group: resetting the counters after the
        // card is emptied, then deleting the supplier links after the suppliers.
        db.exec(QStringLiteral("CREATE EXCEPTION RECUSADO 'gravação recusada'"));
        // The trigger names the exception, so the exception has to be created first. It fires on
        // updates alone, which lets the delete from the card succeed before the counter reset is
        // refused.
        db.exec(QStringLiteral("CREATE TRIGGER RECUSA_PRODUTOS FOR PRODUTOS BEFORE UPDATE AS "
                               "BEGIN EXCEPTION RECUSADO; END"));
        const auto yes = [](const QString &) { return true; };
        try {
            runZeroing(db, only({ZeroGroup::StockCard, ZeroGroup::Clients}), yes);
            // Reached only when runZeroing returns normally; QFAIL then records the failure and
            // leaves the slot.
            QFAIL("no error");
        } catch (const DbError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("gravação recusada")), qPrintable(e.text()));
        }
        // The card is kept with the counters it matches; the later group was not reached.
        QCOMPARE(count(db, "ESTFIC"), 2);
        QCOMPARE(db.scalar(QStringLiteral("SELECT ESTGERAL FROM PRODUTOS WHERE CODIGO = '000001'")).toDouble(), 5.0);
        QCOMPARE(count(db, "CLIENTES"), 1);

        // Groups emptied before a failure stay emptied.
        db.exec(QStringLiteral("CREATE TRIGGER RECUSA_FORNEPROD FOR FORNEPROD BEFORE DELETE AS "
                               "BEGIN EXCEPTION RECUSADO; END"));
        // The client row is still there because the earlier run stopped before its group. Now the
        // clients are deleted and stay deleted, while the refused link delete also brings back the
        // supplier row removed just before it.
        QVERIFY_THROWS_EXCEPTION(DbError, runZeroing(db, only({ZeroGroup::Clients, ZeroGroup::Suppliers}), yes));
        QCOMPARE(count(db, "CLIENTES"), 0);
        QCOMPARE(count(db, "FORNECEDOR"), 1);
        QCOMPARE(count(db, "FORNEPROD"), 1);
    }

    void choiceBoxes()
    {
        // A box keeps S or N; other content, a null string included, falls back to N, so a slip of
        // the keyboard cannot choose a group.
        QCOMPARE(choiceWhenLeft(QStringLiteral("X")), QStringLiteral("N"));
        QCOMPARE(choiceWhenLeft(QString()), QStringLiteral("N"));
        QCOMPARE(choiceWhenLeft(QStringLiteral("S")), QStringLiteral("S"));
        QCOMPARE(choiceWhenLeft(QStringLiteral("N")), QStringLiteral("N"));
        QVERIFY(chosen(QStringLiteral("S")));
        QVERIFY(!chosen(QStringLiteral("N")));
        // The comparison is case sensitive, so a typed letter has to be put in upper case before
        // it gets here.
        QVERIFY(!chosen(QStringLiteral("s")));
    }

    void companyRowAndSession()
    {
        TestDatabase t;
        Database &db = t.db();
        // The values are matched to the members by position. The fourth is the state and the last
        // the state registration, as the session checks below rely on.
        const CompanyRow typed{"FERRAGENS SILVA LTDA", "RUA DAS FLORES, 100", "SAO PAULO", "SP",
                               "12.345.678/0001-90",   "123.456.789.110"};
        storeCompanyRow(db, typed);
        QCOMPARE(readCompanyRow(db), typed);
        QCOMPARE(count(db, "EMPRESA"), 1);
        // A local session is filled rather than the current one, so the shared session stays as it
        // was.
        OperatorSession s;
        copyToSession(typed, s);
        QCOMPARE(s.companyName, typed.empresa);
        QCOMPARE(s.companyStateRegistration, typed.iestadual);
        QCOMPARE(s.companyState, QStringLiteral("SP"));

        // Text longer than its column is cut; an emptied table gets its row back.
        db.exec(QStringLiteral("DELETE FROM EMPRESA"));
        // With no row to read the result is a default row and not an error, which is also what
        // lets the store below start from an empty table.
        QCOMPARE(readCompanyRow(db), CompanyRow{});
        CompanyRow longer = typed;
        // Three letters go to a column that holds two. Firebird raises an error for overlong text,
        // so the cut to SA has to happen before the value reaches the statement.
        longer.estado = QStringLiteral("SAO");
        storeCompanyRow(db, longer);
        QCOMPARE(count(db, "EMPRESA"), 1);
        QCOMPARE(readCompanyRow(db).estado, QStringLiteral("SA"));
    }

    void logoSizes()
    {
        // The list counts from zero while its labels count from one, so index 2 carries the label
        // that starts with 3.
        QCOMPARE(logoScreenSizes().at(2), QStringLiteral("3 - 1280 x 768"));
        QCOMPARE(logoWindowSize(0), QSize(800, 500));
        QCOMPARE(logoWindowSize(1), QSize(1024, 700));
        QCOMPARE(logoWindowSize(3), QSize(1366, 700));
        // The picture area keeps the width of the window and gives up 20 rows of its height: 500
        // becomes 480 and 700 becomes 680.
        QCOMPARE(logoPictureArea(logoWindowSize(0)), QSize(800, 480));
        QCOMPARE(logoPictureArea(logoWindowSize(2)), QSize(1280, 680));
    }

    void logoKeepsProportionsAndMargins()
    {
        // A tall narrow picture: centred, the margins beside it part of the logo.
        QImage tall(100, 400, QImage::Format_RGB32);
        tall.fill(Qt::red);
        const QColor grey(240, 240, 240);
        const QImage logo = renderLogo(tall, QSize(800, 480), grey);
        QCOMPARE(logo.size(), QSize(800, 480));
        QCOMPARE(logo.pixelColor(400, 240), QColor(Qt::red));
        // Row 2 is already red, so the picture fills the full height and leaves margins only at
        // its sides.
        QCOMPARE(logo.pixelColor(400, 2), QColor(Qt::red));
        QCOMPARE(logo.pixelColor(10, 240), grey);
        QCOMPARE(logo.pixelColor(790, 240), grey);
        // 100 x 400 fitted into 480 rows is 120 wide, from column 340.
        QCOMPARE(logo.pixelColor(338, 240), grey);
        // The picture covers columns 340 to 459. The samples lie a few pixels off both edges so
        // that rounding or blending at the border does not decide the result.
        QCOMPARE(logo.pixelColor(342, 240), QColor(Qt::red));
        QCOMPARE(logo.pixelColor(457, 240), QColor(Qt::red));
        QCOMPARE(logo.pixelColor(462, 240), grey);

        // A wide small picture is enlarged to the width.
        QImage wide(64, 16, QImage::Format_RGB32);
        wide.fill(Qt::blue);
        // The smaller factor wins: 1280 / 64 is 20 and 680 / 16 is 42.5, so the picture becomes
        // 1280 x 320 and covers rows 180 to 499. Row 340 is therefore blue and row 10 is margin.
        const QImage big = renderLogo(wide, QSize(1280, 680), grey);
        QCOMPARE(big.pixelColor(2, 340), QColor(Qt::blue));
        QCOMPARE(big.pixelColor(640, 10), grey);

        // Saved as a Windows bitmap where the main window reads it.
        QTemporaryDir dir;
        Settings settings(dir.path());
        const QString path = logoFilePath(settings);
        QCOMPARE(QFileInfo(path).fileName().toLower(), QStringLiteral("templogo.bmp"));
        QVERIFY(saveLogo(big, path));
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("bmp"));
        QCOMPARE(reader.size(), QSize(1280, 680));
        QString error;
        // The folder no/such does not exist, so the file cannot be created. The failure comes back
        // as false, with the reason in the last argument, which a caller may leave out as above.
        QVERIFY(!saveLogo(big, dir.filePath(QStringLiteral("no/such/templogo.bmp")), &error));
        QVERIFY(!error.isEmpty());
    }

    void helpTopicsOfThisProgram()
    {
        TestDatabase t;
        QVERIFY(helpTopics(t.db()).empty());
        // This makes 6200 characters over 200 lines, enough to show a text that is shortened,
        // loses its line breaks or has its accents damaged on the way through the table.
        const QString longText = QStringLiteral("Linha de ajuda com acentuação.\n").repeated(200);
        for (const auto &[produto, topico, texto] :
             std::vector<std::tuple<QString, QString, QString>>{{"ESTOQUE", "Entradas", "Como lançar entradas"},
                                                                {"CAIXA", "Caixa", "outro programa"},
                                                                {"ESTOQUE", "Relatórios", longText}})
            t.db().exec(QStringLiteral("INSERT INTO AJUDA (PRODUTO, TOPICO, HISTORICO) VALUES (?, ?, ?)"),
                        {produto, topico, texto});
        const auto topics = helpTopics(t.db());
        // The CAIXA topic is filtered out. The two that remain come in an order that is both
        // alphabetical and that of insertion, so these checks do not tell which of the two
        // applies.
        QCOMPARE(topics.size(), size_t(2));
        QCOMPARE(topics[0].topico, QStringLiteral("Entradas"));
        QCOMPARE(topics[0].historico, QStringLiteral("Como lançar entradas"));
        QCOMPARE(topics[1].topico, QStringLiteral("Relatórios"));
        QCOMPARE(topics[1].historico, longText);
    }
};

// No window is opened here: QImage and QColor work without a window system, so a core application
// is enough.
QTEST_GUILESS_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
