/*
 * Hashes, recognises and checks passwords, and generates random ones. Both hashing and checking
 * pass the typed text through normalisePassword first, so a change to that rule would stop
 * existing hashes from matching. isProtectedPassword tells the two stored forms apart by their
 * prefix, and both passwordMatches and protectClearPasswords depend on it.
 */
#include "data/Passwords.h"

#include "data/Errors.h"

#include <sodium.h>

namespace tavrin {

namespace {
// Interactive cost, with the memory OWASP recommends for Argon2id: every login verifies
// each user's row, so a verification must stay well under a second.
constexpr unsigned long long kOpsLimit = 2;
constexpr size_t kMemLimit = 19u * 1024u * 1024u;

// Must run before any other libsodium call here. The static makes initialisation happen once, even
// with several threads; sodium_init returns 1 when already initialised, which also counts as
// success.
void ensureSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw Error(QStringLiteral("Não foi possível iniciar a biblioteca de criptografia."));
}
} // namespace

QString normalisePassword(const QString &typed)
{
    return typed.trimmed().toUpper();
}

// Each call draws a new salt, so the same password gives different strings; compare through
// passwordMatches, never by equality.
QString protectPassword(const QString &typed)
{
    ensureSodium();
    const QByteArray pw = normalisePassword(typed).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()), kOpsLimit, kMemLimit) != 0)
        throw Error(QStringLiteral("Memória insuficiente para proteger a senha."));
    return QString::fromLatin1(out);
}

bool isProtectedPassword(const QString &stored)
{
    return stored.trimmed().startsWith(QLatin1String("$argon2id$"));
}

bool passwordMatches(const QString &stored, const QString &typed)
{
    if (!isProtectedPassword(stored))
        return normalisePassword(stored) == normalisePassword(typed);
    ensureSodium();
    const QByteArray hash = stored.trimmed().toLatin1();
    const QByteArray pw = normalisePassword(typed).toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

QString randomPassword(int length)
{
    ensureSodium();
    // I, O, 0 and 1 are absent, and with capitals only, normalisePassword leaves the result
    // unchanged.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // The bound is exclusive and leaves out the terminating NUL.
    QString out;
    for (int i = 0; i < length; ++i)
        out += QChar::fromLatin1(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return out;
}

} // namespace tavrin

#include "data/Database.h"

namespace tavrin {

int protectClearPasswords(Database &db)
{
    return db.unit([](Tx &tx) {
        int n = 0;
        const auto rows = tx.select(QStringLiteral("SELECT ID, SENHA FROM BRENVIK ORDER BY ID"));
        for (const Record &r : rows) {
            const QString stored = r.value(1).toString();
            // Hashing a hash would lock the user out; this skip also lets the function run again
            // without changing converted rows.
            if (isProtectedPassword(stored))
                continue;
            tx.exec(QStringLiteral("UPDATE BRENVIK SET SENHA = ? WHERE ID = ?"), {protectPassword(stored), r.value(0)});
            ++n;
        }
        return n;
    });
}

} // namespace tavrin
