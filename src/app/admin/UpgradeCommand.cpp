// Bringing a database made by an earlier version up to the schema: every table, sequence and
// index that db/schema.sql declares and the database lacks is created. Nothing else changes,
// no data and no column of an existing table, so running it again does nothing.
#include "AdminCommand.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/Errors.h"
#include "maintenance/HelpTopics.h"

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

QSet<QString> existingIndexes(Database &db)
{
    QSet<QString> names;
    for (const QSqlRecord &r : db.select(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES")))
        names.insert(r.value(0).toString().trimmed().toUpper());
    return names;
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
    QSet<QString> tables, sequences;
    for (const auto &r : db.select(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS")))
        tables.insert(r.value(0).toString().trimmed().toUpper());
    for (const auto &r : db.select(QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS")))
        sequences.insert(r.value(0).toString().trimmed().toUpper());
    int created = 0, failed = 0;
    for (const ObjectStatement &o : objectStatements(statements)) {
        const QSet<QString> &existing = o.kind == QLatin1String("Tabela") ? tables : sequences;
        if (existing.contains(o.name))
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
    db.open(ctx.dbName, ctx.settings.databaseUser(), ctx.settings.databasePassword());
    int failed = createMissingTables(db, statements);
    const QSet<QString> existing = existingIndexes(db);
    int created = 0, present = 0;
    for (const IndexStatement &ix : indexStatements(statements)) {
        if (existing.contains(ix.name)) {
            ++present;
            continue;
        }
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
