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
} // namespace

bool isStorableCharacter(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    return std::find(std::begin(kBeyondLatin1), std::end(kBeyondLatin1), c) != std::end(kBeyondLatin1);
}

std::optional<char32_t> firstUnstorableCharacter(const QString &text)
{
    for (const uint c : text.toUcs4())
        if (!isStorableCharacter(c))
            return c;
    return std::nullopt;
}

QString storableText(const QString &text)
{
    if (!firstUnstorableCharacter(text))
        return text;
    QList<uint> kept;
    for (const uint c : text.toUcs4())
        if (isStorableCharacter(c))
            kept << c;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
}

} // namespace tavrin
