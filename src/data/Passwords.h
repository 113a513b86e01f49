#pragma once
#include <QString>

namespace tavrin {

// Passwords are compared upper-cased and trimmed, and stored only in their protected form:
// an Argon2id string (libsodium's crypto_pwhash_str).
QString normalisePassword(const QString &typed);
QString protectPassword(const QString &typed);
bool isProtectedPassword(const QString &stored);
// True when `typed` opens `stored`; a stored value that is not a protected form (an older
// database) is compared in the clear.
bool passwordMatches(const QString &stored, const QString &typed);
// A random password of letters and digits, for a new installation with none given.
QString randomPassword(int length = 8);

} // namespace tavrin

namespace tavrin {
class Database;
// Replaces every BRENVIK password kept in the clear by its protected form; returns how many.
int protectClearPasswords(Database &db);
} // namespace tavrin
