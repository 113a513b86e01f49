// EAN-13 patterns and their drawing, and the Code 39 symbols of the labels: compared with
// zint's own EAN-13 and read back by zxing-cpp.
#include "BarcodeReading.h"

#include "labels/Code39.h"
#include "labels/Ean13.h"

#include <QPainter>
#include <QtTest>

#include <zint.h>

#include <memory>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// zint's modules of an EAN-13 symbol (the check digit is verified by zint).
QString zintEan13(const QString &digits)
{
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> s(ZBarcode_Create(), &ZBarcode_Delete);
    s->symbology = BARCODE_EANX;
    const QByteArray d = digits.toLatin1();
    if (ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char *>(d.constData()), int(d.size())) >= ZINT_ERROR)
        return QStringLiteral("error: ") + QString::fromLatin1(s->errtxt);
    QString out;
    for (int x = 0; x < s->width; ++x)
        out += ((s->encoded_data[0][x >> 3] >> (x & 7)) & 1) ? u'1' : u'0';
    return out;
}

QString withCheckDigit(const QString &twelve)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (twelve.at(i).unicode() - u'0') * (i % 2 ? 3 : 1);
    return twelve + QString::number((10 - sum % 10) % 10);
}

// The 7 modules of the digit at position `pos` (1-based, 2 to 13) of a 95-module pattern.
QString digitModules(const QString &pattern, int pos)
{
    const int start = pos <= 7 ? 3 + (pos - 2) * 7 : 3 + 42 + 5 + (pos - 8) * 7;
    return pattern.mid(start, 7);
}

// The picture of the label-printer screen: 105 by 73 pixels on white.
QImage samplePicture(const QString &digits)
{
    QImage img(105, 73, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    DrawEan13(digits, p);
    return img;
}

} // namespace

class TestBarcodes : public QObject {
    Q_OBJECT
private slots:
    void sampleIsReadBack()
    {
        const QString sample = QStringLiteral("9123435456721");
        const QImage picture = samplePicture(sample);
        // Scanned from a screen: enlarged, with the white of the window around it.
        const QImage scanned = withQuietZone(picture.scaled(picture.size() * 3), 40);
        QCOMPARE(decodeOne(scanned, ZXing::BarcodeFormat::EAN13), sample);
    }

    void patternIsZintsForEveryFirstDigit()
    {
        for (int first = 0; first <= 9; ++first) {
            const QString digits = withCheckDigit(QString::number(first) + QStringLiteral("71234567890"));
            const QString pattern = Ean13Pattern(digits);
            QCOMPARE(pattern.size(), 95);
            QCOMPARE(pattern, zintEan13(digits));
        }
    }

