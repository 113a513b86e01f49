// The single movement and the correction rules, without widgets.
#include "FixtureRows.h"
#include "TestDatabase.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Passwords.h"
#include "stock/Correction.h"
#include "stock/Movement.h"

#include "data/Row.h"
#include <QTest>

// Lets CardEdit be a column of a QtTest data table. The macro has to stand outside every
// namespace, hence the qualified name.
Q_DECLARE_METATYPE(tavrin::CardEdit)

using namespace tavrin;
using namespace tavrin::test;

namespace {

// Passed to the calls that take a current day, so results do not depend on the clock. It lies
// after the card dates used here.
const QDate kToday(2009, 1, 20);

// Returns the card row with the highest ID, or an empty Record when there is none. The tests index
// it by position: 0 CODIGO, 1 DATA, 2 HISTORICO, 3 ENTRADA, 4 SAIDA, 5 NFISCAL, 6 PEDIDO, 7
// VENDEDOR, 8 VALOR, 9 CLIENTE, 10 CCUSTO. Add new columns at the end.
Record lastCard(Database &db)
{
    const auto rows = db.select(QStringLiteral("SELECT CODIGO, DATA, HISTORICO, ENTRADA, SAIDA, NFISCAL, PEDIDO, "
                                               "VENDEDOR, VALOR, CLIENTE, CCUSTO FROM ESTFIC ORDER BY ID DESC ROWS 1"));
    return rows.empty() ? Record() : rows.front();
}

// Positions: 0 ESTGERAL, 1 MEDIO, 2 CUSTO. The product must exist, because front() is taken
// without a check.
Record productRow(Database &db, const QString &code)
{
    return db.select(QStringLiteral("SELECT ESTGERAL, MEDIO, CUSTO FROM PRODUTOS WHERE CODIGO = ?"), {code}).front();
}

int count(Database &db, const QString &sql, const QVariantList &params = {})
{
    return db.scalar(sql, params).toInt();
}

// Builds an entry as the screen's boxes would hold it, numbers and date still as text. The default
// cost of 5 differs from the 4 stored on the product, so a test can tell which of the two was
// written.
MovementInput entry(const QString &code, const QString &qty, const QString &cost = QStringLiteral("5"))
{
    MovementInput in;
    in.codigo = code;
    in.dataText = QStringLiteral("15/01/09");
    in.historico = QStringLiteral("COMPRA");
    in.tipo = QStringLiteral("1");
    in.quantidadeText = qty;
    in.custoText = cost;
    in.ccustoText = QStringLiteral("0");
    in.fornecedorText = QStringLiteral("7");
    in.nomeMostrado = QStringLiteral("PARAFUSO");
    return in;
}

// An entry turned into an exit: type "0" and no supplier. The typed cost and the cost centre "0"
// stay as entry() set them.
MovementInput exitOf(const QString &code, const QString &qty)
{
    MovementInput in = entry(code, qty);
    in.tipo = QStringLiteral("0");
    in.fornecedorText.clear();
    return in;
}

} // namespace

