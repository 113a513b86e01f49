#include "data/Database.h"

#include "data/Charset.h"
#include "data/TransactionStart.h"

#include <QAtomicInt>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>

namespace tavrin {

namespace {
QAtomicInt connectionCounter;

bool isIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return re.match(name).hasMatch();
}

void checkIdentifier(const QString &name)
{
    if (!isIdentifier(name))
        throw DbError(QStringLiteral("Nome inválido no comando: %1").arg(name));
}

// The database would refuse the whole statement with an English transliteration error.
void checkStorable(const QVariant &value)
{
    if (value.typeId() != QMetaType::QString)
        return;
    const QString text = value.toString();
    if (const auto c = firstUnstorableCharacter(text))
        throw DbError(QStringLiteral("O texto \"%1\" contém o caractere \"%2\", que o banco de dados não aceita; "
                                     "retire-o e tente novamente. Nada foi gravado.")
                          .arg(text, QString::fromUcs4(&*c, 1)));
}
} // namespace

// ---------------------------------------------------------------- Database

Database::Database() : connectionName_(QStringLiteral("tavrin-%1").arg(connectionCounter.fetchAndAddRelaxed(1))) {}

Database::~Database()
{
    close();
}

QSqlDatabase Database::connection() const
{
    return QSqlDatabase::database(connectionName_, false);
}

void Database::open(const QString &databaseName, const QString &user, const QString &password)
{
    user_ = user;
    password_ = password;
    connectAs(databaseName);
    databaseName_ = databaseName;
    loadMetadata();
}

void Database::connectAs(const QString &databaseName)
{
    close();
    if (!transactionStartInPlace())
        qWarning(
            "tavrin: the bounded lock wait is not in force (the driver bypasses the data layer's transaction start)");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName_);
        db.setDatabaseName(databaseName);
        db.setUserName(user_);
        db.setPassword(password_);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!db.open()) {
            const QSqlError err = db.lastError();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName_);
            fail(err, QString());
        }
    }
}

void Database::reconnect()
{
    const QString name = databaseName_;
    try {
        connectAs(name);
    } catch (const DbError &e) {
        throw ServerUnreachableError(QStringLiteral("A conexão com o servidor do banco de dados foi perdida e não "
                                                    "foi possível refazê-la (%1). Nada foi gravado. Verifique a rede "
                                                    "e se o servidor está ligado, e tente novamente.\n")
                                             .arg(name) +
                                         e.text(),
                                     e.sqlcode());
    }
}

void Database::close()
{
    if (!QSqlDatabase::contains(connectionName_))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName_);
    depth_ = 0;
    undo_.clear();
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(connectionName_) && connection().isOpen();
}

void Database::fail(const QSqlError &error, const QString &context) const
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Erro no banco de dados");
    Q_UNUSED(context);
    throw DbError(text, ok ? code : 0);
}

void Database::failStatement(const QSqlError &error, const QString &sql, const QElapsedTimer &started) const
{
    try {
        fail(error, sql);
    } catch (const DbError &e) {
        // The client library reports a lock wait that ran out as an ordinary update conflict;
        // what tells them apart is that this one waited the whole time.
        if (e.isConflict() && started.isValid() && started.elapsed() >= lockWaitSeconds * 1000 - 250)
            throw RecordInUseError(QStringLiteral("O registro está em uso em outro terminal há mais de %1 segundos; "
                                                  "nada foi gravado. Tente novamente em instantes.")
                                       .arg(lockWaitSeconds),
                                   e.sqlcode());
        throw;
    }
}

void Database::begin()
{
    if (!isOpen()) {
        if (databaseName_.isEmpty())
            throw DbError(QStringLiteral("O banco de dados não está conectado."));
        reconnect(); // the connection was lost earlier and could not be made again then
    }
    ++serial_;
    undo_.clear();
    QSqlDatabase db = connection();
    setLockWaitForThisThread(lockWaitSeconds);
    if (!db.transaction())
        fail(db.lastError(), QStringLiteral("begin"));
}

void Database::commit()
{
    QSqlDatabase db = connection();
    if (!db.commit()) {
        const QSqlError err = db.lastError();
        db.rollback();
        fail(err, QStringLiteral("commit"));
    }
    undo_.clear();
}

