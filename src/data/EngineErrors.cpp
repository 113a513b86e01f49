#include "data/EngineErrors.h"

#include <ibase.h>
#include <iberror.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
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
constexpr long kIoRead = 335544736L;
constexpr long kIoAccess = 335544739L;
constexpr long kAlreadyOpened = 335545107L; // "Database already opened with engine instance, incompatible..."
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

// Why a database could not be reached or used as a whole (the server, its password, a file
// another program holds, a damaged file); empty when the failure is none of those.
QString connectionCause(const EngineFailure &f, bool throughServer)
{
    if (hasAny(f, {kLogin}))
        return QStringLiteral("O servidor do banco de dados recusou o usuário ou a senha do banco. Confira a "
                              "senha do banco nas configurações do programa.");
    if (hasAny(f, {kNetConnect, kNetLookup, kConnectReject, kUnavailable}) ||
        (f.codes.contains(DbError::kNetworkError) && f.codes.size() <= 2 && !f.codes.contains(DbError::kNetReadError)))
        return QStringLiteral("Não foi possível falar com o servidor do banco de dados: ele está desligado, "
                              "o endereço está errado ou a rede não chega até ele.");
    // The engine could not get the file: a program on this computer opened it directly (an
    // embedded engine holds its file for its own process alone).
    if (hasAny(f, {kLockDirAccess, kAlreadyOpened}) ||
        (f.codes.contains(kIoError) && f.codes.contains(kIoOpen) && (f.osError == EAGAIN || f.osError == EBUSY)) ||
        f.raw.contains(QLatin1String("probably already opened by another engine")))
        return throughServer ? QStringLiteral("O banco está aberto diretamente por um programa neste computador; "
                                              "use o endereço do servidor também aqui.")
                             : QStringLiteral("O banco está aberto em outro programa neste computador.");
    // A page the file should hold cannot be read (the file was cut: 'I/O error during "read"
    // operation ... File size is less than expected'), or holds something else.
    if (hasAny(f, {kBadDbFormat, kDbCorrupt, kBadPage, kBadChecksum, kWrongOds, kShortFile}) ||
        (f.codes.contains(kIoError) &&
         (f.codes.contains(kIoRead) || f.raw.contains(QLatin1String("\"read\" operation")))))
        return damagedFileText();
    return QString();
}

// The engine's own words and codes, for support.
void logFailure(const EngineFailure &f)
{
    QStringList codes;
    for (const long c : f.codes)
        codes << QString::number(c);
    logLine(QStringLiteral("banco de dados: SQLCODE %1, códigos %2%3: %4")
                .arg(f.sqlcode)
                .arg(codes.join(u','), f.osError ? QStringLiteral(", erro do sistema %1").arg(f.osError) : QString(),
                     QString(f.raw).replace(u'\n', QLatin1String(" | "))));
}

// The log file is kept to about this size: when a start finds it larger, it becomes NAME.1.
constexpr qint64 kLogFileLimit = 1024 * 1024;
} // namespace

EngineFailure failureOf(const intptr_t *v)
{
    EngineFailure f;
    for (int i = 0; v[i] != isc_arg_end;) {
        const intptr_t type = v[i];
        if (type == isc_arg_gds)
            f.codes << static_cast<long>(v[i + 1]);
        else if (!f.codes.isEmpty() && f.codes.back() == isc_concurrent_transaction && type == isc_arg_number)
            f.concurrentTransaction = static_cast<qint64>(v[i + 1]);
        else if (!f.codes.isEmpty() && f.codes.back() == isc_concurrent_transaction && type == isc_arg_string)
            f.concurrentTransaction = QByteArray(reinterpret_cast<const char *>(v[i + 1])).toLongLong();
        else if (type == isc_arg_unix || type == isc_arg_win32)
            f.osError = static_cast<int>(v[i + 1]);
        i += type == isc_arg_cstring ? 3 : 2;
    }
    return f;
}

