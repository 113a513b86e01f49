// What the report screens share: the progress share, the period check, the family
// chooser, the grouped card balance and the choosers' defaults.
#include "ReportScreenFixture.h"

#include "engine/ReportFrame.h"
#include "stock/CardBalance.h"
#include "ui/Fields.h"
#include "ui/report/ReportWidgets.h"

#include <QProgressBar>
#include <QRadioButton>

using namespace tavrin;
using namespace tavrin::test;

// Qt Test runs a slot with a matching _data slot once per table row, and QFETCH reads the row's
// columns by name and type, so a column renamed or retyped in one place must change in the other.
// The class holds no fields; what a test needs it builds itself.
class TestReportFrame : public QObject {
    Q_OBJECT
private slots:
    // The expected percents follow row * 100 / (rows - 1) cut to a whole number, with row counted
    // from 0: row 1 of 4 gives 100 / 3 = 33, and the last row reaches 100. With one row or none
    // there is no such divisor, hence -1.
    void progress_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("percent"); // -1: the bar stays as it is
        QTest::newRow("first of three") << 0 << 3 << 0;
        QTest::newRow("middle of three") << 1 << 3 << 50;
        QTest::newRow("last of three") << 2 << 3 << 100;
        QTest::newRow("integer division") << 1 << 4 << 33;
        QTest::newRow("many rows, no overflow") << 999999 << 1000000 << 100;
        QTest::newRow("single row") << 0 << 1 << -1;
        QTest::newRow("no rows") << 0 << 0 << -1;
    }
    void progress()
    {
        QFETCH(int, row);
        QFETCH(int, rows);
        QFETCH(int, percent);
        // An empty optional becomes -1 here, so one int column can hold both a percent and "no
        // value".
        QCOMPARE(progressPercent(row, rows).value_or(-1), percent);
        ProgressBox box;
        // 7 is not among the expected percents, so a bar that was wrongly set, even to 0, can be
        // told from one left alone.
        box.bar()->setValue(7);
        box.step(row, rows);
        QCOMPARE(box.bar()->value(), percent < 0 ? 7 : percent);
    }

    // The DateFailure value travels as an int column and is cast back in period(). Error texts are
    // compared character by character, so their padding spaces count.
    void period_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end"); // empty: a single date box
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");
        const int named = int(DateFailure::NamedError);
        QTest::newRow("leap day") << "29/02/08"
                                  << "31/12/08" << named << true << "";
        QTest::newRow("no 31 February") << "31/02/10"
                                        << "01/03/10" << named << false
                                        << "Erro em uma das datas'31/02/10' não é uma data válida";
        QTest::newRow("end checked too") << "01/01/10"
                                         << "00/01/10" << named << false
                                         << "Erro em uma das datas'00/01/10' não é uma data válida";
        QTest::newRow("monthly balance") << "01/13/10"
                                         << "31/01/10" << int(DateFailure::MonthlyBalance) << false
                                         << "      data informada errada...      ";
        QTest::newRow("inventory, one date")
            << "32/01/10"
            << "" << int(DateFailure::Inventory) << false << "   Informar a data      ";
        // The start is valid here, so the message has to come from the end date; this reaction
        // gives the bare text without the "Erro em uma das datas" prefix.
        QTest::newRow("stock position") << "01/01/10"
                                        << "31/02/10" << int(DateFailure::ParserMessage) << false
                                        << "'31/02/10' não é uma data válida";
        // A failed check with an empty error: ok and the error text are separate results, and a
        // caller can't tell failure from the text alone.
        QTest::newRow("silent") << ""
                                << "31/01/10" << int(DateFailure::Silent) << false << "";
        QTest::newRow("one good date") << "15/06/75"
                                       << "" << int(DateFailure::Inventory) << true << "";
    }
    void period()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, how);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        const auto reaction = DateFailure(how);
        // A fixed today keeps this half of the test independent of the day it runs.
        const QDate today(2024, 6, 1);
        const PeriodCheck c =
            end.isEmpty() ? checkDate(start, reaction, today) : checkPeriod(start, end, today, reaction);
        QCOMPARE(c.error, error);
        QCOMPARE(c.ok(), ok);
        // A single date comes back as both ends of the period, so code that works on a range can
        // take it unchanged.
        if (ok && end.isEmpty())
            QCOMPARE(*c.end, *c.start);

        // The screens' form: the message, if any, and only the named error moves the cursor.
        ScriptedPrompt prompt;
        QLineEdit first, second, other;
        makeDateField(&first);
        makeDateField(&second);
        // Digits alone are typed, 31/02/10 as 310210, yet the expected message quotes the date
        // with slashes, so the field has to supply them.
        QTest::keyClicks(&first, QString(start).remove(u'/'));
        QTest::keyClicks(&second, QString(end).remove(u'/'));
        // A null second field stands for the single date box, matching the empty end column.
        const auto fields = checkPeriodFields(prompt, &first, end.isEmpty() ? nullptr : &second, reaction);
        QCOMPARE(fields.has_value(), ok);
        QCOMPARE(prompt.messages, error.isEmpty() ? QStringList() : QStringList{error});
    }

    void familyChooser()
    {
        ReportScreenFixture f;
        f.db().unit([](Tx &tx) {
            // Stored out of code order: the chooser keeps the table's order.
            for (auto [code, name] : {std::pair{12, "FERRAMENTAS"}, std::pair{3, "ELETRICA"}})
                tx.insert(QStringLiteral("TIPOS"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("TIPO"))},
                                                    {QStringLiteral("CODIGO"), code},
                                                    {QStringLiteral("NOME"), QString::fromLatin1(name)}});
        });
        QCOMPARE(familyChoices(f.db(), FamilyForm::Spaced),
                 (QStringList{"000000 - Todos", "000012 - FERRAMENTAS", "000003 - ELETRICA"}));
        FamilyChooser chooser(FamilyForm::Compact);
        chooser.load(f.db());
        QCOMPARE(chooser.itemText(2), QStringLiteral("000003-ELETRICA"));
        QCOMPARE(chooser.currentIndex(), 0);
        QVERIFY(allFamilies(chooser.selection()));
        chooser.setCurrentIndex(1);
        // The selection is the padded code alone, cut from the label 000012-FERRAMENTAS.
        QCOMPARE(chooser.selection(), QStringLiteral("000012"));
    }

    // One grouped query: per code in code order, both ends of the range included, rows
    // before 2001 or without a date left out, empty sums 0.
    void groupedCardBalance()
    {
        ReportScreenFixture f;
        f.card("000002", {2024, 1, 31}, "ULTIMO DIA", 5.0);
        f.card("000001", {2001, 1, 1}, "PRIMEIRO DIA", 10.0);
        f.card("000001", {2024, 1, 10}, "VENDA", {}, 4.0);
        // The 100.0 entries are decoys: one counted by mistake would lift 000001 from 6 to 106, or
        // 000002 from 5 to 105.
        f.card("000001", {2000, 12, 31}, "ANTES", 100.0);
        f.card("000001", {}, "SEM DATA", 100.0);
        f.card("000002", {2024, 2, 1}, "DEPOIS", 100.0);
        // A code that isn't a number, on a card with neither entry nor exit: it must still give a
        // row, with a balance of 0.
        f.card("A B", {2024, 1, 2}, "TEXTO", {}, {});
        const auto rows = cardBalancesAt(f.db(), {2024, 1, 31});
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows[0].codigo, QStringLiteral("000001"));
        QCOMPARE(rows[0].entradas, 10.0);
        // 10 in on the first day of the range less 4 out.
        QCOMPARE(rows[0].saldo(), 6.0);
        QCOMPARE(rows[1].codigo, QStringLiteral("000002"));
        QCOMPARE(rows[1].saldo(), 5.0);
        QCOMPARE(rows[2].codigo, QStringLiteral("A B"));
        QCOMPARE(rows[2].saldo(), 0.0);
    }

    void choosers()
    {
        ValuationChoice v(Valuation::Venda);
        QCOMPARE(v.title(), QStringLiteral("| Usar valores |"));
        QCOMPARE(v.button(Valuation::Medio)->text(), QStringLiteral("Cusro medio"));
        QCOMPARE(v.value(), Valuation::Venda);
        // The click has to move the value away from the Venda given at construction, so the next
        // check can't pass on the default.
        v.button(Valuation::Medio)->click();
        QCOMPARE(valuationColumn(v.value()), QStringLiteral("MEDIO"));
        OutputChoice o(true);
        QCOMPARE(o.title(), QStringLiteral("| Opção |"));
        // Built with true, the chooser still starts with printing at once switched off.
        QVERIFY(!o.printAtOnce());
        QCOMPARE(printTooltip().split(u'\n').size(), 4);
        QVERIFY(printTooltip().endsWith(QStringLiteral("no menu \"Configuração da impressora\"")));
    }
};

QTEST_MAIN(TestReportFrame)
#include "tst_reportframe.moc"
