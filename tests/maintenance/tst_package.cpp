// The Debian package built from this build tree: its files, its control file's dependencies,
// its desktop entry, and that the installed tavrin-admin finds its private libraries.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run {
    int code = -1;
    QString output;
};

Run run(const QString &program, const QStringList &args, int timeoutMs = 180000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs))
        return {-1, QStringLiteral("%1 did not finish").arg(program)};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT
    QTemporaryDir work_;
    QString deb_;

private slots:
    void initTestCase()
    {
        const QString build = QDir(qEnvironmentVariable("TAVRIN_BIN_DIR")).absoluteFilePath(QStringLiteral(".."));
        const Run cpack = run(QStringLiteral("cpack"),
                              {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                               build + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), work_.path()});
        QVERIFY2(cpack.code == 0, qPrintable(cpack.output));
        const QStringList debs = QDir(work_.path()).entryList({QStringLiteral("tavrin_*_amd64.deb")});
        QCOMPARE(debs.size(), 1);
        QVERIFY2(
            QRegularExpression(QStringLiteral("^tavrin_\\d+\\.\\d+(\\.\\d+)?_amd64\\.deb$")).match(debs[0]).hasMatch(),
            qPrintable(debs[0]));
        deb_ = work_.filePath(debs[0]);
    }

    void filesAreWhereDebianLooks()
    {
        const Run list = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb_});
        QCOMPARE(list.code, 0);
        QStringList files;
        for (const QString &line : list.output.split(u'\n', Qt::SkipEmptyParts))
            if (!line.startsWith(u'd'))
                files << line.section(u' ', -1).remove(0, 1).section(QStringLiteral(" -> "), 0, 0);
        for (const char *expected :
             {"/usr/bin/tavrin", "/usr/bin/tavrin-admin", "/usr/share/tavrin/schema.sql",
              "/usr/share/applications/tavrin.desktop", "/usr/share/icons/hicolor/scalable/apps/tavrin.svg",
              "/usr/share/doc/tavrin/README.md"})
            QVERIFY2(files.contains(QString::fromLatin1(expected)), expected);
        // One private library per layer.
        for (const char *layer : {"data", "engine", "shell", "partners", "labels", "purchasing", "maintenance", "stock",
                                  "catalogue", "reports", "invoices", "export", "kits", "ui", "screens"}) {
            const QString lib = QStringLiteral("/usr/lib/tavrin/libtavrin_%1.so").arg(QLatin1String(layer));
            QVERIFY2(files.contains(lib), qPrintable(lib));
        }
        for (const QString &f : files)
            QVERIFY2(!f.contains(QLatin1String("bench")) && !f.contains(QLatin1String("test")), qPrintable(f));
    }

    void dependsOnDebianPackagesOnly()
    {
        const Run info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_, QStringLiteral("Package"),
                                                          QStringLiteral("Architecture"), QStringLiteral("Depends")});
        QCOMPARE(info.code, 0);
        QVERIFY2(info.output.contains(QLatin1String("Package: tavrin\n")), qPrintable(info.output));
        QVERIFY(info.output.contains(QLatin1String("Architecture: amd64\n")));
        const QString depends = info.output.section(QStringLiteral("Depends: "), 1).trimmed();
        const QStringList names = depends.split(QStringLiteral(", "));
        for (const char *needed :
             {"libqt6widgets6", "libqt6sql6-ibase", "libfbclient2", "firebird3.0-server-core", "firebird3.0-utils",
              "libsodium23", "libxlsxwriter4", "libzint2.11", "qt6-qpa-plugins"})
            QVERIFY2(names.contains(QString::fromLatin1(needed)), needed);
        // Every name is a real Debian package: the build machine has each of them installed.
        for (const QString &name : names) {
            const Run q =
                run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), name});
            QVERIFY2(q.output.contains(QLatin1String("install ok installed")), qPrintable(name + u' ' + q.output));
        }
    }

    void desktopEntryAndInstalledProgram()
    {
        const QString root = work_.filePath(QStringLiteral("root"));
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb_, root}).code, 0);
        const QString desktop = root + QStringLiteral("/usr/share/applications/tavrin.desktop");
        const Run valid = run(QStringLiteral("desktop-file-validate"), {desktop});
        QVERIFY2(valid.code == 0 && valid.output.trimmed().isEmpty(), qPrintable(valid.output));
        QMap<QString, QString> entry; // QSettings would read ";" as a comment
        QFile f(desktop);
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (line.contains(u'='))
                entry.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
        QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Controle de Estoque"));
        QCOMPARE(entry.value(QStringLiteral("Categories")), QStringLiteral("Office;"));
        QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), QStringLiteral("tavrin"));
        QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("tavrin"));
        QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral("tavrin"));

        // The installed program finds its libraries in /usr/lib/tavrin through its RPATH, not
        // the build tree's: run from the unpacked tree with that folder alone to look in.
        const Run rpath =
            run(QStringLiteral("readelf"), {QStringLiteral("-d"), root + QStringLiteral("/usr/bin/tavrin-admin")});
        QVERIFY2(rpath.output.contains(QLatin1String("$ORIGIN/../lib/tavrin")), qPrintable(rpath.output));
        QVERIFY(!rpath.output.contains(qEnvironmentVariable("TAVRIN_BIN_DIR")));
        QTemporaryDir home;
        const Run admin = run(root + QStringLiteral("/usr/bin/tavrin-admin"),
                              {QStringLiteral("--data-dir"), home.path(), QStringLiteral("database-path")});
        QVERIFY2(admin.code == 0, qPrintable(admin.output));
        QCOMPARE(admin.output.trimmed(), home.path() + QStringLiteral("/ESTFBBREN12.FDB"));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