void Database::onRollback(std::function<void()> undo)
{
    if (depth_ > 0)
        undo_.push_back(std::move(undo));
}

void Database::abandon()
{
    depth_ = 0;
    rollback();
    // Newest first, so that each step finds the state the later ones left.
    std::vector<std::function<void()>> steps;
    steps.swap(undo_);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        (*it)();
}

void Database::afterFailure(const DbError &error, int attempt, bool &reconnected)
{
    if (dynamic_cast<const RecordInUseError *>(&error))
        throw;
    if (error.isConnectionLost()) {
        if (reconnected)
            throw ServerUnreachableError(QStringLiteral("Não foi possível comunicar com o servidor do banco de dados "
                                                        "(%1); nada foi gravado. Verifique a rede e se o servidor "
                                                        "está ligado, e tente novamente.\n")
                                                 .arg(databaseName_) +
                                             error.text(),
                                         error.sqlcode());
        reconnected = true;
        reconnect();
        return;
    }
    if (!error.isConflict())
        throw;
    if (attempt >= maxAttempts)
        throw DbError(QStringLiteral("Outro terminal está alterando os mesmos dados ao mesmo tempo; "
                                     "a operação não foi gravada. Tente novamente.\n") +
                          error.text(),
                      error.sqlcode());
    pauseAfterConflict(attempt);
}

void Database::rollback()
{
    if (!QSqlDatabase::contains(connectionName_))
        return;
    QSqlDatabase db = connection();
    if (db.isOpen())
        db.rollback();
}

void Database::loadMetadata()
{
    widths_.clear();
    columns_.clear();
    unit([this](Tx &tx) {
        tx.forEach(QStringLiteral("SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, "
                                  "f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH "
                                  "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f "
                                  "ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                  "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
                                  "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 "
                                  "ORDER BY rf.RDB$RELATION_NAME, rf.RDB$FIELD_POSITION"),
                   {}, [this](const QSqlQuery &q) {
                       const QString table = q.value(0).toString().toUpper();
                       const QString column = q.value(1).toString().toUpper();
                       const int type = q.value(2).toInt();
                       columns_[table].append(column);
                       if (type == 14 || type == 37) { // CHAR, VARCHAR
                           int width = q.value(3).isNull() ? q.value(4).toInt() : q.value(3).toInt();
                           widths_[table][column] = width;
                       }
                       return true;
                   });
    });
}

void Database::pauseAfterConflict(int attempt)
{
    // The station that has just committed is first in line for the row again: the pause
    // grows with the attempts, so that the one that lost gets its turn.
    const int ceilingMs = qMin(20, 1 << qMin(attempt, 5));
    QThread::usleep(static_cast<unsigned long>(QRandomGenerator::global()->bounded(200, ceilingMs * 1000 + 1)));
}

int Database::columnWidth(const QString &table, const QString &column) const
{
    return widths_.value(table.toUpper()).value(column.toUpper(), 0);
}

bool Database::hasColumn(const QString &table, const QString &column) const
{
    return columns_.value(table.toUpper()).contains(column.toUpper());
}

QStringList Database::columns(const QString &table) const
{
    return columns_.value(table.toUpper());
}

QVariant Database::fitted(const QString &table, const QString &column, const QVariant &value) const
{
    if (value.isNull() || value.typeId() != QMetaType::QString)
        return value;
    const int width = columnWidth(table, column);
    const QString s = value.toString();
    if (width > 0 && s.size() > width)
        return s.left(width);
    return value;
}

int Database::nextId(const QString &generator)
{
    return unit([&](Tx &tx) { return tx.nextId(generator); });
}

std::vector<QSqlRecord> Database::select(const QString &sql, const QVariantList &params)
{
    return unit([&](Tx &tx) { return tx.select(sql, params); });
}

RowTable Database::table(const QString &sql, const QVariantList &params)
{
    return unit([&](Tx &tx) { return tx.table(sql, params); });
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    return unit([&](Tx &tx) { return tx.scalar(sql, params); });
}

int Database::exec(const QString &sql, const QVariantList &params)
{
    return unit([&](Tx &tx) { return tx.exec(sql, params); });
}

