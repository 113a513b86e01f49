/*
 * Builds a new Firebird database from the schema script compiled into the program, and runs given
 * statements on an existing one. The script is split into statements, and each runs through the
 * engine's C API in a transaction of its own; the check helpers turn a failed status vector into
 * an exception. Creation has two stages: a raw handle makes the file and its schema and is
 * detached, then a Database connection opens the result and stores the first user.
 */
#include "data/DatabaseCreator.h"

#include "data/Database.h"
#include "data/EngineErrors.h"
#include "data/Errors.h"
#include "data/Passwords.h"

#include <QFile>
#include <QFileInfo>

#include <ibase.h>

namespace tavrin {

// The colon must stand at index 2 or later: "srv:/d/x.fdb" has it at 3 and is a server, "C:\x.fdb"
// has it at 1 and is a file, and a name without one gives -1.
bool isServerDatabaseName(const QString &name)
{
    return name.indexOf(u':') > 1;
}

// A statement ends only where a trimmed line ends with the current terminator. After "SET TERM ^
// ;" the semicolons of a procedure body stay inside its statement, until "SET TERM ; ^" brings the
// semicolon back. Text left at the end without a terminator becomes the last statement.
QStringList splitSqlScript(const QString &script)
{
    QStringList out;
    QString terminator = QStringLiteral(";");
    QString current;
    const QStringList lines = script.split(u'\n');
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        // Blank and comment lines are dropped only between statements; inside one they stay part
        // of its text.
        if (current.trimmed().isEmpty() && (line.isEmpty() || line.startsWith(QLatin1String("--"))))
            continue;
        if (line.startsWith(QLatin1String("SET TERM "), Qt::CaseInsensitive)) {
            // SET TERM <new> <old>
            const QStringList parts = line.mid(9).split(u' ', Qt::SkipEmptyParts);
            if (!parts.isEmpty())
                terminator = parts.first();
            continue;
        }
        current += raw + u'\n';
        if (line.endsWith(terminator)) {
            QString stmt = current.trimmed();
            stmt.chop(terminator.size());
            out << stmt.trimmed();
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QStringList schemaStatements()
{
    QFile f(QStringLiteral(":/db/schema.sql"));
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Descrição do banco de dados ausente no programa."));
    return splitSqlScript(QString::fromUtf8(f.readAll()));
}

namespace {
QString statusText(const ISC_STATUS *status)
{
    QString text;
    char buf[512];
    const ISC_STATUS *p = status;
    while (fb_interpret(buf, sizeof buf, &p)) {
        if (!text.isEmpty())
            text += u'\n';
        text += QString::fromLocal8Bit(buf);
    }
    return text;
}

EngineFailure failureOfVector(const ISC_STATUS *status)
{
    EngineFailure f = failureOf(status);
    f.sqlcode = isc_sqlcode(status);
    f.raw = statusText(status);
    return f;
}

bool failed(const ISC_STATUS *status)
{
    return status[0] == 1 && status[1];
}

// A statement's failure, told as every other in the operator's words.
void check(const ISC_STATUS *status)
{
    if (failed(status))
        throw engineError(failureOfVector(status), false, 0);
}

// The failure to create or attach the database `name`.
void checkOpen(const ISC_STATUS *status, const QString &name)
{
    if (failed(status))
        throw openError(failureOfVector(status), isServerDatabaseName(name));
}
} // namespace

namespace {
// Runs each statement in a transaction of its own on an attached database.
void runEach(isc_db_handle &db, const QStringList &statements)
{
    ISC_STATUS_ARRAY status{};
    isc_tr_handle tr = 0;
    for (const QString &stmt : statements) {
        // Firebird completes DDL at commit, so committing each statement makes its table or
        // generator available to the next ones. The commit also clears tr, which can then start
        // the next transaction.
        isc_start_transaction(status, &tr, 1, &db, 0, nullptr);
        check(status);
        const QByteArray sql = stmt.toUtf8();
        isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), 3, nullptr);
        if (status[0] == 1 && status[1]) {
            // The rollback reports into its own vector, so that check still finds the statement's
            // error in status and throws it.
            ISC_STATUS_ARRAY st2{};
            isc_rollback_transaction(st2, &tr);
            check(status);
        }
        isc_commit_transaction(status, &tr);
        check(status);
    }
}
} // namespace

void executeStatements(const QString &databaseName, const QString &user, const QString &password,
                       const QStringList &statements)
{
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    // Each entry is a tag byte, a length byte and the value: the user SYSDBA becomes the tag, 6
    // and its six letters. The single length byte limits a value to 255 bytes.
    const auto add = [&dpb](char tag, const QByteArray &value) {
        dpb.append(tag);
        dpb.append(char(value.size()));
        dpb.append(value);
    };
    add(char(isc_dpb_user_name), user.toUtf8());
    if (!password.isEmpty())
        add(char(isc_dpb_password), password.toUtf8());
    add(char(isc_dpb_lc_ctype), QByteArrayLiteral("UTF8"));
    const QByteArray name = databaseName.toUtf8();
    isc_attach_database(status, 0, name.constData(), &db, short(dpb.size()), dpb.constData());
    checkOpen(status, databaseName);
    try {
        runEach(db, statements);
    } catch (...) {
        ISC_STATUS_ARRAY st2{};
        isc_detach_database(st2, &db);
        throw;
    }
    isc_detach_database(status, &db);
    check(status);
}

void createDatabase(const QString &path, const QString &initialPassword, const QString &user, const QString &password)
{
    // A server refuses an existing file by itself.
    if (!isServerDatabaseName(path) && QFileInfo::exists(path))
        throw DbError(QStringLiteral("O arquivo %1 já existe; ele não será substituído.").arg(path));
    // Read before the file is created, so that a missing schema leaves no database behind.
    const QStringList statements = schemaStatements();

    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    {
        // Quotes are doubled, as an SQL literal needs: O'X becomes O''X. Path and user go into one
        // arg call, so a %2 inside the path is not taken for a placeholder.
        QString create = QStringLiteral("CREATE DATABASE '%1' USER '%2'")
                             .arg(QString(path).replace(u'\'', QStringLiteral("''")),
                                  QString(user).replace(u'\'', QStringLiteral("''")));
        if (!password.isEmpty())
            create += QStringLiteral(" PASSWORD '%1'").arg(QString(password).replace(u'\'', QStringLiteral("''")));
        create += QStringLiteral(" PAGE_SIZE 8192 DEFAULT CHARACTER SET WIN1252");
        const QByteArray sql = create.toUtf8();
        isc_dsql_execute_immediate(status, &db, &tr, 0, sql.constData(), 3, nullptr);
        checkOpen(status, path);
    }
    try {
        runEach(db, statements);
        isc_detach_database(status, &db);
        check(status);
    } catch (...) {
        // A half-built database is dropped rather than detached, so that the next attempt does not
        // meet an existing file. After a successful detach db is zero and nothing is dropped.
        ISC_STATUS_ARRAY st2{};
        if (db)
            isc_drop_database(st2, &db);
        throw;
    }

    Database conn;
    conn.open(path, user, password);
    conn.unit([&](Tx &tx) {
        QVariantMap user1;
        user1.insert(QStringLiteral("ID"), tx.nextId(QStringLiteral("SENHA")));
        user1.insert(QStringLiteral("NOME"), QStringLiteral("BRENVIK"));
        user1.insert(QStringLiteral("SENHA"), protectPassword(initialPassword));
        user1.insert(QStringLiteral("MASTER"), QStringLiteral("S"));
        user1.insert(QStringLiteral("CODVEND"), 127);
        tx.insert(QStringLiteral("BRENVIK"), user1);
    });
}

} // namespace tavrin