    void setsFollowTheFirstDigit()
    {
        // First digit 0: digits 2 to 7 all from set A, as UPC-A has them; 8 to 13 always set C.
        const QString a = Ean13Pattern(QStringLiteral("0123456789012"));
        const char *setA[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                              "0110001", "0101111", "0111011", "0110111", "0001011"};
        const char *setC[] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                              "1001110", "1010000", "1000100", "1001000", "1110100"};
        for (int pos = 2; pos <= 7; ++pos)
            QCOMPARE(digitModules(a, pos), QLatin1String(setA[pos - 1]));
        const QString digitsC = QStringLiteral("0123456789012");
        for (int pos = 8; pos <= 13; ++pos)
            QCOMPARE(digitModules(a, pos), QLatin1String(setC[digitsC.at(pos - 1).unicode() - u'0']));
        QCOMPARE(a.left(3), QStringLiteral("101"));
        QCOMPARE(a.mid(45, 5), QStringLiteral("01010"));
        QCOMPARE(a.right(3), QStringLiteral("101"));
    }

    void digitInBPosition_data()
    {
        QTest::addColumn<int>("digit");
        QTest::addColumn<QString>("published");
        const char *setB[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                              "0111001", "0000101", "0010001", "0001001", "0010111"};
        for (int d = 0; d <= 9; ++d)
            QTest::newRow(qPrintable(QString::number(d))) << d << QString::fromLatin1(setB[d]);
    }
    void digitInBPosition()
    {
        QFETCH(int, digit);
        QFETCH(QString, published);
        // First digit 1 (AABABB): digit 4 is a B position.
        const QString digits = QStringLiteral("100") + QString::number(digit) + QStringLiteral("000000000");
        QCOMPARE(digitModules(Ean13Pattern(digits), 4), published);
    }

    void refusedInput()
    {
        for (const QString &bad : {QStringLiteral("912343545672"), QStringLiteral("91234354567210"),
                                   QStringLiteral("91234354567A1"), QString()})
            QVERIFY2(Ean13Pattern(bad).isEmpty(), qPrintable(bad));
        // Nothing is drawn for them.
        QImage img(120, 90, QImage::Format_RGB32);
        img.fill(Qt::gray);
        QPainter p(&img);
        DrawEan13(QStringLiteral("12345"), p);
        p.end();
        QCOMPARE(img.pixelColor(20, 20), QColor(Qt::gray));
    }

    void barsGeometry()
    {
        const QString pattern = Ean13Pattern(QStringLiteral("9123435456721"));
        QImage img(120, 90, QImage::Format_RGB32);
        img.fill(Qt::gray);
        QPainter p(&img);
        DrawBars(pattern, p);
        p.end();
        for (int k = 0; k < 95; ++k) {
            const QColor want = pattern.at(k) == u'1' ? QColor(Qt::black) : QColor(Qt::white);
            QCOMPARE(img.pixelColor(10 + k, 0), want);
            QCOMPARE(img.pixelColor(10 + k, 85), want);
            QCOMPARE(img.pixelColor(10 + k, 86), QColor(Qt::gray));
        }
        // Nothing else: left of the first module and right of the last.
        QCOMPARE(img.pixelColor(9, 40), QColor(Qt::gray));
        QCOMPARE(img.pixelColor(105, 40), QColor(Qt::gray));
        // The screen's 105 by 73 picture holds every module up to its last column.
        const QImage small = samplePicture(QStringLiteral("9123435456721"));
        QCOMPARE(small.pixelColor(104, 72), QColor(Qt::black)); // the end guard's last bar
    }

    void code39Symbols_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("read");
        QTest::newRow("digits") << "000045"
                                << "000045";
        QTest::newRow("letters and signs") << "AB-12.X/+%$"
                                           << "AB-12.X/+%$";
        QTest::newRow("lower case as capitals") << "cx 9"
                                                << "CX 9";
        QTest::newRow("fourteen characters") << "12345678901234"
                                             << "12345678901234";
    }
    void code39Symbols()
    {
        QFETCH(QString, code);
        QFETCH(QString, read);
        const BarSymbol s = code39Symbol(code, 16);
        QVERIFY(!s.isNull());
        // As tall as 16 points; wide elements two modules, start and stop added by zint.
        QVERIFY(std::abs(s.sizeMm.height() - 16 * 25.4 / 72) < 0.1);
        QCOMPARE(code39Modules(code).size(), (code.size() + 2) * 13 - 1);
        QCOMPARE(decodeOne(withQuietZone(s.image, 60), ZXing::BarcodeFormat::Code39), read);
    }

    void code39NarrowsToFit()
    {
        const BarSymbol wide = code39Symbol(QStringLiteral("000045"), 28);
        const BarSymbol fitted = code39Symbol(QStringLiteral("000045"), 28, 30);
        QVERIFY(wide.sizeMm.width() > 30);
        // The symbol and its quiet zone of ten modules fill the space.
        QVERIFY(std::abs(fitted.sizeMm.width() + 10 * fitted.moduleMm - 30) < 1e-9);
        QVERIFY(std::abs(fitted.sizeMm.height() - wide.sizeMm.height()) < 0.1);
        // The painted proportions are the image's, so nothing is squeezed when placed.
        QVERIFY(std::abs(fitted.sizeMm.width() / fitted.sizeMm.height() -
                         double(fitted.image.width()) / fitted.image.height()) < 1e-9);
    }

    void code39Refuses()
    {
        for (const QString &bad : {QStringLiteral("AÇO"), QStringLiteral("A_B"), QStringLiteral("X*Y"), QString()}) {
            QVERIFY2(code39Modules(bad).isEmpty(), qPrintable(bad));
            QVERIFY(code39Symbol(bad, 16).isNull());
        }
    }
};

QTEST_GUILESS_MAIN(TestBarcodes)
#include "tst_barcodes.moc"
