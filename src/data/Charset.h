#pragma once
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

} // namespace tavrin
