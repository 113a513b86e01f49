// The Debian package built from this build tree: its files, its control file's dependencies,
// its desktop entry and metadata, lintian's verdict, the separate debugging symbols, and that
// the installed programs find their private libraries and tell their version.
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// What a finished command left behind. The default of -1 is also what run() returns for a timeout
// or a crash, so a check for code 0 covers those cases too.
struct Run {
    int code = -1;
    QString output;
};

// Runs a command to its end and returns its exit code with stdout and stderr merged into one text,
// so a failed check can print everything the tool said. The timeout of 180000 ms is three minutes,
// shared by quick queries and the cpack build.
Run run(const QString &program, const QStringList &args, int timeoutMs = 180000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A program that could not be started ends up here as well as one that ran out of time.
    // Whatever it had printed is dropped and replaced by this message.
    if (!p.waitForFinished(timeoutMs))
        return {-1, QStringLiteral("%1 did not finish").arg(program)};
    // After a crash exitCode() is not meaningful, so only a normal exit passes its code on.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll())};
}

} // namespace

// Qt Test runs initTestCase() first and the other slots after it in the order they are declared.
// They all work on the one package built there; if that step fails, none of them runs.
class TestPackage : public QObject {
    Q_OBJECT
    QTemporaryDir work_;
    // Full path of the .deb inside work_, set by initTestCase(). It is gone once work_ is
    // destroyed with the test object.
    QString deb_;
    QString root_; // the package unpacked

