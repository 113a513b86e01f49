// `tavrin --screenshot` as anyone runs it: twice in a row, from a folder it must leave
// alone, for a dialog and for the main window (which logs in as the demo's first user).
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestScreenshot : public QObject {
    Q_OBJECT
private slots:
    void rendersTwiceAndLeavesTheFolderAlone_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::newRow("dialog") << QStringLiteral("TFormSetupRede");
        QTest::newRow("main window") << QStringLiteral("TForm1");
    }
    void rendersTwiceAndLeavesTheFolderAlone()
    {
        QFETCH(QString, screen);
        QTemporaryDir cwd;
        const QString program = qEnvironmentVariable("TAVRIN_BIN_DIR") + QStringLiteral("/tavrin");
        for (int run = 0; run < 2; ++run) {
            QProcess p;
            p.setWorkingDirectory(cwd.path());
            p.start(program, {QStringLiteral("--screenshot"), screen, QStringLiteral("shot.png")});
            QVERIFY(p.waitForFinished(120000));
            QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        }
        const QImage shot(cwd.filePath(QStringLiteral("shot.png")));
        QVERIFY(!shot.isNull());
        if (screen == QLatin1String("TForm1"))
            QCOMPARE(shot.size(), QSize(1024, 768));
        QCOMPARE(QDir(cwd.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{QStringLiteral("shot.png")});
    }
};

QTEST_GUILESS_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
