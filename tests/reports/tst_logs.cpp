// The activity log report and its viewer: the heading on the first page only, one line
// per event newest first, an empty log printing the heading alone, and the viewer's
// "&Confirmar" disabled while the preview is open.
#include "ReportScreenFixture.h"

#include "reports/LogReport.h"
#include "reports/screens/TFormLogs.h"
#include "shell/ActivityLog.h"
#include "shell/OperatorSession.h"
#include "ui/report/ReportPreview.h"

#include <QPushButton>

using namespace tavrin;
using namespace tavrin::test;

namespace {
// Compared as a whole row, both to find the heading on the first page and to prove it absent from
// the second.
const QStringList kHeadings{"Data/Hora", "Usuario", "Historico"};
}

class TestLogs : public QObject {
    Q_OBJECT
private slots:
    void emptyLogPrintsHeadingOnly()
    {
        ReportScreenFixture f;
        LogReport r(QStringLiteral("FERRAGENS SILVA LTDA"));
        r.load(f.db());
        // The print time appears in the heading, so it is fixed to make the row comparable: 4
        // March 2024, 15:06:07 prints as "04/03/24 15:06:07".
        r.report().printedAt = QDateTime({2024, 3, 4}, {15, 6, 7});
        r.report().pinPrintedAt = true;
        const report::Document doc = r.layout();
        QCOMPARE(doc.pageCount(), 1);
        QCOMPARE(doc.setup.paper, report::PageSetup::Paper::A4);
        // The whole page is compared, so any extra line, such as a total or an empty event, fails
        // here.
        QCOMPARE(pageRows(doc, 0), (QList<QStringList>{{"Relatório de Controle de Acesso do Sistema"},
                                                       {"Empresa.:", "FERRAGENS SILVA LTDA", "04/03/24 15:06:07"},
                                                       kHeadings}));
    }

    // Events of one second keep their order through ID; the newest prints first, and the
    // heading stays on the first page.
    void rowsNewestFirst()
    {
        ReportScreenFixture f;
        // Every event gets this same moment, which leaves the date unable to decide the order.
        const QDateTime when({2024, 3, 4}, {9, 0, 0});
        const int n = 80; // more than a page
        for (int i = 1; i <= n; ++i)
            writeLog(f.db(), QStringLiteral("EVENTO %1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("BRENVIK"), when);
        LogReport r(QStringLiteral("EMPRESA X"));
        r.load(f.db());
        const report::Document doc = r.layout();
        QVERIFY(doc.pageCount() >= 2);
        QStringList events;
        // Collects event rows over all pages. The size check comes first because at(2) needs three
        // texts, and the prefix leaves the heading row out.
        for (int p = 0; p < doc.pageCount(); ++p)
            for (const QStringList &row : pageRows(doc, p))
                if (row.size() == 3 && row.at(2).startsWith(QStringLiteral("EVENTO"))) {
                    QCOMPARE(row.mid(0, 2), (QStringList{"04/03/24 09:00:00", "BRENVIK"}));
                    events << row.at(2);
                }
        QCOMPARE(events.size(), n);
        QCOMPARE(events.first(), QStringLiteral("EVENTO 080"));
        QCOMPARE(events.last(), QStringLiteral("EVENTO 001"));
        // Text comparison follows number order only because the numbers are padded to three
        // digits; unpadded, "EVENTO 9" would sort above "EVENTO 80". The strict comparison also
        // rejects a repeated event.
        for (int i = 1; i < n; ++i)
            QVERIFY(events[i - 1] > events[i]);
        QVERIFY(pageRows(doc, 0).contains(kHeadings));
        QVERIFY(!pageRows(doc, 1).contains(kHeadings));
    }

    void viewer()
    {
        ReportScreenFixture f;
        writeLog(f.db(), QStringLiteral("Entrou no sistema nessa data e hora "), QStringLiteral("BRENVIK"));
        // The form takes no company name as an argument, so it is set in the shared session before
        // the form is created.
        OperatorSession::current().companyName = QStringLiteral("FERRAGENS SILVA LTDA");
        TFormLogs d(f.ctx);
        QCOMPARE(d.windowTitle(), QStringLiteral(":: Relatorio de Log do Sistema"));
        auto *confirmar = child<QPushButton>(d, "BtnConfirmar");
        bool disabledWhileShown = false;
        int pages = 0;
        // Runs in place of showing the dialog, while the click is still being handled, which is
        // the one moment when the disabled button can be observed. The values are captured by
        // reference and checked after the click returns.
        f.opener.answer = [&](QDialog &screen) {
            disabledWhileShown = !confirmar->isEnabled();
            // With any other kind of dialog the count stays 0 and the comparison with 1 fails.
            if (auto *preview = qobject_cast<report::ReportPreview *>(&screen))
                pages = preview->pageCount();
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(confirmar, Qt::LeftButton);
        QCOMPARE(f.opener.opened, QStringList{"ReportPreview"});
        QVERIFY(disabledWhileShown);
        QCOMPARE(pages, 1);
        // The button must come back once the preview has closed, or a second report could not be
        // opened.
        QVERIFY(confirmar->isEnabled());
        QCOMPARE(f.prompt.messages, QStringList());
    }
};

QTEST_MAIN(TestLogs)
#include "tst_logs.moc"
