#pragma once
#include <QByteArray>
#include <QString>

#include <optional>

namespace tavrin {

// Texts are stored in WIN1252, the database's character set: letters with accents, "€",
// the typographic quotes and dashes, and nothing beyond (no emoji, no other scripts).
bool isStorableCharacter(char32_t c);
// The first character of `text` that cannot be stored, if any.
std::optional<char32_t> firstUnstorableCharacter(const QString &text);
// `text` without the characters that cannot be stored.
QString storableText(const QString &text);

// The one conversion between the program's texts and the database's WIN1252 bytes (the
// connection speaks the columns' own character set). A character WIN1252 lacks becomes "?".
QString fromWin1252(const char *bytes, int size);
// The same into `out`, which has room for `size` characters.
void fromWin1252(const char *bytes, int size, char16_t *out);
// Whether `text` is what fromWin1252() would make of the bytes.
bool sameAsWin1252(const QString &text, const char *bytes, int size);
QByteArray toWin1252(const QString &text);

} // namespace tavrin
