/*
 * Runs one ReportRunner twice against a test database: the first reading is cancelled from the
 * progress window and the second completes. Control goes from run() into the build callback, which
 * does its database work inside fetch(). Meanwhile a timer plays the operator. The prompt and
 * opener record what would have been shown, and both runs share them, so the last checks count
 * what the two runs left together.
 */
#include "support/ScreenTesting.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include "data/Database.h"
#include "engine/Document.h"
#include "ui/AppContext.h"
#include "ui/report/ReportWidgets.h"

#include <QApplication>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace tavrin;
using namespace tavrin::test;

namespace {

struct Kit {
    // Members are initialised in declaration order, and ctx is built from the other three, so it
    // has to stay last.
    TestDatabase t;
    ScriptedPrompt prompt;
    AnsweringOpener opener;
    AppContext ctx{t.db(), t.settings(), prompt, opener};
};

// The "Cancelar" button of the progress window while it is up and can still be pressed.
QPushButton *cancelButton()
{
    // A disabled button counts as absent, so the timer in the test neither presses it nor adds to
    // its count.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("progresso") && w->isVisible())
            if (auto *b = w->findChild<QPushButton *>(QStringLiteral("BtnCancelar")); b && b->isEnabled())
                return b;
    return nullptr;
}

} // namespace

class TestProgress : public QObject {
    Q_OBJECT
private slots:
    // A report whose reading takes long is cancelled from the progress window: the operator
    // reads "Operação cancelada.", no report is shown, and the next run reads and shows.
    void reportCancelledWhileReading()
    {
        Kit k;
        QDialog d;
        d.setWindowTitle(QStringLiteral("Balancete"));
        auto *print = makePrintButton(&d);
        auto *progress = new ProgressBox(&d);
        ReportRunner runner(k.ctx, &d, print);
        runner.progress = progress;
        bool read = false;
        runner.build = [&](const ReportRunner::Progress &) -> std::optional<report::Document> {
            runner.fetch([&](const ReportRunner::Progress &) {
                k.t.db().readUnit([](Tx &tx) {
                    // The triple cross join makes the row count the cube of the table's: 200
                    // fields would give 8,000,000 combinations. That keeps the query running long
                    // enough to be cancelled.
                    tx.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C"));
                });
                // Reached only if readUnit returns normally, so a false value afterwards shows
                // that the reading was cut short.
                read = true;
            });
            return report::Document{};
        };
        int presses = 0;
        QTimer operatorHand;
        operatorHand.setInterval(300); // the reading has started by then
        // Ticks that find no button do nothing. The timer can fire only while run() lets events
        // through during the query.
        connect(&operatorHand, &QTimer::timeout, [&] {
            if (QPushButton *b = cancelButton()) {
                QTest::mouseClick(b, Qt::LeftButton);
                ++presses;
            }
        });
        operatorHand.start();
        QVERIFY(!runner.run());
        operatorHand.stop();
        QCOMPARE(presses, 1);
        QVERIFY(!read);
        QCOMPARE(k.prompt.messages, QStringList{QStringLiteral("Operação cancelada.")});
        QVERIFY(k.opener.opened.isEmpty());
        QVERIFY(print->isEnabled());

        runner.build = [&](const ReportRunner::Progress &) -> std::optional<report::Document> {
            runner.fetch([&](const ReportRunner::Progress &step) {
                const int products = k.t.db().readUnit(
                    [](Tx &tx) { return tx.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")).toInt(); });
                // With 3 products this reports steps 0 to 4 of 5; an empty table still gives steps
                // 0 and 1 of 2.
                for (int row = 0; row <= products + 1; ++row)
                    step(row, products + 2);
            });
            return report::Document{};
        };
        QVERIFY(runner.run());
        QCOMPARE(progress->bar()->value(), 100);
        QCOMPARE(k.opener.opened, QStringList{QStringLiteral("ReportPreview")});
        // The one message is the cancellation from the first run; a successful run adds none.
        QCOMPARE(k.prompt.messages.size(), 1);
    }
};

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
