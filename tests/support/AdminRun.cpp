/*
 * Runs the tavrin-admin program as a child process and collects its exit code and output, taking
 * the binary from TAVRIN_BIN_DIR or else from the test's own folder.
 */
#include "AdminRun.h"

#include "TestDatabase.h"

#include <QCoreApplication>
#include <QProcess>

namespace tavrin::test {

AdminRun runAdmin(const QString &dataDir, const QStringList &args)
{
    const QString bin = qEnvironmentVariableIsSet("TAVRIN_BIN_DIR") ? qEnvironmentVariable("TAVRIN_BIN_DIR")
                                                                    : QCoreApplication::applicationDirPath();
    QProcess p;
    p.start(bin + QStringLiteral("/tavrin-admin"), QStringList{QStringLiteral("--data-dir"), dataDir} + args);
    AdminRun r;
    // The untouched result already means failure: code -1 and no text. QProcess kills a child
    // still running when it is destroyed.
    if (!p.waitForFinished(180000))
        return r;
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

AdminRun runAdminOn(TestDatabase &t, const QString &command, const QStringList &args)
{
    const DatabaseAccess a = t.access();
    t.db().close();
    const AdminRun r = runAdmin(t.dir(), QStringList{command} + a.adminArguments() + args);
    a.open(t.db());
    return r;
}

} // namespace tavrin::test