class TestMovement : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and each data row, so every case starts from the
    // same rows. The product has ESTGERAL 4 but no card rows: its stored total and its card
    // balance are separate figures, and the tests below rely on their being different.
    void init()
    {
        t = std::make_unique<TestDatabase>();
        Database &db = t->db();
        insertProduct(db, QStringLiteral("000045"),
                      {{QStringLiteral("NOME"), QStringLiteral("PARAFUSO")},
                       {QStringLiteral("CUSTO"), 4.0},
                       {QStringLiteral("FORNECEDOR"), 7},
                       {QStringLiteral("ESTGERAL"), 4.0},
                       {QStringLiteral("MINIMO"), 3.0}});
        insertSupplier(db, 7, QStringLiteral("FORNECEDOR SETE"));
        insertClient(db, 12, QStringLiteral("CLIENTE DOZE"));
        insertRow(db, QStringLiteral("GENERO"), QStringLiteral("Genero"),
                  {{QStringLiteral("CODIGO"), 3}, {QStringLiteral("GENERO"), QStringLiteral("OFICINA")}});
    }
    void cleanup() { t.reset(); }

    // The typed "45" is stored as 000045. An entry fills ENTRADA and leaves SAIDA null, puts the
    // supplier in PEDIDO, and leaves CCUSTO null although the input carried "0".
    void entryWritesSupplierAndOneLink()
    {
        Database &db = t->db();
        MovementInput in = entry(QStringLiteral("45"), QStringLiteral("10"));
        in.clienteText = QStringLiteral("12");
        postMovement(db, in, QStringLiteral("ANA"), {}, kToday);
        Record r = lastCard(db);
        QCOMPARE(r.value(0).toString(), QStringLiteral("000045"));
        QCOMPARE(r.value(1).toDate(), QDate(2009, 1, 15));
        QCOMPARE(r.value(3).toDouble(), 10.0);
        QVERIFY(r.value(4).isNull());
        QCOMPARE(r.value(5).toInt(), 12); // NFISCAL is the client number
        QCOMPARE(r.value(6).toInt(), 7);
        QVERIFY(r.value(7).isNull());
        QCOMPARE(r.value(8).toDouble(), 5.0);
        QCOMPARE(r.value(9).toInt(), 12);
        QVERIFY(r.value(10).isNull());
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM FORNEPROD WHERE PROD = '000045' AND FORNE = 7 "
                                          "AND DATA = '2009-01-15' AND NOME = 'FORNECEDOR SETE'")),
                 1);
        // Same supplier, product and date again: the link in FORNEPROD is not doubled, while the
        // stock still grows, 4 + 10 + 1 = 15.
        postMovement(db, entry(QStringLiteral("000045"), QStringLiteral("1")), QStringLiteral("ANA"), {}, kToday);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM FORNEPROD")), 1);
        QCOMPARE(productRow(db, QStringLiteral("000045")).value(0).toDouble(), 15.0);
        // The whole text would have 41 characters, so the cut at 40 takes the last letter of
        // PARAFUSO.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM LOGS WHERE HISTORICO = ? AND USUARIO = 'ANA'"),
                       {QStringLiteral("Movimentou Produdo Entrada Qt 10 PARAFUS")}), // cut to 40
                 1);
    }

    // A type other than exactly "1" posts an entry but links no supplier.
    void entryOfOtherTypeLinksNoSupplier()
    {
        Database &db = t->db();
        MovementInput in = entry(QStringLiteral("45"), QStringLiteral("2"));
        // A blank type still writes ENTRADA, so the test for an exit and the test for linking a
        // supplier are not each other's opposite.
        in.tipo = QStringLiteral(" ");
        postMovement(db, in, QStringLiteral("ANA"), {}, kToday);
        QCOMPARE(lastCard(db).value(3).toDouble(), 2.0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM FORNEPROD")), 0);
    }

    void exitWithEmptyCostCentreAndWarning()
    {
        Database &db = t->db();
        MovementInput in = exitOf(QStringLiteral("45"), QStringLiteral("10"));
        in.ccustoText.clear();
        in.saldoMostrado = 4;
        QStringList warnings;
        postMovement(
            db, in, QStringLiteral("ANA"), [&](const QString &w) { warnings << w; }, kToday);
        Record r = lastCard(db);
        QCOMPARE(r.value(10).toInt(), 0);
        // toInt() gives 0 for a null as well, so this second check is what proves that an empty
        // cost centre is stored as a real 0.
        QVERIFY(!r.value(10).isNull());
        QCOMPARE(r.value(1).toDate(), QDate(2009, 1, 15));
        QVERIFY(r.value(3).isNull());
        QCOMPARE(r.value(4).toDouble(), 10.0);
        // With no supplier on an exit, PEDIDO stays null.
        QVERIFY(r.value(6).isNull());
        QCOMPARE(r.value(8).toDouble(), 5.0); // the cost field as shown
        QCOMPARE(productRow(db, QStringLiteral("000045")).value(0).toDouble(), -6.0);
        // The screen showed 4 and 10 go out, so the warning speaks of -6, which is below the
        // minimum of 3. The posting is stored all the same: this is a notice, not a refusal.
        QCOMPARE(warnings, QStringList{QStringLiteral("Produto com estoque inferior ao menimo. \nmenimo: 3"
                                                      "   Estoque atual: -6")});
        // "Saida" is two letters shorter than "Entrada", so this text has 39 characters and keeps
        // the full name.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM LOGS WHERE HISTORICO = ?"),
                       {QStringLiteral("Movimentou Produdo Saida Qt 10 PARAFUSO")}),
                 1);
    }

    // The average weighs the card balance read when the posting is stored, rounded to one
    // decimal, not the figure the screen showed before another station posted.
    void averageWeighsTheBalanceAtPosting()
    {
        Database &db = t->db();
        db.exec(QStringLiteral("UPDATE PRODUTOS SET MEDIO = 5"));
        // 10.04 is chosen to make the rounding visible: unrounded, the average would be 130.2 /
        // 20.04, about 6.497, and the comparison with 6.5 would fail.
        insertCard(db, QStringLiteral("000045"), QDate(2009, 1, 2), {{QStringLiteral("ENTRADA"), 10.04}});
        MovementInput in = entry(QStringLiteral("45"), QStringLiteral("10"), QStringLiteral("8"));
        // A shown balance of 0 would give an average of 8, so using the screen's figure by mistake
        // cannot pass unnoticed. ESTGERAL, at 4, would not give 6.5 either.
        in.saldoMostrado = 0;
        postMovement(db, in, QStringLiteral("ANA"), {}, kToday);
        // (5 × 10,0 + 10 × 8) / 20 = 6,5
        QCOMPARE(productRow(db, QStringLiteral("000045")).value(1).toDouble(), 6.5);
        // The product's cost, 4 until now, takes the cost of this entry.
        QCOMPARE(productRow(db, QStringLiteral("000045")).value(2).toDouble(), 8.0);
    }

    // A kit posts one card row per component, with quantity = kits × component quantity, and does
    // not store a row for the kit itself.
    void kitPostsComponentsWithLogRows()
    {
        Database &db = t->db();
        insertProduct(db, QStringLiteral("000046"), {{QStringLiteral("CUSTO"), 2.5}});
        db.exec(QStringLiteral("INSERT INTO KITMASTER (CODIGO, NOME, VALOT) VALUES ('K1', 'JOGO', 30)"));
        db.exec(QStringLiteral("INSERT INTO KITPROD (CODIGO, CODPROD, QUANT) VALUES ('K1', '000045', 2)"));
        db.exec(QStringLiteral("INSERT INTO KITPROD (CODIGO, CODPROD, QUANT) VALUES ('K1', '000046', 0.5)"));
        // kitCodeOf() drops the slash and the blanks around it, so " / K1 " finds the kit stored
        // as K1.
        const auto kit = findKit(db, kitCodeOf(QStringLiteral(" / K1 ")));
        QVERIFY(kit);
        QCOMPARE(kit->nome, QStringLiteral("JOGO"));
        QCOMPARE(kit->valot, 30.0);

        MovementInput in = exitOf(QStringLiteral("/K1"), QStringLiteral("3"));
        in.ccustoText = QStringLiteral("3");
        in.nomeMostrado = QStringLiteral("[KIT] JOGO");
        const auto result = postMovement(db, in, QStringLiteral("ANA"), {}, kToday);
        QCOMPARE(result.cardIds.size(), size_t(2));
        const auto rows = db.select(QStringLiteral("SELECT CODIGO, SAIDA, VALOR, CCUSTO FROM ESTFIC ORDER BY ID"));
        QCOMPARE(rows.size(), size_t(2));
        // 3 kits × 2 pieces = 6. The value is the component's own cost of 4, neither the typed 5
        // nor the kit's 30.
        QCOMPARE(rows[0].value(1).toDouble(), 6.0);
        QCOMPARE(rows[0].value(2).toDouble(), 4.0);
        // A fractional component quantity is kept: 3 × 0.5 = 1.5.
        QCOMPARE(rows[1].value(1).toDouble(), 1.5);
        QCOMPARE(rows[1].value(3).toInt(), 3);
        QCOMPARE(productRow(db, QStringLiteral("000045")).value(0).toDouble(), 4.0); // ESTGERAL unchanged
        const auto logs = db.select(QStringLiteral("SELECT HISTORICO FROM LOGS ORDER BY ID"));
        QCOMPARE(logs.size(), size_t(2));
        // One log row per component. The quantity is the computed one with three decimals, where a
        // single movement logs "10". The cut at 40 falls just after the blank that follows [KIT],
        // so the kit's name is lost.
        QCOMPARE(logs[0].value(0).toString(), QStringLiteral("Movimentou Produdo Saida Qt 6,000 [KIT] ")); // cut to 40
        QCOMPARE(logs[1].value(0).toString(), QStringLiteral("Movimentou Produdo Saida Qt 1,500 [KIT] "));
    }

    // An unknown product or kit is refused with nothing stored, the log row included.
    void unknownCodeStoresNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("product") << QStringLiteral("99");
        QTest::newRow("kit") << QStringLiteral("/NADA");
        QTest::newRow("overlong") << QStringLiteral("123456789012345678");
    }
    void unknownCodeStoresNothing()
    {
        QFETCH(QString, code);
        Database &db = t->db();
        // Called without a warning callback or a day, so the defaults of postMovement() are
        // exercised here too.
        QVERIFY_THROWS_EXCEPTION(Error, postMovement(db, entry(code, QStringLiteral("1")), QStringLiteral("ANA")));
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ESTFIC")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM LOGS")), 0);
    }

    // A date that is not a real day or a quantity that does not read (or is 0) would post a
    // card row that no balance counts, or a movement of nothing: refused, nothing stored.
    void badDateOrQuantityIsRefused_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("message");
        // The column holds the box as an int, which QtTest can store and print without having to
        // know the enum.
        const int data = int(PostingInputError::Box::Data);
        const int qty = int(PostingInputError::Box::Quantidade);
        QTest::newRow("31 February") << "45"
                                     << "31/02/09"
                                     << "5" << data << "Data inválida: 31/02/09";
        QTest::newRow("zero date") << "45"
                                   << "00/00/00"
                                   << "5" << data << "Data inválida: 00/00/00";
        QTest::newRow("no date") << "45"
                                 << ""
                                 << "5" << data << "Informe a data.";
        // "1O" must be refused whole; reading the leading 1 and ignoring the rest would post a
        // wrong quantity.
        QTest::newRow("letter O for zero") << "45"
                                           << "15/01/09"
                                           << "1O" << qty << "Quantidade inválida: 1O";
        QTest::newRow("zero") << "45"
                              << "15/01/09"
                              << "0,00" << qty << "Quantidade inválida: 0,00";
        // A lone blank counts as empty and gets the request to fill the box in, not the message
        // for an invalid quantity.
        QTest::newRow("empty") << "45"
                               << "15/01/09"
                               << " " << qty << "Informe a quantidade.";
        // The text reads as a number, exponent included, but the limit is on the size regardless
        // of sign: -2,000,000,000 is refused with its own message.
        QTest::newRow("beyond a billion") << "45"
                                          << "15/01/09"
                                          << "-2e9" << qty << "Quantidade: o valor não pode passar de 1.000.000.000.";
        // The same checks have to hold on the kit path, which writes its rows from the components
        // and not from the typed code.
        QTest::newRow("kit, bad quantity") << "/K1"
                                           << "15/01/09"
                                           << "x" << qty << "Quantidade inválida: x";
        QTest::newRow("kit, bad date") << "/K1"
                                       << "30/02/09"
                                       << "1" << data << "Data inválida: 30/02/09";
    }
    void badDateOrQuantityIsRefused()
    {
        QFETCH(QString, code);
        QFETCH(QString, date);
        QFETCH(QString, quantity);
        QFETCH(int, box);
        QFETCH(QString, message);
        Database &db = t->db();
        db.exec(QStringLiteral("INSERT INTO KITMASTER (CODIGO, NOME, VALOT) VALUES ('K1', 'JOGO', 30)"));
        db.exec(QStringLiteral("INSERT INTO KITPROD (CODIGO, CODPROD, QUANT) VALUES ('K1', '000045', 2)"));
        // Both directions run on the same database. As neither may store anything, the counts
        // after the loop cover the two of them together.
        for (const QString &tipo : {QStringLiteral("0"), QStringLiteral("1")}) {
            MovementInput in = entry(code, quantity);
            in.tipo = tipo;
            in.dataText = date;
            bool warned = false;
            try {
                postMovement(
                    db, in, QStringLiteral("ANA"), [&](const QString &) { warned = true; }, kToday);
                // Reached when nothing was thrown. An exception of another type is not caught
                // below, so it fails the test as well.
                QFAIL("posted");
            } catch (const PostingInputError &e) {
                QCOMPARE(e.text(), message);
                QCOMPARE(int(e.box()), box);
            }
            // The input is refused before the minimum stock is considered, so the operator gets
            // one message and not a warning about a posting that never happens.
            QVERIFY(!warned);
        }
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ESTFIC")), 0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM LOGS")), 0);
        QCOMPARE(productRow(db, QStringLiteral("000045")).value(0).toDouble(), 4.0);
    }

    // A negative quantity is a movement the other way: taken as typed.
    void negativeQuantityIsTaken()
    {
        Database &db = t->db();
        postMovement(db, exitOf(QStringLiteral("45"), QStringLiteral("-2,5")), QStringLiteral("ANA"), {}, kToday);
        // The sign stays in SAIDA; the amount is not turned into an entry. The stock follows by
        // plain subtraction: 4 - (-2.5) = 6.5.
        QCOMPARE(lastCard(db).value(4).toDouble(), -2.5);
        QCOMPARE(productRow(db, QStringLiteral("000045")).value(0).toDouble(), 6.5);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM LOGS WHERE HISTORICO = ?"),
                       {QStringLiteral("Movimentou Produdo Saida Qt -2,5 PARAFUS")}), // cut to 40
                 1);
    }

    void lookups()
    {
        Database &db = t->db();
        insertRow(db, QStringLiteral("GENERO"), QStringLiteral("Genero"),
                  {{QStringLiteral("CODIGO"), 1234}, {QStringLiteral("GENERO"), QStringLiteral("LOJA")}});
        const QStringList choices = costCentreLines(db);
        // The code is right-aligned in ten columns, nine blanks before 3 and six before 1234, so
        // the names line up in the list. costCentreCodeOfLine() undoes this and returns the bare
        // code.
        QCOMPARE(choices, (QStringList{QStringLiteral("         3 - OFICINA"), QStringLiteral("      1234 - LOJA")}));
        QCOMPARE(costCentreCodeOfLine(choices[1]), QStringLiteral("1234"));
        QCOMPARE(costCentreName(db, QStringLiteral(" 3")), QStringLiteral("OFICINA"));
        // A code that is no number yields no name, the same answer as a number that is not found,
        // so a caller has one case to handle.
        QVERIFY(!costCentreName(db, QStringLiteral("X")));
        QCOMPARE(supplierName(db, QStringLiteral("7")), QStringLiteral("FORNECEDOR SETE"));
        QVERIFY(!supplierName(db, QStringLiteral("8")));
        QCOMPARE(clientName(db, QStringLiteral("12")), QStringLiteral("CLIENTE DOZE"));
        // A code of digits alone is trimmed and padded to six places. With a letter in it, the
        // outer blanks go and the inner one stays. A leading slash marks a kit, so "/45" must not
        // become a product code.
        QCOMPARE(normaliseMovementCode(QStringLiteral(" 45 ")), QStringLiteral("000045"));
        QCOMPARE(normaliseMovementCode(QStringLiteral(" AB 1 ")), QStringLiteral("AB 1"));
        QCOMPARE(normaliseMovementCode(QStringLiteral("/45")), QStringLiteral("/45"));
        const auto p = movementProduct(db, QStringLiteral("000045"), kToday);
        QVERIFY(p);
        QCOMPARE(p->fornecedor, QStringLiteral("7"));
        QCOMPARE(p->custo, 4.0);
    }

    // Three things must hold together: the name exists, the password matches and MASTER is "S".
    // The accepted row also shows that blanks around the name and the case of both name and
    // password do not matter.
    void masterUser_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("master") << QStringLiteral(" chefe ") << QStringLiteral("segredo") << true;
        QTest::newRow("wrong password") << QStringLiteral("CHEFE") << QStringLiteral("OUTRA") << false;
        QTest::newRow("not master") << QStringLiteral("CAIXA") << QStringLiteral("SEGREDO") << false;
        QTest::newRow("unknown") << QStringLiteral("NINGUEM") << QStringLiteral("SEGREDO") << false;
    }
    void masterUser()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        Database &db = t->db();
        // Both users share one password, so "not master" can be refused only on account of the
        // MASTER flag.
        for (const auto &[user, master] : {std::pair{"CHEFE", "S"}, std::pair{"CAIXA", "N"}})
            insertRow(db, QStringLiteral("BRENVIK"), QStringLiteral("SENHA"),
                      {{QStringLiteral("NOME"), QString::fromLatin1(user)},
                       {QStringLiteral("SENHA"), protectPassword(QStringLiteral("SEGREDO"))},
                       {QStringLiteral("MASTER"), QString::fromLatin1(master)}});
        QCOMPARE(masterUserMatches(db, name, password), accepted);
    }

    // A correction changes the card alone: an exit of 5 made 3 raises the balance by 2.
    void correctionChangesTheCardOnly()
    {
        Database &db = t->db();
        insertCard(db, QStringLiteral("000045"), QDate(2009, 1, 2), {{QStringLiteral("ENTRADA"), 10.0}});
        insertCard(db, QStringLiteral("000045"), QDate(2009, 1, 3),
                   {{QStringLiteral("SAIDA"), 5.0}, {QStringLiteral("HISTORICO"), QStringLiteral("VENDA")}});
        auto lines = cardLinesOf(db, QStringLiteral("000045"));
        QCOMPARE(lines.size(), size_t(2));
        // A copy, so it still holds the old values after the update below; the stored row is read
        // again into `after`.
        const CardLine exit = lines[1];
        QVERIFY(!nothingToChange(exit.entrada, exit.saida, QString(), QStringLiteral("3")));
        // The boxes come in the order date, history, entrada, saida, cost centre. The empty
        // entrada is stored as null, not as 0.
        updateCardLine(db, exit.id,
                       {QStringLiteral("04/01/09"), QStringLiteral("VENDA CORRIGIDA"), QString(), QStringLiteral("3"),
                        QStringLiteral("2")});
        const CardLine after = cardLine(db, exit.id);
        QCOMPARE(after.saida.toDouble(), 3.0);
        QVERIFY(after.entrada.isNull());
        QCOMPARE(after.data.toDate(), QDate(2009, 1, 4));
        QCOMPARE(after.ccusto.toInt(), 2);
        // 10 - 3 = 7 on the card, while the product keeps its ESTGERAL of 4. After the delete
        // further down only the exit is left, hence -3.
        QCOMPARE(SaldoEstoque(db, QStringLiteral("000045"), kToday), 7.0);
        QCOMPARE(productRow(db, QStringLiteral("000045")).value(0).toDouble(), 4.0);

        deleteCardLine(db, lines[0].id);
        QCOMPARE(SaldoEstoque(db, QStringLiteral("000045"), kToday), -3.0);
        QCOMPARE(productRow(db, QStringLiteral("000045")).value(0).toDouble(), 4.0);
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM LOGS")), 0);
    }

    // A box that does not read is refused with a message and the row keeps its values.
    void correctionRefusesUnreadableBoxes_data()
    {
        QTest::addColumn<CardEdit>("edit");
        QTest::addColumn<QString>("message");
        QTest::newRow("date") << CardEdit{QStringLiteral("31/02/09"), QStringLiteral("X"), QStringLiteral("1"), {}, {}}
                              << QStringLiteral("'31/02/09' não é uma data válida");
        QTest::newRow("entrada")
            << CardEdit{QStringLiteral("01/02/09"), QStringLiteral("X"), QStringLiteral("1O"), {}, {}}
            << QStringLiteral("'1O' não é um número válido (Entrada)");
        // The empty date raises no error, so the fault reported is the cost centre: 2,5 is a
        // number but not a whole one.
        QTest::newRow("ccusto") << CardEdit{{}, QStringLiteral("X"), {}, QStringLiteral("2"), QStringLiteral("2,5")}
                                << QStringLiteral("'2,5' não é um número válido (C. Custo)");
    }
    void correctionRefusesUnreadableBoxes()
    {
        QFETCH(CardEdit, edit);
        QFETCH(QString, message);
        Database &db = t->db();
        insertCard(db, QStringLiteral("000045"), QDate(2009, 1, 2),
                   {{QStringLiteral("ENTRADA"), 10.0}, {QStringLiteral("HISTORICO"), QStringLiteral("COMPRA")}});
        const CardLine before = cardLinesOf(db, QStringLiteral("000045")).front();
        // cardEditError() gives the message without touching the database, and updateCardLine()
        // must refuse the same edit by itself, so a caller that skips the first check cannot store
        // a bad row.
        QCOMPARE(cardEditError(edit), std::optional<QString>(message));
        QVERIFY_THROWS_EXCEPTION(ConversionError, updateCardLine(db, before.id, edit));
        // The history "X" was readable, yet it must not be stored either: the edit is taken whole
        // or not at all.
        const CardLine after = cardLine(db, before.id);
        QCOMPARE(after.historico, QStringLiteral("COMPRA"));
        QCOMPARE(after.entrada.toDouble(), 10.0);
        QCOMPARE(after.data.toDate(), QDate(2009, 1, 2));
    }

    // The arguments are the stored entrada and saida, then the two typed texts. A row without
    // quantities and an unreadable text count as nothing to change, not as an error; so does -5
    // typed against a stored entrada of 5.
    void nothingToChangeRule()
    {
        QVERIFY(nothingToChange(QVariant(), QVariant(), QStringLiteral(""), QStringLiteral("X")));
        QVERIFY(nothingToChange(5.0, QVariant(), QStringLiteral("-5"), QString()));
        QVERIFY(!nothingToChange(QVariant(), 5.0, QString(), QStringLiteral("3")));
    }

private:
    // Made in init() and dropped in cleanup(), so it is null between tests and no rows pass from
    // one to the next.
    std::unique_ptr<TestDatabase> t;
};

// Runs on a core application without a display, which keeps the stock rules free of widgets: a
// test that made one here would abort.
QTEST_GUILESS_MAIN(TestMovement)
#include "tst_movement.moc"
