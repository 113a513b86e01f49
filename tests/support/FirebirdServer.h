#pragma once
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tavrin::test {

// A private Firebird server on 127.0.0.1 for the shared-database paths: its own folder,
// configuration, security database, SYSDBA password and port. Stopped with SIGTERM when
// the object goes.
class FirebirdServer {
public:
    FirebirdServer();
    ~FirebirdServer();

    // Starts the server; false with `error` set when it cannot.
    bool start(QString *error);
    void stop();
    // Stops the server and starts it again on the same port, as after a restart of the
    // machine that serves the stations.
    bool restart(QString *error);

    int port() const { return port_; }
    QString user() const { return QStringLiteral("SYSDBA"); }
    const QString &password() const { return password_; }
    // "127.0.0.1/PORT" — the server address a station writes in SetupRede.Ini.
    QString address() const;
    // A folder the server may read and write, for database files.
    QString dataDir() const;

private:
    bool launch(QString *error);
    QTemporaryDir root_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
    QString password_;
};

} // namespace tavrin::test