bool heldByAnotherProgram(const DbError &e)
{
    return e.has(kAlreadyOpened) || e.has(kLockDirAccess);
}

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
    if (path.isEmpty())
        return;
    if (QFileInfo(path).size() > kLogFileLimit) {
        QFile::remove(path + QLatin1String(".1"));
        QFile::rename(path, path + QLatin1String(".1"));
    }
}

QString logFile()
{
    QMutexLocker lock(&logMutex);
    return logPath;
}

void logLine(const QString &line)
{
    const QString stamped = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss ")) + line;
    QMutexLocker lock(&logMutex);
    if (logPath.isEmpty()) {
        std::fprintf(stderr, "tavrin: %s\n", stamped.toLocal8Bit().constData());
        return;
    }
    // Only the file: the engine's own texts are for support, never for the operator's screen
    // or a command's output. Created readable by its owner only, like the settings beside it.
    QFile f(logPath);
    if (f.open(QIODevice::Append | QIODevice::Text | QIODevice::NewOnly,
               QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.open(QIODevice::Append | QIODevice::Text))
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
    logFailure(f);
    const auto make = [&](const QString &text) { return DbError(text, f.sqlcode, f.codes, f.concurrentTransaction); };

    if (f.codes.contains(DbError::kLockTimeout))
        return RecordInUseError(recordInUseText(lockWaitSeconds), f.sqlcode, f.codes);
    if (f.codes.contains(DbError::kCancelled))
        return CancelledError(CancelledError().text(), f.sqlcode, f.codes);
    if (f.osError == ENOSPC || f.raw.contains(QLatin1String("No space left on device")))
        return make(QStringLiteral("Disco cheio no servidor (ou no computador do banco); nada foi gravado."));
    if (const QString cause = connectionCause(f, throughServer); !cause.isEmpty())
        return make(cause);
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
    // Anything else: the code, and the engine's own words in the log file. Only where no log
    // is kept (tests, benchmarks) do they follow the code, so that nothing is hidden.
    const QString code = f.codes.isEmpty() ? QString::number(f.sqlcode) : QString::number(f.codes.front());
    const QString log = logFile();
    if (!log.isEmpty())
        return make(QStringLiteral("Erro no banco de dados (código %1); os detalhes estão em %2.").arg(code, log));
    return make(QStringLiteral("Erro no banco de dados (código %1): %2").arg(code, f.raw.trimmed()));
}

DbError openError(const EngineFailure &f, bool throughServer)
{
    logFailure(f);
    const auto make = [&](const QString &text) { return DbError(text, f.sqlcode, f.codes); };
    if (const QString cause = connectionCause(f, throughServer); !cause.isEmpty())
        return make(cause);
    const QString where = throughServer ? QStringLiteral(" no servidor") : QString();
    // A server passes its system's error as text only (Linux's, or Windows' words).
    const auto says = [&](std::initializer_list<const char *> words) {
        for (const char *w : words)
            if (f.raw.contains(QLatin1String(w)))
                return true;
        return false;
    };
    if (f.codes.contains(kIoError) &&
        (f.osError == ENOENT || says({"No such file or directory", "cannot find the file", "cannot find the path"})))
        return make(QStringLiteral("O arquivo do banco de dados não existe%1: confira Banco/Arquivo em Tavrin.ini.")
                        .arg(where));
    if (f.codes.contains(kIoError) && (f.osError == EACCES || f.osError == EPERM || f.osError == EROFS ||
                                       says({"Permission denied", "Read-only file system", "Access is denied"})))
        return make(QStringLiteral("Não há permissão para ler e gravar o arquivo do banco de dados%1.").arg(where));
    if (f.osError == ENOSPC)
        return make(QStringLiteral("Disco cheio%1; o banco de dados não pôde ser aberto.").arg(where));
    // Nothing the operator can act on: the code, and the engine's words in the log.
    const QString log = logFile();
    return make(QStringLiteral("O banco de dados não pôde ser aberto (erro %1 do banco de dados)%2.")
                    .arg(f.codes.isEmpty() ? QString::number(f.sqlcode) : QString::number(f.codes.front()),
                         log.isEmpty() ? QString() : QStringLiteral("; os detalhes estão em ") + log));
}

} // namespace tavrin
