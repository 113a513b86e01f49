/*
 * Turns a 13-digit number into a string of dark and light modules and paints that string as
 * one-pixel columns. Ean13Pattern checks and encodes, DrawBars paints, and DrawEan13 chains the
 * two. A refused number becomes an empty pattern, for which DrawBars paints nothing, so the caller
 * of DrawEan13 gets no sign of the refusal.
 */
#include "labels/Ean13.h"

#include <QPainter>

namespace tavrin {

namespace {

// The published EAN-13 digit sets: A (odd parity, "L"), B (even parity, "G"), C ("R").
constexpr const char *kSetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                   "0110001", "0101111", "0111011", "0110111", "0001011"};
constexpr const char *kSetB[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                                   "0111001", "0000101", "0010001", "0001001", "0010111"};
constexpr const char *kSetC[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                                   "1001110", "1010000", "1000100", "1001000", "1110100"};
// The sets of digits 2 to 7, chosen by the first digit.
constexpr const char *kFirstDigit[10] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                         "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};

constexpr int kLeft = 10;
constexpr int kBarBottom = 85;

} // namespace

QString Ean13Pattern(const QString &digits)
{
    if (digits.size() != 13)
        return QString();
    // Digits outside ASCII are refused as well, since the set tables are indexed by the distance
    // from '0'.
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return QString();
    const auto digit = [&](int i) { return digits.at(i).unicode() - u'0'; };

    // One set letter for each of digits 2 to 13. The first digit gets no bars of its own and shows
    // in the choice of sets: 4 gives ABAABBCCCCCC, so digit 2 comes from A and digit 3 from B.
    const QString sets = QLatin1String(kFirstDigit[digit(0)]) + QLatin1String("CCCCCC");
    QString out = QStringLiteral("101");
    for (int i = 1; i <= 12; ++i) {
        const int d = digit(i);
        switch (sets.at(i - 1).unicode()) {
        case u'A':
            out += QLatin1String(kSetA[d]);
            break;
        case u'B':
            out += QLatin1String(kSetB[d]);
            break;
        default:
            out += QLatin1String(kSetC[d]);
            break;
        }
        if (i == 6)
            out += QStringLiteral("01010");
    }
    out += QStringLiteral("101");
    return out;
}

void DrawBars(const QString &pattern, QPainter &surface)
{
    // The antialiasing change ends at restore, so the caller's own drawing keeps its render hints.
    surface.save();
    surface.setRenderHint(QPainter::Antialiasing, false);
    for (int k = 0; k < pattern.size(); ++k) {
        const QColor colour = pattern.at(k) == u'1' ? Qt::black : Qt::white;
        // Both ends included: rows 0 to 85.
        surface.fillRect(QRect(kLeft + k, 0, 1, kBarBottom + 1), colour);
    }
    surface.restore();
}

void DrawEan13(const QString &digits, QPainter &surface)
{
    DrawBars(Ean13Pattern(digits), surface);
}

} // namespace tavrin
