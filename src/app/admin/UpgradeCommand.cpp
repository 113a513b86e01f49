// Bringing a database made by an earlier version up to the schema: every index that
// db/schema.sql declares and the database lacks is created. Nothing else changes, no data
// and no column, so running it again does nothing.
#include "AdminCommand.h"

#include "data/Database.h"
#include "data/DatabaseCreator.h"
#include "data/Errors.h"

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
    for (const Record &r : db.select(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES")))
        names.insert(r.value(0).toString().trimmed().toUpper());
    return names;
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
    db.open(ctx.dbFile, ctx.settings.databaseUser(), ctx.settings.databasePassword());
    const QSet<QString> existing = existingIndexes(db);
    int created = 0, present = 0, failed = 0;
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
    return failed > 0 ? 1 : 0;
}

} // namespace

TAVRIN_ADMIN_COMMAND("upgrade-database", "upgrade-database [--database ARQUIVO] [--schema ARQUIVO.sql]",
                     upgradeDatabaseCommand)
