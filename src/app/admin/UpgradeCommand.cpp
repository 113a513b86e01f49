// Bringing a database made by an earlier version up to the schema: every table, sequence and
// index that db/schema.sql declares and the database lacks is created, and the card's sums
// (ESTMES, ESTSALDO and the trigger that keeps them) are made and filled from the card.
// Nothing else changes, no other data and no column of an existing table, so running it
// again does nothing.
#include "AdminCommand.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/Errors.h"
#include "maintenance/HelpTopics.h"
#include "stock/CardTotals.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

using namespace tavrin;
using namespace tavrin::admin;

namespace {

struct IndexStatement {
    QString name, table, columns, sql;
    bool unique = false;
};

// The CREATE INDEX statements of a schema, in their order.
std::vector<IndexStatement> indexStatements(const QStringList &statements)
{
    static const QRegularExpression re(
        QStringLiteral(R"(^CREATE\s+(UNIQUE\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\s+)?INDEX\s+(\w+)\s+ON\s+(\w+)\s*)"
                       R"(\(([^)]*)\))"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<IndexStatement> out;
    for (const QString &s : statements) {
        const auto m = re.match(s.trimmed());
        if (m.hasMatch())
            out.push_back({m.captured(2).toUpper(), m.captured(3).toUpper(), m.captured(4).simplified(), s.trimmed(),
                           !m.captured(1).isEmpty()});
    }
    return out;
}

// The trimmed upper-case names of the first column of `sql`'s rows.
QSet<QString> names(Database &db, const QString &sql)
{
    QSet<QString> out;
    for (const Record &r : db.select(sql))
        out.insert(r.value(0).toString().trimmed().toUpper());
    return out;
}

QSet<QString> existingIndexes(Database &db)
{
    return names(db, QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES"));
}

QSet<QString> existingTables(Database &db)
{
    return names(db, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS"));
}

struct ObjectStatement {
    QString kind, name, sql; // kind: "Tabela" or "Sequência"
};

// The CREATE TABLE and CREATE SEQUENCE (or GENERATOR) statements of a schema, in their order.
std::vector<ObjectStatement> objectStatements(const QStringList &statements)
{
    static const QRegularExpression re(QStringLiteral(R"(^CREATE\s+(TABLE|SEQUENCE|GENERATOR)\s+(\w+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    std::vector<ObjectStatement> out;
    for (const QString &s : statements) {
        const auto m = re.match(s.trimmed());
        if (m.hasMatch())
            out.push_back({m.captured(1).compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0
                               ? QStringLiteral("Tabela")
                               : QStringLiteral("Sequência"),
                           m.captured(2).toUpper(), s.trimmed()});
    }
    return out;
}

// Creates the tables and sequences the database lacks, each in a unit of its own; returns
// how many could not be created (their errors on stderr).
int createMissingTables(Database &db, const QStringList &statements)
{
    const QSet<QString> tables = existingTables(db);
    const QSet<QString> sequences = names(db, QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS"));
    int created = 0, failed = 0;
    for (const ObjectStatement &o : objectStatements(statements)) {
        const QSet<QString> &existing = o.kind == QLatin1String("Tabela") ? tables : sequences;
        // The card's sums are made, at the card's code width, and filled by their own step.
        if (existing.contains(o.name) || o.name == QLatin1String("ESTMES") || o.name == QLatin1String("ESTSALDO"))
            continue;
        try {
            db.unit([&](Tx &tx) { tx.exec(o.sql); });
            ++created;
            out() << o.kind << " criada: " << o.name << "\n";
        } catch (const DbError &e) {
            ++failed;
            err() << o.kind << " " << o.name << " não criada.\n" << e.text() << "\n";
        }
    }
    out() << "Tabelas e sequências: " << created << " criada(s), " << failed << " com erro.\n";
    return failed;
}

// The card's sums. The program reads them only while the trigger that keeps them exists, so
// the trigger comes last: the tables and the procedure as the schema declares them (the code
// column at the card's own width), then the sums filled from the card in one transaction,
// then the trigger. A database without the trigger gets all of it again (the fill empties
// the tables first). Returns false when something failed, and says what.
bool upgradeCardTotals(CommandContext &ctx, Database &db, const QStringList &statements)
{
    struct Object {
        const char *name, *lookup, *start;
    };
    static const Object objects[] = {
        {"ESTMES", "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", "CREATE TABLE ESTMES"},
        {"ESTSALDO", "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", "CREATE TABLE ESTSALDO"},
        {"ESTFIC_ACUMULA", "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?",
         "CREATE PROCEDURE ESTFIC_ACUMULA"},
        {"ESTFIC_SALDOS", "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = ?",
         "CREATE TRIGGER ESTFIC_SALDOS"},
    };
    const auto exists = [&db](const Object &o) {
        return db.scalar(QString::fromLatin1(o.lookup), {QString::fromLatin1(o.name)}).toInt() > 0;
    };
    const auto statementOf = [&statements](const Object &o) {
        for (const QString &st : statements)
            if (st.trimmed().startsWith(QString::fromLatin1(o.start), Qt::CaseInsensitive))
                return st;
        return QString();
    };
    const Object &trigger = objects[3];
    if (exists(trigger) || statementOf(trigger).isEmpty())
        return true;
    // Rows written by another station meanwhile would be counted twice or not at all: the
    // stations close the program first.
    const int others = db.scalar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                                "CURRENT_CONNECTION AND COALESCE(MON$SYSTEM_FLAG, 0) = 0"))
                           .toInt();
    if (others > 0) {
        err() << "Os saldos da ficha não foram criados: há " << others
              << " outra(s) conexão(ões) com o banco de dados. Feche o programa em todos os terminais e rode o "
                 "comando de novo.\n";
        return false;
    }
    const int width = db.columnWidth(QStringLiteral("ESTFIC"), QStringLiteral("CODIGO"));
    const auto create = [&](const Object &o) {
        QString text = statementOf(o);
        if (width > 0 && width != 14) // the card's code width, a number read from the catalogue
            text.replace(QStringLiteral("CODIGO VARCHAR(14)"), QStringLiteral("CODIGO VARCHAR(%1)").arg(width))
                .replace(QStringLiteral("CODIGO      VARCHAR(14)"),
                         QStringLiteral("CODIGO      VARCHAR(%1)").arg(width));
        // The engine's own statement call: the procedure's ":NAME" variables stay as written.
        executeStatements(ctx.dbName, ctx.settings.databaseUser(), ctx.settings.databasePassword(), {text});
        out() << "Criado: " << o.name << "\n";
    };
    try {
        for (const Object &o : objects)
            if (&o != &trigger && !exists(o))
                create(o);
        db.unit([&](Tx &tx) {
            rebuildCardTotals(tx, [](int done, int total) {
                out() << "\rSaldos da ficha: ano " << done << " de " << total;
                out().flush();
            });
        });
        out() << "\rSaldos da ficha: " << db.scalar(QStringLiteral("SELECT COUNT(*) FROM ESTMES")).toInt()
              << " mês(es) de " << db.scalar(QStringLiteral("SELECT COUNT(*) FROM ESTSALDO")).toInt()
              << " produto(s).\n";
        create(trigger);
    } catch (const DbError &e) {
        err() << "\nOs saldos da ficha não foram criados; a ficha segue como estava.\n" << e.text() << "\n";
        return false;
    }
    return true;
}

int upgradeDatabaseCommand(CommandContext &ctx)
{
    QStringList statements;
    const QString schemaFile = option(ctx.args, QStringLiteral("--schema"));
    if (schemaFile.isEmpty()) {
        statements = schemaStatements();
    } else {
        QFile f(schemaFile);
        if (!f.open(QIODevice::ReadOnly)) {
            err() << "Não foi possível ler o esquema " << schemaFile << ": " << f.errorString() << "\n";
            return 1;
        }
        statements = splitSqlScript(QString::fromUtf8(f.readAll()));
    }

    Database db;
    openDatabase(ctx, db);
    int failed = upgradeCardTotals(ctx, db, statements) ? 0 : 1;
    failed += createMissingTables(db, statements);
    const QSet<QString> existing = existingIndexes(db);
    // A table that could not be made (said above) gets its indexes on the next run.
    const QSet<QString> tables = existingTables(db);
    int created = 0, present = 0;
    for (const IndexStatement &ix : indexStatements(statements)) {
        if (existing.contains(ix.name)) {
            ++present;
            continue;
        }
        if (!tables.contains(ix.table))
            continue;
        try {
            db.unit([&](Tx &tx) { tx.exec(ix.sql); });
            ++created;
            out() << "Índice criado: " << ix.name << " em " << ix.table << " (" << ix.columns << ")\n";
        } catch (const DbError &e) {
            ++failed;
            if (ix.unique && (e.sqlcode() == -803 || e.text().contains(QLatin1String("duplicate"))))
                err() << "Índice único " << ix.name << " não criado: a tabela " << ix.table
                      << " tem valores repetidos em (" << ix.columns
                      << "). Corrija os registros repetidos e rode o comando de novo.\n";
            else
                err() << "Índice " << ix.name << " não criado em " << ix.table << " (" << ix.columns << ").\n";
            err() << e.text() << "\n";
        }
    }
    out() << "Índices: " << created << " criado(s), " << present << " já existente(s), " << failed << " com erro.\n";
    out() << "Tópicos de ajuda: " << addShippedHelpTopics(db) << " acrescentado(s).\n";
    return failed > 0 ? 1 : 0;
}

} // namespace

TAVRIN_ADMIN_COMMAND("upgrade-database", "upgrade-database [--database ARQUIVO] [--schema ARQUIVO.sql]",
                     upgradeDatabaseCommand)
