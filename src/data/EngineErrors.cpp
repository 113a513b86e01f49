#include "data/EngineErrors.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <cerrno>
#include <cstdio>

namespace tavrin {

namespace {
// iberror.h
constexpr long kIoError = 335544344L;
constexpr long kNoDup = 335544349L;
constexpr long kUniqueKey = 335544665L;
constexpr long kForeignKey = 335544466L;
constexpr long kNotValid = 335544347L;
constexpr long kException = 335544517L;
constexpr long kLogin = 335544472L;
constexpr long kNetConnect = 335544722L;
constexpr long kNetLookup = 335544704L;
constexpr long kConnectReject = 335544421L;
constexpr long kUnavailable = 335544375L;
constexpr long kBadDbFormat = 335544323L;
constexpr long kDbCorrupt = 335544335L;
constexpr long kBadPage = 335544405L;
constexpr long kBadChecksum = 335544649L;
constexpr long kWrongOds = 335544379L;
constexpr long kShortFile = 335545283L; // "File size is less than expected"
constexpr long kIoOpen = 335544734L;
constexpr long kIoWrite = 335544737L;
constexpr long kLockDirAccess = 335544992L;
constexpr long kStringTruncation = 335544914L;
constexpr long kArithmetic = 335544321L;
constexpr long kReadOnlyDb = 335544765L;
constexpr long kNoPriv = 335544352L;

QMutex logMutex;
QString logPath;

bool hasAny(const EngineFailure &f, std::initializer_list<long> codes)
{
    for (const long c : codes)
        if (f.codes.contains(c))
            return true;
    return false;
}

// The message of an exception raised by a trigger or procedure: the line after the
// exception's name ("exception 1", "-E_RECUSA", "-the message", "-At trigger ...").
QString exceptionMessage(const QString &raw)
{
    const QStringList lines = raw.split(u'\n', Qt::SkipEmptyParts);
    for (int i = 0; i + 2 < lines.size(); ++i)
        if (lines[i].startsWith(QLatin1String("exception ")))
            return lines[i + 2].mid(lines[i + 2].startsWith(u'-') ? 1 : 0).trimmed();
    return QString();
}

// The name of a constraint in the engine's text ("... constraint "PK_X" on table "X"").
QString quotedAfter(const QString &raw, const QString &word)
{
    const int at = raw.indexOf(word);
    if (at < 0)
        return QString();
    const int open = raw.indexOf(u'"', at);
    const int close = open < 0 ? -1 : raw.indexOf(u'"', open + 1);
    return close < 0 ? QString() : raw.mid(open + 1, close - open - 1);
}
} // namespace

QString recordInUseText(int lockWaitSeconds)
{
    return QStringLiteral("O registro está em uso em outro terminal há mais de %1 segundos; nada foi gravado. "
                          "Tente novamente em instantes.")
        .arg(lockWaitSeconds);
}

void setLogFile(const QString &path)
{
    QMutexLocker lock(&logMutex);
    logPath = path;
}

void logLine(const QString &line)
{
    const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + line;
    std::fprintf(stderr, "tavrin: %s\n", stamped.toLocal8Bit().constData());
    QMutexLocker lock(&logMutex);
    if (logPath.isEmpty())
        return;
    QFile f(logPath);
    if (f.open(QIODevice::Append | QIODevice::Text))
        f.write((stamped + u'\n').toUtf8());
}

void throwAsItsKind(const DbError &e)
{
    if (e.isLockTimeout())
        throw RecordInUseError(e.text(), e.sqlcode(), e.codes(), e.concurrentTransaction());
    if (e.has(DbError::kCancelled))
        throw CancelledError(e.text(), e.sqlcode(), e.codes());
    throw e;
}

DbError engineError(const EngineFailure &f, bool throughServer, int lockWaitSeconds)
{
    QStringList codes;
    for (const long c : f.codes)
        codes << QString::number(c);
    logLine(QStringLiteral("banco de dados: SQLCODE %1, códigos %2%3: %4")
                .arg(f.sqlcode)
                .arg(codes.join(u','), f.osError ? QStringLiteral(", erro do sistema %1").arg(f.osError) : QString(),
                     QString(f.raw).replace(u'\n', QLatin1String(" | "))));
    const auto make = [&](const QString &text) { return DbError(text, f.sqlcode, f.codes, f.concurrentTransaction); };

    if (f.codes.contains(DbError::kLockTimeout))
        return RecordInUseError(recordInUseText(lockWaitSeconds), f.sqlcode, f.codes);
    if (f.codes.contains(DbError::kCancelled))
        return CancelledError(CancelledError().text(), f.sqlcode, f.codes);
    if (f.osError == ENOSPC || f.raw.contains(QLatin1String("No space left on device")))
        return make(QStringLiteral("Disco cheio no servidor (ou no computador do banco); nada foi gravado."));
    if (hasAny(f, {kLogin}))
        return make(QStringLiteral("O servidor do banco de dados recusou o usuário ou a senha do banco. Confira a "
                                   "senha do banco nas configurações do programa."));
    if (hasAny(f, {kNetConnect, kNetLookup, kConnectReject, kUnavailable}) ||
        (f.codes.contains(DbError::kNetworkError) && f.codes.size() <= 2 && !f.codes.contains(DbError::kNetReadError)))
        return make(QStringLiteral("Não foi possível falar com o servidor do banco de dados: ele está desligado, "
                                   "o endereço está errado ou a rede não chega até ele."));
    // The engine could not get the file: a program on this computer opened it directly.
    if (hasAny(f, {kLockDirAccess}) ||
        (f.codes.contains(kIoError) && f.codes.contains(kIoOpen) && (f.osError == EAGAIN || f.osError == EBUSY)) ||
        f.raw.contains(QLatin1String("probably already opened by another engine")))
        return make(throughServer ? QStringLiteral("O banco está aberto diretamente por um programa neste computador; "
                                                   "use o endereço do servidor também aqui.")
                                  : QStringLiteral("O banco está aberto em outro programa neste computador."));
    if (hasAny(f, {kBadDbFormat, kDbCorrupt, kBadPage, kBadChecksum, kWrongOds, kShortFile}))
        return make(QStringLiteral("O arquivo do banco de dados está danificado ou não é um banco deste programa; "
                                   "nada foi gravado."));
    if (f.codes.contains(kIoError) && f.codes.contains(kIoWrite))
        return make(QStringLiteral("Erro ao gravar o arquivo do banco de dados; nada foi gravado."));
    if (hasAny(f, {kReadOnlyDb}))
        return make(QStringLiteral("O banco de dados está somente para leitura; nada foi gravado."));
    if (hasAny(f, {kNoDup, kUniqueKey})) {
        const QString key = quotedAfter(f.raw, QStringLiteral("constraint"));
        const QString on = quotedAfter(f.raw, QStringLiteral("on table"));
        return make(QStringLiteral("Já existe um registro com a mesma chave%1; nada foi gravado.")
                        .arg(key.isEmpty() ? QString()
                                           : QStringLiteral(" (%1%2)").arg(
                                                 key, on.isEmpty() ? QString() : QStringLiteral(" em ") + on)));
    }
    if (hasAny(f, {kForeignKey}))
        return make(QStringLiteral("O registro está ligado a outro (ou falta o registro a que ele se liga); nada "
                                   "foi gravado."));
    if (hasAny(f, {kException})) {
        const QString why = exceptionMessage(f.raw);
        return make(QStringLiteral("O banco de dados recusou a gravação%1; nada foi gravado.")
                        .arg(why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    if (hasAny(f, {kNotValid})) {
        // validation error for column "TIPOS"."ID", value "*** null ***"
        static const QRegularExpression column(QStringLiteral("column \"?([^\" ]+)\"?\\.\"?([^\", ]+)\"?"));
        const auto m = column.match(f.raw);
        const QString name = m.hasMatch() ? m.captured(1) + u'.' + m.captured(2) : QString();
        if (f.raw.contains(QLatin1String("*** null ***")))
            return make(QStringLiteral("O campo %1 é obrigatório; nada foi gravado.").arg(name));
        return make(
            QStringLiteral("O valor do campo %1 não é aceito pelo banco de dados; nada foi gravado.").arg(name));
    }
    if (hasAny(f, {kStringTruncation}))
        return make(QStringLiteral("Um texto é maior do que o campo do banco de dados; nada foi gravado."));
    if (hasAny(f, {kArithmetic}))
        return make(QStringLiteral("Um número está fora do que o banco de dados aceita; nada foi gravado."));
    if (hasAny(f, {kNoPriv}))
        return make(QStringLiteral("O usuário do banco de dados não tem permissão para esta operação; nada foi "
                                   "gravado."));
    if (f.codes.contains(DbError::kUpdateConflict) || f.codes.contains(DbError::kDeadlock) ||
        f.codes.contains(DbError::kLockConflict))
        return make(QStringLiteral("Outro terminal está alterando os mesmos dados ao mesmo tempo; nada foi gravado. "
                                   "Tente novamente."));
    for (const long c :
         {DbError::kNetworkError, DbError::kNetReadError, DbError::kNetWriteError, DbError::kConnectionLost,
          DbError::kShutdown, DbError::kAttachmentShutdown, DbError::kLostDbConnection})
        if (f.codes.contains(c))
            return make(QStringLiteral("A conexão com o servidor do banco de dados foi perdida."));
    // Anything else: the engine's text after a Portuguese lead, so that nothing is hidden.
    return make(
        QStringLiteral("Erro no banco de dados (código %1): %2")
            .arg(f.codes.isEmpty() ? QString::number(f.sqlcode) : QString::number(f.codes.front()), f.raw.trimmed()));
}

} // namespace tavrin
