/*
 * Builds a throwaway Firebird installation in a temporary folder and runs the system's server
 * binary on it. start() links or copies the engine's files, writes the configuration, creates the
 * security database through isql and then launches; restart() only stops and launches, so port,
 * password and databases carry over. Both isql and the server get the same environment, which
 * points FIREBIRD at the private folder. The security database must be ready before the launch,
 * since isql works on the file through the embedded engine.
 */
#include "FirebirdServer.h"

#include "data/Database.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavrin::test {

namespace {
const char *kLibDir = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

// Binds to port 0 so that the system picks a free port, reads the number back and releases the
// socket for the server to use. Returns 0 when the bind fails.
int freeLoopbackPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0) {
        socklen_t len = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ::close(s);
    return port;
}

bool writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    f.write(text.toUtf8());
    return true;
}

// Starts from the test's own environment, so PATH and the like still work, and overrides only the
// two Firebird folders.
QProcessEnvironment serverEnvironment(const QString &root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), root + QStringLiteral("/lock"));
    return env;
}

// Runs the engine's isql on the server's folder (the embedded engine, as SYSDBA) with
// `script` as its input; false with `error` set when it fails.
bool runIsql(const QString &root, const QStringList &database, const QString &script, QString *error)
{
    QProcess isql;
    isql.setProcessEnvironment(serverEnvironment(root));
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), QStringList{QStringLiteral("-q"), QStringLiteral("-bail"),
                                                      QStringLiteral("-user"), QStringLiteral("SYSDBA")} +
                                              database);
    // error may be null throughout; the message is then dropped and only the false is returned.
    if (!isql.waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("isql-fb did not start (firebird3.0-utils)");
        return false;
    }
    isql.write(script.toUtf8());
    // End of input is what makes isql finish after the script; with the channel left open it would
    // wait for more until the timeout.
    isql.closeWriteChannel();
    const bool finished = isql.waitForFinished(30000);
    const QString output = QString::fromLocal8Bit(isql.readAll()).trimmed();
    // The output is searched as well as the exit code, so a statement reported as failed counts as
    // a failure even if the process ends with 0.
    if (!finished || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0 ||
        output.contains(QLatin1String("Statement failed"))) {
        if (error)
            *error = QStringLiteral("isql-fb failed on the test server's security database: ") + output;
        return false;
    }
    return true;
}
} // namespace

FirebirdServer::FirebirdServer() = default;

FirebirdServer::~FirebirdServer()
{
    stop();
}

QString FirebirdServer::address() const
{
    return QStringLiteral("127.0.0.1/%1").arg(port_);
}
QString FirebirdServer::dataDir() const
{
    return root_.filePath(QStringLiteral("data"));
}

bool FirebirdServer::start(QString *error)
{
    const QString root = root_.path();
    const QString lib = QString::fromLatin1(kLibDir);
    QDir r(root);
    r.mkpath(QStringLiteral("intl"));
    r.mkpath(QStringLiteral("lock"));
    r.mkpath(QStringLiteral("data"));
    // Plugins and libraries are only read, so links to the installed folders are enough.
    QFile::link(lib + QStringLiteral("/plugins"), r.filePath(QStringLiteral("plugins")));
    QFile::link(lib + QStringLiteral("/lib"), r.filePath(QStringLiteral("lib")));
    // The character sets library must be a real file under a private root, not a link.
    QFile::copy(lib + QStringLiteral("/intl/libfbintl.so"), r.filePath(QStringLiteral("intl/libfbintl.so")));
    QFile::copy(QStringLiteral("/etc/firebird/3.0/fbintl.conf"), r.filePath(QStringLiteral("intl/fbintl.conf")));
    QFile::copy(lib + QStringLiteral("/firebird.msg"), r.filePath(QStringLiteral("firebird.msg")));
    QFile::copy(QStringLiteral("/etc/firebird/3.0/plugins.conf"), r.filePath(QStringLiteral("plugins.conf")));
    writeFile(r.filePath(QStringLiteral("databases.conf")), QString());
    // The server's own security database, made here with the engine's tools: the system's
    // one is readable only by root and the firebird group, and the tests run as any user.
    const QString security = r.filePath(QStringLiteral("security3.fdb"));
    // Chosen once and kept in port_, because the configuration file below and every later launch
    // must agree on it.
    port_ = freeLoopbackPort();
    writeFile(r.filePath(QStringLiteral("firebird.conf")),
              QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n")
                  .arg(port_)
                  .arg(security));
    // No database argument here: the file does not exist yet and the script itself creates it. The
    // second isql run connects to it by path.
    if (!runIsql(root, {}, QStringLiteral("create database '%1'; commit;\n").arg(security), error))
        return false;
    QFile::setPermissions(security, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The letter t and at most nine digits, so the value can stand inside the quoted SQL literal
    // without escaping.
    password_ = QStringLiteral("t%1").arg(QRandomGenerator::global()->generate() % 1000000000u);
    if (!runIsql(root, {security},
                 QStringLiteral("create or alter user SYSDBA password '%1'; commit;\n").arg(password_), error))
        return false;

    return launch(error);
}

bool FirebirdServer::restart(QString *error)
{
    stop();
    return launch(error);
}

bool FirebirdServer::launch(QString *error)
{
    const QString root = root_.path();
    QDir r(root);
    process_ = std::make_unique<QProcess>();
    process_->setProcessEnvironment(serverEnvironment(root));
    process_->setProcessChannelMode(QProcess::MergedChannels);
    // With merged channels both output streams land in this file, so nobody has to drain a pipe
    // while the server runs.
    process_->setStandardOutputFile(r.filePath(QStringLiteral("server.log")));
    // A test process that crashes or is killed by its time limit takes its server with it.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_->start(QStringLiteral("/usr/sbin/firebird"), {});
    if (!process_->waitForStarted(10000)) {
        if (error)
            *error = QStringLiteral("/usr/sbin/firebird did not start");
        return false;
    }
    // Ready when it accepts a connection on its port.
    for (int i = 0; i < 100; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port_));
        const bool ok = ::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
        ::close(s);
        if (ok)
            return true;
        QThread::msleep(100);
    }
    if (error)
        *error = QStringLiteral("the server did not listen on port %1").arg(port_);
    return false;
}

void FirebirdServer::stop()
{
    if (!process_)
        return;
    // SIGTERM gives the server ten seconds to close its databases in order; only then is it
    // killed. The wait also ensures that the process has gone before restart() launches another on
    // the same port.
    if (process_->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(process_->processId()), SIGTERM);
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    // Clearing the pointer makes a second stop() do nothing, as when the destructor follows an
    // explicit call.
    process_.reset();
}

} // namespace tavrin::test
