/*
 * Checks the helpers that order names and turn figures, dates and product codes into text and
 * back, with no database opened. The cases mostly come as tables: a slot whose name ends in _data
 * fills rows, and the slot of the same name runs once for each row. The results depend on one
 * current set of regional settings shared by the process, which a few tests replace to show that
 * separators come from there. Expected values are written out in full, so a change of rounding,
 * padding or year rule shows up as a different string.
 */
#include "data/Collation.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/Regional.h"
#include "engine/Source.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <limits>

using namespace tavrin;

class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and each data row, so settings replaced by one test,
    // such as a point for decimals, never reach the next.
    void init() { Regional::setCurrent(Regional::brazilian()); }

    // Accented and lower-case names sit beside their letters, not after Z.
    void brazilianNameOrder_data()
    {
        // Each pair is given in its right order. Comparing character codes would fail here: Á and
        // Ç come after Z, and a lower-case a comes after B. In AÇO-1 and ACUCAR the cedilla counts
        // as C, so the third letter decides, O before U.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("accent before Z") << "ÁGUA SANITÁRIA"
                                         << "ZARCÃO";
        QTest::newRow("cedilla as c") << "AÇO-1"
                                      << "ACUCAR";
        QTest::newRow("accent on a later letter") << "ÉDEN"
                                                  << "EDITE";
        QTest::newRow("lower case") << "abacate"
                                    << "BANANA";
        QTest::newRow("plain order kept") << "ABEL"
                                          << "BETO";
    }
    void brazilianNameOrder()
    {
        // QFETCH finds a column by the variable's name and type, so both must match the addColumn
        // call in the _data slot.
        QFETCH(QString, first);
        QFETCH(QString, second);
        QVERIFY(compareNames(first, second) < 0);
        QVERIFY(compareNames(second, first) > 0);
        QVERIFY(nameLess(first, second));
        // The list starts in the wrong order, so a sort that leaves it untouched fails.
        QStringList names{second, first};
        sortNames(names);
        QCOMPARE(names, (QStringList{first, second}));
        // A working table indexed by a name field reads in the same order.
        report::WorkingTable t({{QStringLiteral("NOME"), report::WorkingTable::Type::Name}});
        // Also appended in the wrong order: row 0 can be the first name only if reading goes
        // through the index.
        t.append({second});
        t.append({first});
        t.setIndex({QStringLiteral("NOME")});
        QCOMPARE(t.value(0, QStringLiteral("NOME")).toString(), first);
        // The same order asked of the database: the helper adds a collation to the column
        // expression, for use in SQL.
        QCOMPARE(brazilianOrder(QStringLiteral("P.NOME")), QStringLiteral("P.NOME COLLATE WIN_PTBR"));
    }

    void figureLimit_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("within");
        QTest::newRow("zero") << 0.0 << true;
        QTest::newRow("a billion") << 1e9 << true;
        QTest::newRow("minus a billion") << -1e9 << true;
        // The limit itself is allowed, with either sign, and the first cent above it is not.
        QTest::newRow("just above") << 1000000000.01 << false;
        QTest::newRow("1e308") << 1e308 << false;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << false;
        // NaN compares false with everything, so a check written only as "greater than the limit"
        // would let it through.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << false;
    }
    void figureLimit()
    {
        QFETCH(double, value);
        QFETCH(bool, within);
        QCOMPARE(withinFigureLimit(value), within);
        QCOMPARE(figureTooLargeMessage(QStringLiteral("Quantidade")),
                 QStringLiteral("Quantidade: o valor não pode passar de 1.000.000.000."));
    }

    void numberPatterns_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        // The double nearest 2.675 lies slightly below it, and rounding that binary value would
        // give 2,67. The helper must round the decimal number as a person reads it, halves away
        // from zero: 2,68, and -2,68 for the negative.
        QTest::newRow("half away, binary 2.675") << "0.00" << 2.675 << "2,68";
        QTest::newRow("half away, binary 1.005") << "0.00" << 1.005 << "1,01";
        QTest::newRow("negative half") << "0.00" << -2.675 << "-2,68";
        // A negative figure that rounds to zero loses its sign, so no "-0,00" is shown.
        QTest::newRow("negative rounds to zero") << "0.00" << -0.001 << "0,00";
        QTest::newRow("0") << "0" << 7.5 << "8";
        QTest::newRow("0.0") << "0.0" << 1244.45 << "1244,5";
        QTest::newRow("0.0000") << "0.0000" << 1.0 / 3 << "0,3333";
        QTest::newRow("#0 of zero") << "#0" << 0.0 << "0";
        QTest::newRow("#0.00") << "#0.00" << 0.5 << "0,50";
        // A 0 in the pattern forces a digit and a # does not: three zeros make 7 into 007.
        QTest::newRow("#000") << "#000" << 7.0 << "007";
        // After the point, 0 is a decimal always shown and # one shown only if needed: 2 gives
        // 2,0, 1.25 gives 1,25, and 1.23456 stops at three decimals, 1,235.
        QTest::newRow("0.0## min") << "0.0##" << 2.0 << "2,0";
        QTest::newRow("0.0## max") << "0.0##" << 1.23456 << "1,235";
        QTest::newRow("0.0## mid") << "0.0##" << 1.25 << "1,25";
        // The percent sign is plain text; the value is not multiplied by 100.
        QTest::newRow("0.0%") << "0.0%" << 50.0 << "50,0%";
        QTest::newRow("####0.00") << "####0.00" << 12345.678 << "12345,68";
        // In a pattern the comma asks for grouping by thousands and the point marks the decimals,
        // whatever the settings print in their place.
        QTest::newRow("##,##0.0") << "##,##0.0" << 1244.5 << "1.244,5";
        QTest::newRow("##,##0.00 million") << "##,##0.00" << 1234567.891 << "1.234.567,89";
        QTest::newRow("##,##0.00 small") << "##,##0.00" << 3.5 << "3,50";
        QTest::newRow("##,##0.00 negative") << "##,##0.00" << -1234.5 << "-1.234,50";
        // Rounding comes before grouping: 999.999 becomes 1000.00 first and only then gains its
        // separator.
        QTest::newRow("#,##0.00") << "#,##0.00" << 999.999 << "1.000,00";
        QTest::newRow("#,##0.00000000") << "#,##0.00000000" << 1234.5 << "1.234,50000000";
        QTest::newRow("0000") << "0000" << 12.0 << "0012";
        // The zeros are a minimum width; a longer number is not cut.
        QTest::newRow("00000") << "00000" << 123456.0 << "123456";
        QTest::newRow("000000") << "000000" << 42.0 << "000042";
        // At the edges of the common magnitudes: 15 digits rounding up to 10^15, millionths,
        // a carry into a new digit, text around the number, 15 decimals.
        QTest::newRow("rounds to 10^15") << "0.00" << 999999999999999.9 << "1000000000000000,00";
        // Only 15 significant digits count. Here they are all used before the decimal point, so
        // the .4 is rounded away and the decimals are zeros.
        QTest::newRow("just below 10^15") << "##,##0.00" << 999999999999999.4 << "999.999.999.999.999,00";
        QTest::newRow("10^15") << "##,##0.00" << 1e15 << "1.000.000.000.000.000,00";
        QTest::newRow("millionths, half away") << "0.000000" << 0.0000025 << "0,000003";
        QTest::newRow("below a millionth") << "0.000000" << 0.0000005 << "0,000001";
        QTest::newRow("carry into a new digit") << "#,##0.00" << -99999.995 << "-100.000,00";
        // The minus sign goes before the prefix, not next to the digits.
        QTest::newRow("prefix and suffix") << "R$ ##,##0.00 un" << -1234.565 << "-R$ 1.234,57 un";
        // The sum is stored as 0.30000000000000004; the stray last digit must not show.
        QTest::newRow("15 decimals") << "0.000000000000000" << 0.1 + 0.2 << "0,300000000000000";
    }
    void numberPatterns()
    {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(formatNumber(pattern, value), expected);
    }

    void otherSeparators()
    {
        Regional r = Regional::brazilian();
        r.decimalSeparator = u'.';
        r.thousandsSeparator = u',';
        Regional::setCurrent(r);
        // The pattern is the same as under Brazilian settings; only the printed separators change
        // places.
        QCOMPARE(formatNumber("##,##0.00", 1234.5), QString("1,234.50"));
        QCOMPARE(IsFloat("1.5"), QString("S"));
        // The comma now separates thousands, and IsFloat accepts no thousands separator.
        QCOMPARE(IsFloat("1,5"), QString("N"));
    }

    void generalForm()
    {
        // Without a pattern there is no grouping and no padding: only the decimals the number has,
        // with binary noise such as that of 0.1 + 0.2 removed.
        QCOMPARE(formatGeneral(1234.5), QString("1234,5"));
        QCOMPARE(formatGeneral(10.0), QString("10"));
        QCOMPARE(formatGeneral(-0.1), QString("-0,1"));
        QCOMPARE(formatGeneral(0.1 + 0.2), QString("0,3"));
    }

    void sqlDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // Typed dates are day first and the SQL literal is month first, with quotes included and a
        // four-digit year.
        QTest::newRow("01/01/01") << "01/01/01"
                                  << "'01/01/2001'";
        QTest::newRow("31/12/99") << "31/12/99"
                                  << "'12/31/1999'";
        QTest::newRow("29/02/08 leap") << "29/02/08"
                                       << "'02/29/2008'";
        QTest::newRow("four-digit year") << "05/03/1950"
                                         << "'03/05/1950'";
    }
    void sqlDates()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(SqlDate(text), expected);
        // The two functions agree here only because the current date separator is a slash;
        // dateSeparatorOfTheSettings shows them differ.
        QCOMPARE(SqlDateLocal(text), expected);
        QCOMPARE(IsDate(text), QString("S"));
    }

    void invalidDates()
    {
        for (const char *t : {"30/02/09", "31/02/10", "", "__/__/__", "1/13/09", "abc", "10/10",
                              // digits only: no sign, no three-digit year
                              "01/02/-09", "+1/+2/+09", "01/02/009", "-1/02/09", "01/02/ 9 9", "01/02/0x9"}) {
            // Both entry points must refuse: IsDate answers N, and SqlDate throws rather than
            // return a literal with a wrong date.
            QCOMPARE(IsDate(QString::fromLatin1(t)), QString("N"));
            QVERIFY_THROWS_EXCEPTION(ConversionError, SqlDate(QString::fromLatin1(t)));
        }
        // A QString can hold a NUL character. Reading it as a C string would stop there and accept
        // 01/02/09, ignoring the 7.
        const QString withNul = QStringLiteral("01/02/09") + QChar(0) + QStringLiteral("7");
        QCOMPARE(IsDate(withNul), QString("N"));
        QCOMPARE(IsDate(QString("01/02/") + QChar(0) + QString("9")), QString("N"));
        // The explicit length of 10 keeps the NULs; without it fromLatin1 would stop after the 4.
        // Ten is also the length of a full dd/mm/yyyy date.
        const QString nulsInside = QString::fromLatin1("4\0\0\0/02/0\0", 10);
        QVERIFY(!parseDate(nulsInside).has_value());
        // One-digit days and months are valid and come out padded to two digits.
        QCOMPARE(SqlDate("1/2/2009"), QString("'02/01/2009'"));
    }

    // A process running with Brazilian C-library settings reads "2.68" with a comma as its
    // decimal point; rounding must not go through them.
    void roundingIgnoresTheCLibraryLocale()
    {
        QTemporaryDir dir;
        QProcess make;
        make.start("localedef", {"-i", "pt_BR", "-f", "UTF-8", dir.filePath("pt_BR.UTF-8")});
        if (!make.waitForFinished(60000) || make.exitCode() > 1) // 1: warnings only
            QSKIP("no pt_BR locale can be made here");
        // The C library looks for locales in LOCPATH, so the one just built is found without being
        // installed on the system.
        qputenv("LOCPATH", QFile::encodeName(dir.path()));
        if (!std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"))
            QSKIP("the pt_BR locale does not load");
        // Results are only stored while the locale is active and compared after it is put back: a
        // failing QCOMPARE leaves the test at once and would skip the restore.
        const double r = roundDecimal(2.675, 2);
        const double s = roundDecimal(1234.5678, 1);
        std::setlocale(LC_NUMERIC, "C");
        qunsetenv("LOCPATH");
        QCOMPARE(r, 2.68);
        QCOMPARE(s, 1234.6);
        QCOMPARE(formatNumber("0.00", 2.675), QString("2,68"));
    }

    // Found by fuzzing: rounding the largest doubles threw out of the formatter.
    void roundingAtTheEdgeOfTheDoubles()
    {
        // Multiplying this value by 100 to round it would overflow to infinity. A double this
        // large has no fraction, so rounding must return it unchanged.
        const double big = std::numeric_limits<double>::max();
        QCOMPARE(roundDecimal(-big, 2), -big);
        QCOMPARE(roundDecimal(big, 0), big);
        QVERIFY(!formatNumber(QStringLiteral("##,##0.00"), big).isEmpty());
    }

    void dateSeparatorOfTheSettings()
    {
        Regional r = Regional::brazilian();
        r.dateSeparator = u'-';
        Regional::setCurrent(r);
        // SqlDate writes slashes whatever the settings, while SqlDateLocal uses the current
        // separator. Input must use that separator too, so the date with slashes is refused below.
        QCOMPARE(SqlDate("31-12-09"), QString("'12/31/2009'"));
        QCOMPARE(SqlDateLocal("31-12-09"), QString("'12-31-2009'"));
        QCOMPARE(IsDate("31/12/09"), QString("N"));
        QCOMPARE(formatDate(QDate(2009, 12, 31)), QString("31-12-09"));
    }

    void twoDigitYearWindow_data()
    {
        QTest::addColumn<int>("currentYear");
        QTest::addColumn<int>("yy");
        QTest::addColumn<int>("year");
        // A two-digit year falls between 50 years before the current year and 49 after it. In
        // 2026, 75 is read as 2075, 49 years ahead, but 76 would be 50 ahead and becomes 1976.
        QTest::newRow("2024: 01") << 2024 << 1 << 2001;
        QTest::newRow("2024: 75") << 2024 << 75 << 1975;
        QTest::newRow("2025: 75") << 2025 << 75 << 1975;
        QTest::newRow("2026: 75") << 2026 << 75 << 2075;
        QTest::newRow("2026: 76") << 2026 << 76 << 1976;
        QTest::newRow("2026: 00") << 2026 << 0 << 2000;
        QTest::newRow("2049: 99") << 2049 << 99 << 1999;
        QTest::newRow("2050: 99") << 2050 << 99 << 2099;
    }
    void twoDigitYearWindow()
    {
        QFETCH(int, currentYear);
        QFETCH(int, yy);
        QFETCH(int, year);
        QCOMPARE(expandYear(yy, currentYear), year);
        // The fill character turns 1 into "01". June lies later in the year than the March
        // reference date, so the 49-year edge must be counted in calendar years, not days.
        const auto d = parseDate(QStringLiteral("15/06/%1").arg(yy, 2, 10, QChar(u'0')), QDate(currentYear, 3, 1));
        QVERIFY(d.has_value());
        QCOMPARE(d->year(), year);
    }

    void isFloat_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("comma") << "1,5"
                               << "S";
        QTest::newRow("point") << "1.5"
                               << "N";
        QTest::newRow("empty") << ""
                               << "N";
        QTest::newRow("sign") << "-2,25"
                              << "S";
        QTest::newRow("plus sign") << "+3"
                                   << "S";
        QTest::newRow("exponent") << "1,5E3"
                                  << "S";
        QTest::newRow("letters") << "12a"
                                 << "N";
        // Grouped text as formatNumber prints it is not accepted back as input.
        QTest::newRow("thousands") << "1.234,5"
                                   << "N";
    }
    void isFloat()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(IsFloat(text), expected);
    }

    void numbersThatCannotBeRead()
    {
        // Unreadable text, an invalid QVariant and a null double all count as zero instead of
        // raising an error.
        QCOMPARE(toNumberOr0("abc"), 0.0);
        QCOMPARE(toNumberOr0("1,5E3"), 1500.0);
        QCOMPARE(numberOr0(QVariant()), 0.0);
        QCOMPARE(numberOr0(QVariant(QMetaType::fromType<double>())), 0.0);
    }

    void formatRight()
    {
        // The width counts the number's own characters: 8 spaces and 4 characters make 12.
        QCOMPARE(FormatRight("0.00", 12, 3.5), QString(8, u' ') + "3,50");
        // Padding is limited: a width of 30 would need 26 spaces but gets 19. In the next case the
        // text is wider than asked and is kept whole.
        QCOMPARE(FormatRight("0.00", 30, 3.5), QString(19, u' ') + "3,50");
        QCOMPARE(FormatRight("##,##0.00", 4, 12345.6), QString("12.345,60"));
        QCOMPARE(FormatRight("000000", 6, 12), QString("000012"));
    }

    void padAndReplicate()
    {
        // Unlike FormatRight, PadRight cuts text that is too long. It also limits its padding: ten
        // letters padded to 200 get 150 spaces, not 190.
        QCOMPARE(PadRight("ABCDEFGHIJ", 5), QString("ABCDE"));
        QCOMPARE(PadRight("ABCDEFGHIJ", 200), QString("ABCDEFGHIJ") + QString(150, u' '));
        QCOMPARE(PadRight("AB", 4), QString("AB  "));
        QCOMPARE(Replicate(" ", 150), QString(150, u' '));
        QCOMPARE(Replicate("ab", 3), QString("ababab"));
        // A zero or negative count gives empty text.
        QCOMPARE(Replicate("ab", 0), QString());
        QCOMPARE(Replicate("ab", -2), QString());
    }

    void productCodes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Spaces around the code are dropped. A whole number is rewritten with at least six
        // digits, so 123, 0000123 and 000123 are one product; anything else, such as 12-3, is kept
        // as typed.
        QTest::newRow("number") << "123"
                                << "000123";
        QTest::newRow("padded number") << "  7 "
                                       << "000007";
        QTest::newRow("leading zeros") << "0000123"
                                       << "000123";
        QTest::newRow("long number") << "12345678"
                                     << "12345678";
        QTest::newRow("letters") << " AB-12 "
                                 << "AB-12";
        QTest::newRow("hyphen") << "12-3"
                                << "12-3";
        QTest::newRow("plus sign") << "+5"
                                   << "000005";
        // The sign is not counted in the six digits, so this code is seven characters long, while
        // minus zero loses its sign.
        QTest::newRow("minus sign") << "-5"
                                    << "-000005";
        QTest::newRow("minus zero") << "-0"
                                    << "000000";
    }
    void productCodes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(normaliseProductCode(typed), stored);
    }
};

// This main creates a core application only, so the tests run without a display. The moc file is
// included after it because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestHelpers)
#include "tst_helpers.moc"