    QString unpacked(const QString &path) const { return root_ + path; }

private slots:
    void initTestCase()
    {
        // The build tree is taken to be the parent of the folder in TAVRIN_BIN_DIR, and
        // CPackConfig.cmake is expected at its top.
        const QString build = QDir(qEnvironmentVariable("TAVRIN_BIN_DIR")).absoluteFilePath(QStringLiteral(".."));
        // With -B the packages are written to the temporary folder and not to the build tree, so
        // an older package lying there cannot be picked up by the listing below. The .ddeb that
        // strippedWithSeparateSymbols() looks for comes from this same run.
        const Run cpack = run(QStringLiteral("cpack"),
                              {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                               build + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), work_.path()});
        QVERIFY2(cpack.code == 0, qPrintable(cpack.output));
        // The underscore after the name keeps tavrin-dbgsym_* out of the match, so exactly one
        // file is expected.
        const QStringList debs = QDir(work_.path()).entryList({QStringLiteral("tavrin_*_amd64.deb")});
        QCOMPARE(debs.size(), 1);
        // The version must be two or three plain numbers: tavrin_1.4_amd64.deb passes,
        // tavrin_1.4-1_amd64.deb does not.
        QVERIFY2(
            QRegularExpression(QStringLiteral("^tavrin_\\d+\\.\\d+(\\.\\d+)?_amd64\\.deb$")).match(debs[0]).hasMatch(),
            qPrintable(debs[0]));
        deb_ = work_.filePath(debs[0]);
        root_ = work_.filePath(QStringLiteral("root"));
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb_, root_}).code, 0);
    }

    void filesAreWhereDebianLooks()
    {
        // The listing looks like tar's: directory rows start with "d" and are skipped, and a
        // regular file's row ends in its path, where "./usr/bin/tavrin" becomes "/usr/bin/tavrin"
        // once the dot is removed.
        const Run list = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb_});
        QCOMPARE(list.code, 0);
        QStringList files;
        for (const QString &line : list.output.split(u'\n', Qt::SkipEmptyParts))
            if (!line.startsWith(u'd'))
                files << line.section(u' ', -1).remove(0, 1).section(QStringLiteral(" -> "), 0, 0);
        for (const char *expected :
             {"/usr/bin/tavrin", "/usr/bin/tavrin-admin", "/usr/share/tavrin/schema.sql",
              "/usr/share/applications/tavrin.desktop", "/usr/share/icons/hicolor/scalable/apps/tavrin.svg",
              "/usr/share/icons/hicolor/16x16/apps/tavrin.png", "/usr/share/icons/hicolor/256x256/apps/tavrin.png",
              "/usr/share/metainfo/br.com.tavrin.estoque.metainfo.xml", "/usr/share/man/man1/tavrin.1.gz",
              "/usr/share/man/man1/tavrin-admin.1.gz", "/usr/share/doc/tavrin/README.md",
              "/usr/share/doc/tavrin/copyright", "/usr/share/doc/tavrin/changelog.gz"})
            QVERIFY2(files.contains(QString::fromLatin1(expected)), expected);
        // One private library per layer.
        for (const char *layer : {"data", "engine", "shell", "partners", "labels", "purchasing", "maintenance", "stock",
                                  "catalogue", "reports", "invoices", "export", "kits", "ui", "screens"}) {
            // "data" gives libtavrin_data.so, and so on. Only the layers listed here are looked
            // for, so a new layer has to be added to the list to be covered.
            const QString lib =
                QStringLiteral("/usr/lib/x86_64-linux-gnu/tavrin/libtavrin_%1.so").arg(QLatin1String(layer));
            QVERIFY2(files.contains(lib), qPrintable(lib));
        }
        // The words are searched for anywhere in the path, so even a harmless name such as
        // "latest.png" would fail here.
        for (const QString &f : files)
            QVERIFY2(!f.contains(QLatin1String("bench")) && !f.contains(QLatin1String("test")), qPrintable(f));
    }

    void dependsOnDebianPackagesOnly()
    {
        // Asked for several fields, dpkg-deb prints each as "Name: value". Asked for one, as in
        // versionIsTheProgramsOwn(), it prints the bare value.
        const Run info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_, QStringLiteral("Package"),
                                                          QStringLiteral("Architecture"), QStringLiteral("Depends")});
        QCOMPARE(info.code, 0);
        // The newline is part of the match, so a longer name such as "tavrin-dbgsym" would not
        // pass for "tavrin".
        QVERIFY2(info.output.contains(QLatin1String("Package: tavrin\n")), qPrintable(info.output));
        QVERIFY(info.output.contains(QLatin1String("Architecture: amd64\n")));
        const QString depends = info.output.section(QStringLiteral("Depends: "), 1).trimmed();
        QStringList names;
        // Only the first word of each entry is kept. That drops the version condition, and for
        // alternatives such as "a | b" it keeps just "a".
        for (const QString &d : depends.split(QStringLiteral(", ")))
            names << d.section(u' ', 0, 0); // "libc6 (>= 2.34)"
        for (const char *needed : {"libqt6widgets6", "libfbclient2", "firebird3.0-server-core", "firebird3.0-utils",
                                   "libsodium23", "libxlsxwriter4", "libzint2.11", "qt6-qpa-plugins"})
            QVERIFY2(names.contains(QString::fromLatin1(needed)), needed);
        // Every name is a real Debian package: the build machine has each of them installed.
        for (const QString &name : names) {
            // The check reads the status text and not the exit code: a package that was removed
            // but left its configuration is still known to dpkg, with a status other than "install
            // ok installed". The machine running this test therefore needs every runtime
            // dependency installed.
            const Run q =
                run(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), name});
            QVERIFY2(q.output.contains(QLatin1String("install ok installed")), qPrintable(name + u' ' + q.output));
        }
    }

    void lintianFindsNothing()
    {
        // --info adds explanations to the output for whoever reads a failure. They come on "N:"
        // lines, which the pattern below leaves out.
        const Run lintian = run(QStringLiteral("lintian"), {QStringLiteral("--info"), QStringLiteral("--fail-on"),
                                                            QStringLiteral("error,warning"), deb_});
        QStringList tags;
        for (const QString &line : lintian.output.split(u'\n'))
            if (QRegularExpression(QStringLiteral("^[EWI]: ")).match(line).hasMatch())
                tags << line;
        QVERIFY2(lintian.code == 0 && tags.isEmpty(), qPrintable(lintian.output));
    }

    void metadataAndManualPages()
    {
        // --no-net keeps the verdict from depending on the network or on remote addresses
        // answering.
        const Run appstream = run(QStringLiteral("appstreamcli"),
                                  {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                   unpacked(QStringLiteral("/usr/share/metainfo/br.com.tavrin.estoque.metainfo.xml"))});
        QVERIFY2(appstream.code == 0, qPrintable(appstream.output));
        // Warnings and errors are also looked for in the text, so the exit code is not the only
        // thing relied on.
        QVERIFY2(!appstream.output.contains(QLatin1String("W:")) && !appstream.output.contains(QLatin1String("E:")),
                 qPrintable(appstream.output));
        for (const char *page : {"tavrin", "tavrin-admin"}) {
            const QString gz = unpacked(QStringLiteral("/usr/share/man/man1/%1.1.gz").arg(QLatin1String(page)));
            // The path is handed to sh as $0, so it needs no quoting inside the script text.
            const Run text = run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("zcat \"$0\""), gz});
            QCOMPARE(text.code, 0);
            // The title is in capitals with the hyphen escaped as roff wants it: "tavrin-admin"
            // must open with ".TH TAVRIN\-ADMIN 1".
            QVERIFY2(text.output.startsWith(
                         QStringLiteral(".TH %1 1")
                             .arg(QString::fromLatin1(page).toUpper().replace(u'-', QStringLiteral("\\-")))),
                     qPrintable(text.output.left(80)));
        }
    }

    // One version everywhere: the package's, the changelog's latest entry, the programs'.
    void versionIsTheProgramsOwn()
    {
        const Run version = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_, QStringLiteral("Version")});
        const QString v = version.output.trimmed();
        QVERIFY(!v.isEmpty());
        // In a pipeline the exit code is that of head, so a failing zcat would show only as
        // missing text. For that reason the output is what gets checked.
        const Run changelog =
            run(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("zcat \"$0\" | head -1"),
                                       unpacked(QStringLiteral("/usr/share/doc/tavrin/changelog.gz"))});
        QVERIFY2(changelog.output.startsWith(QStringLiteral("tavrin (%1)").arg(v)), qPrintable(changelog.output));
        const Run admin = run(unpacked(QStringLiteral("/usr/bin/tavrin-admin")), {QStringLiteral("--version")});
        QCOMPARE(admin.output.trimmed(), QStringLiteral("tavrin-admin ") + v);
        const Run program = run(unpacked(QStringLiteral("/usr/bin/tavrin")), {QStringLiteral("--version")});
        // Only the first line is compared, so anything the program prints after it does not
        // matter.
        QCOMPARE(program.output.section(u'\n', 0, 0), QStringLiteral("tavrin ") + v);
    }

    // The binaries are stripped and hardened; their symbols are in the -dbgsym package,
    // found by build id.
    void strippedWithSeparateSymbols()
    {
        // Relies on initTestCase() having left the .ddeb in work_ beside the main package.
        const QStringList ddebs = QDir(work_.path()).entryList({QStringLiteral("tavrin-dbgsym_*_amd64.ddeb")});
        QCOMPARE(ddebs.size(), 1);
        const QString symbols = work_.filePath(QStringLiteral("dbgsym"));
        QCOMPARE(run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), work_.filePath(ddebs[0]), symbols}).code, 0);
        for (const char *binary :
             {"/usr/bin/tavrin", "/usr/bin/tavrin-admin", "/usr/lib/x86_64-linux-gnu/tavrin/libtavrin_data.so"}) {
            const QString path = unpacked(QString::fromLatin1(binary));
            const Run file = run(QStringLiteral("file"), {QStringLiteral("-b"), path});
            // The comma and space matter: an unstripped binary is reported as ", not stripped",
            // which contains "stripped" but not ", stripped".
            QVERIFY2(file.output.contains(QLatin1String(", stripped")), qPrintable(file.output));
            // One call collects the notes, the dynamic section and the program headers for the
            // checks below; -W keeps long lines from being wrapped.
            const Run notes = run(QStringLiteral("readelf"), {QStringLiteral("-n"), QStringLiteral("-d"),
                                                              QStringLiteral("-l"), QStringLiteral("-W"), path});
            // Debuggers look symbols up by build id, with the first byte as the folder: an id of
            // ab12cd would be found at .build-id/ab/12cd.debug. Hence the two capture groups.
            const auto id =
                QRegularExpression(QStringLiteral("Build ID: ([0-9a-f]{2})([0-9a-f]+)")).match(notes.output);
            QVERIFY2(id.hasMatch(), binary);
            QVERIFY2(QFile::exists(
                         symbols +
                         QStringLiteral("/usr/lib/debug/.build-id/%1/%2.debug").arg(id.captured(1), id.captured(2))),
                     binary);
            // The two go together: NOW has all symbols resolved at load time, which lets the RELRO
            // region, with the whole offset table in it, be made read-only before the program
            // runs.
            QVERIFY2(notes.output.contains(QLatin1String("GNU_RELRO")) && notes.output.contains(QLatin1String("NOW")),
                     binary);
        }
        // Shared libraries are of type DYN too, so the match includes readelf's wording for a
        // position-independent executable.
        const Run header =
            run(QStringLiteral("readelf"), {QStringLiteral("-h"), unpacked(QStringLiteral("/usr/bin/tavrin"))});
        QVERIFY2(header.output.contains(QLatin1String("DYN (Position-Independent Executable")),
                 qPrintable(header.output));
    }

    void desktopEntryAndInstalledProgram()
    {
        const QString root = root_;
        const QString desktop = root + QStringLiteral("/usr/share/applications/tavrin.desktop");
        const Run valid = run(QStringLiteral("desktop-file-validate"), {desktop});
        // The validator can print hints and still exit with 0, so its output must be empty as
        // well.
        QVERIFY2(valid.code == 0 && valid.output.trimmed().isEmpty(), qPrintable(valid.output));
        QMap<QString, QString> entry; // QSettings would read ";" as a comment
        QFile f(desktop);
        QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
        // Only the first "=" separates key from value; later ones stay in the value. Groups are
        // not told apart, so if a key appeared in two of them the last one would win.
        for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n'))
            if (line.contains(u'='))
                entry.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
        QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Controle de Estoque"));
        QCOMPARE(entry.value(QStringLiteral("Categories")), QStringLiteral("Office;"));
        QCOMPARE(entry.value(QStringLiteral("StartupWMClass")), QStringLiteral("tavrin"));
        QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("tavrin"));
        QCOMPARE(entry.value(QStringLiteral("Icon")), QStringLiteral("tavrin"));

        // The installed program finds its libraries in its private folder through its RUNPATH, not
        // the build tree's: run from the unpacked tree with that folder alone to look in.
        const Run rpath =
            run(QStringLiteral("readelf"), {QStringLiteral("-d"), root + QStringLiteral("/usr/bin/tavrin-admin")});
        // The loader replaces $ORIGIN with the folder of the binary, so /usr/bin/../lib/... leads
        // to the private folder under whatever root the package is unpacked in. That is why the
        // programs can be run from root_ without being installed.
        QVERIFY2(rpath.output.contains(QLatin1String("$ORIGIN/../lib/x86_64-linux-gnu/tavrin")),
                 qPrintable(rpath.output));
        QVERIFY(!rpath.output.contains(qEnvironmentVariable("TAVRIN_BIN_DIR")));
        QTemporaryDir home;
        // An empty data folder holds no settings, so the path printed must be the default one,
        // inside that folder.
        const Run admin = run(root + QStringLiteral("/usr/bin/tavrin-admin"),
                              {QStringLiteral("--data-dir"), home.path(), QStringLiteral("database-path")});
        QVERIFY2(admin.code == 0, qPrintable(admin.output));
        QCOMPARE(admin.output.trimmed(), home.path() + QStringLiteral("/ESTFBBREN12.FDB"));
    }
};

// The test itself needs no GUI application object, since the programs it checks run as separate
// processes.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
