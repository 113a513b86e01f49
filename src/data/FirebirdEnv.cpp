#include "data/FirebirdEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace tavrin {

void prepareFirebirdEnvironment()
{
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QFileInfo shared(QStringLiteral("/tmp/firebird"));
    if (!shared.exists() || (shared.isWritable() && shared.isExecutable()))
        return;
    const QString own = QDir::tempPath() + QStringLiteral("/tavrin-firebird-%1").arg(getuid());
    QDir().mkpath(own);
    QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("FIREBIRD_LOCK", QFile::encodeName(own));
#endif
}

} // namespace tavrin
