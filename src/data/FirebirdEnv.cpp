#include "data/FirebirdEnv.h"

#include "data/Errors.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrin {

QString privateLockFolderProblem(const QString &path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return QString();
#else
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("não foi possível criar a pasta %1").arg(path);
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0)
        return QStringLiteral("não foi possível examinar a pasta %1").arg(path);
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 não é uma pasta").arg(path);
    if (st.st_uid != ::getuid())
        return QStringLiteral("a pasta %1 pertence a outro usuário").arg(path);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("outros usuários podem gravar na pasta %1").arg(path);
    // The user's own folder that others may only read or enter is closed to them.
    if ((st.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return QStringLiteral("não foi possível fechar a pasta %1 aos outros usuários").arg(path);
    return QString();
#endif
}

void prepareFirebirdEnvironment()
{
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    // Never the engine's shared /tmp/firebird: whoever else may write there can put a link
    // where the engine creates its lock files, and the engine then writes through it.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString own = !runtime.isEmpty() ? runtime + QStringLiteral("/tavrin-firebird")
                                           : QDir::tempPath() + QStringLiteral("/tavrin-firebird-%1").arg(getuid());
    if (const QString problem = privateLockFolderProblem(own); !problem.isEmpty())
        throw Error(QStringLiteral("O banco de dados não pode ser aberto com segurança: %1. Apague essa pasta (ou "
                                   "peça ao administrador que a apague) e inicie o programa de novo.")
                        .arg(problem));
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
#endif
}

} // namespace tavrin
