/*
 * Converts between Qt's UTF-16 text and single-byte WIN1252, and finds or drops the characters
 * WIN1252 cannot hold. Reading indexes kWin1252High by byte, and writing searches the same table
 * for the character. toWin1252() replaces what does not fit with '?', while
 * firstUnstorableCharacter() reports it and storableText() removes it.
 */
#include "data/Charset.h"

#include <QList>

#include <algorithm>
#include <iterator>

namespace tavrin {

namespace {
// The characters WIN1252 places at 0x80-0x9F instead of control codes.
constexpr char32_t kBeyondLatin1[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                      0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
// What the bytes 0x80-0x9F stand for; the five WIN1252 leaves undefined stay control codes.
constexpr char16_t kWin1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t kHighControls = 0x80;
} // namespace

void fromWin1252(const char *bytes, int size, char16_t *out)
{
    for (int i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The mask keeps the top three bits, which equal 0x80 exactly for bytes 0x80-0x9F. Byte
        // 0x80 gives index 0, the euro sign, while 0xE7 passes unchanged as ç.
        out[i] = (b & 0xE0) == kHighControls ? kWin1252High[b - kHighControls] : char16_t(b);
    }
}

// Compares in place, without building a QString from the bytes.
bool sameAsWin1252(const QString &text, const char *bytes, int size)
{
    if (text.size() != size)
        return false;
    const QChar *t = text.constData();
    for (int i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (t[i].unicode() != ((b & 0xE0) == kHighControls ? kWin1252High[b - kHighControls] : char16_t(b)))
            return false;
    }
    return true;
}

QString fromWin1252(const char *bytes, int size)
{
    QString out(size, Qt::Uninitialized);
    fromWin1252(bytes, size, reinterpret_cast<char16_t *>(out.data()));
    return out;
}

QByteArray toWin1252(const QString &text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    char *d = out.data();
    const QChar *s = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            d[i] = static_cast<char>(c);
            continue;
        }
        char byte = '?';
        for (int k = 0; k < 32 && c >= 0x100; ++k)
            if (kWin1252High[k] == c) {
                byte = static_cast<char>(kHighControls + k);
                break;
            }
        d[i] = byte;
    }
    return out;
}

bool isStorableCharacter(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    return std::find(std::begin(kBeyondLatin1), std::end(kBeyondLatin1), c) != std::end(kBeyondLatin1);
}

std::optional<char32_t> firstUnstorableCharacter(const QString &text)
{
    // Runs for every text sent to the database: plain Latin-1 passes without a copy.
    const QChar *s = text.constData();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
            continue;
        char32_t code = c;
        // A valid pair is judged as one character, and the increment steps over its low half.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode()))
            code = QChar::surrogateToUcs4(c, s[++i].unicode());
        else if (QChar::isSurrogate(c))
            code = QChar::ReplacementCharacter; // a broken pair, as toUcs4 reads it
        if (!isStorableCharacter(code))
            return code;
    }
    return std::nullopt;
}

QString storableText(const QString &text)
{
    if (!firstUnstorableCharacter(text))
        return text;
    // Filtering goes by whole code points, so a surrogate pair is dropped together and never
    // split.
    QList<uint> kept;
    for (const uint c : text.toUcs4())
        if (isStorableCharacter(c))
            kept << c;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
}

} // namespace tavrin