// ---------------------------------------------------------------- Tx

QSqlQuery Tx::run(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(db_.connection());
    q.setForwardOnly(true);
    for (const QVariant &p : params)
        checkStorable(p);
    if (!q.prepare(sql))
        db_.fail(q.lastError(), sql);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    statementStarted_.start();
    if (!q.exec())
        db_.failStatement(q.lastError(), sql, statementStarted_);
    return q;
}

int Tx::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(sql, params);
    // Only data changes have a row count; the driver complains when asked for others.
    const QString head = sql.trimmed().left(7).toUpper();
    if (head.startsWith(QLatin1String("INSERT")) || head.startsWith(QLatin1String("UPDATE")) ||
        head.startsWith(QLatin1String("DELETE")) || head.startsWith(QLatin1String("MERGE")))
        return q.numRowsAffected();
    return 0;
}

std::vector<QSqlRecord> Tx::select(const QString &sql, const QVariantList &params)
{
    std::vector<QSqlRecord> rows;
    QSqlQuery q = run(sql, params);
    while (q.next())
        rows.push_back(q.record());
    if (q.lastError().isValid())
        db_.failStatement(q.lastError(), sql, statementStarted_);
    return rows;
}

RowTable Tx::table(const QString &sql, const QVariantList &params)
{
    RowTable t;
    QSqlQuery q = run(sql, params);
    const QSqlRecord rec = q.record();
    const int n = rec.count();
    t.columns.reserve(n);
    for (int i = 0; i < n; ++i)
        t.columns << rec.fieldName(i);
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        t.rows << std::move(row);
    }
    if (q.lastError().isValid())
        db_.failStatement(q.lastError(), sql, statementStarted_);
    return t;
}

QVariant Tx::scalar(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = run(sql, params);
    if (q.next())
        return q.value(0);
    // A read that broke off is an error, never "no row".
    if (q.lastError().isValid())
        db_.failStatement(q.lastError(), sql, statementStarted_);
    return QVariant();
}

void Tx::forEach(const QString &sql, const QVariantList &params, const std::function<bool(const QSqlQuery &)> &row)
{
    QSqlQuery q = run(sql, params);
    while (q.next()) {
        if (!row(q))
            break;
    }
    if (q.lastError().isValid())
        db_.failStatement(q.lastError(), sql, statementStarted_);
}

namespace {
struct Statement {
    QString columns;
    QString marks;
    QVariantList params;
};
} // namespace

void Tx::insert(const QString &table, const QVariantMap &values)
{
    insertReturning(table, values, QString());
}

QVariant Tx::insertReturning(const QString &table, const QVariantMap &values, const QString &returning)
{
    checkIdentifier(table);
    QStringList cols, marks;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        checkIdentifier(it.key());
        cols << it.key();
        marks << QStringLiteral("?");
        params << db_.fitted(table, it.key(), it.value());
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), marks.join(u','));
    if (!returning.isEmpty()) {
        checkIdentifier(returning);
        sql += QStringLiteral(" RETURNING ") + returning;
        return scalar(sql, params);
    }
    exec(sql, params);
    return QVariant();
}

int Tx::update(const QString &table, const QVariantMap &values, const QString &keyColumn, const QVariant &keyValue)
{
    checkIdentifier(table);
    checkIdentifier(keyColumn);
    if (values.isEmpty())
        return 0;
    QStringList sets;
    QVariantList params;
    for (auto it = values.begin(); it != values.end(); ++it) {
        checkIdentifier(it.key());
        sets << it.key() + QStringLiteral(" = ?");
        params << db_.fitted(table, it.key(), it.value());
    }
    params << keyValue;
    return exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(table, sets.join(u','), keyColumn), params);
}

int Tx::nextId(const QString &generator)
{
    checkIdentifier(generator);
    const QVariant v =
        scalar(QStringLiteral("SELECT GEN_ID(") + generator + QStringLiteral(",1) AS teste FROM GeraID"));
    if (!v.isValid())
        throw DbError(QStringLiteral("A tabela GeraId está vazia; não foi possível gerar o identificador."));
    return v.toInt();
}

} // namespace tavrin
