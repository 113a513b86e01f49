#pragma once
#include <QString>
#include <QStringList>

namespace tavrin::test {

class TestDatabase;

// What a tavrin-admin run printed and how it ended (-1: it crashed or did not end in time).
struct AdminRun {
    int code = -1;
    QString out, err;
    QString output() const { return out + err; }
};

// Runs tavrin-admin (built beside the tests) with `--data-dir dataDir` and the arguments.
AdminRun runAdmin(const QString &dataDir, const QStringList &args);

// Runs `command` on the test database (`--database`, through the test server under the switch)
// as the installer runs it, alone on the database: the test's connection is closed meanwhile
// (the embedded engine opens a file in one process at a time) and opened again after.
AdminRun runAdminOn(TestDatabase &t, const QString &command, const QStringList &args = {});

} // namespace tavrin::test
