// The preview window and its "Salvar": navigation, page-width zoom, the save formats and
// the file name asked through the prompt.
#include "data/NumberFormat.h"
#include "data/Regional.h"
#include "engine/Report.h"
#include "ui/UserPrompt.h"
#include "ui/report/ReportPreview.h"

#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>

using namespace tavrin::report;

namespace {

// Answers the file dialogs in order; any other prompt fails the test.
class FilePrompt : public tavrin::UserPrompt {
public:
    // Replies for the save dialog, handed out front first by saveFile(). A null entry and an empty
    // queue both give a null name, which the preview has to take as a cancelled dialog.
    std::deque<QString> files;
    // Only the text is kept. The save tests read the count: no entry after successful or cancelled
    // saves, one entry after a refused save.
    QStringList messages;
    QString lastFilter, lastSuggested;

    void message(const QString &text, const QString &) override { messages << text; }
    bool question(const QString &text, const QString &) override
    {
        qWarning("unexpected question: %s", qPrintable(text));
        return false;
    }
    bool input(const QString &title, const QString &, QString &) override
    {
        qWarning("unexpected input: %s", qPrintable(title));
        return false;
    }
    QString openFile(const QString &title, const QString &) override
    {
        qWarning("unexpected open: %s", qPrintable(title));
        return QString();
    }
    // The filter and the suggested name are recorded before the queue is looked at, so a cancelled
    // dialog leaves them readable as well.
    QString saveFile(const QString &, const QString &filter, const QString &suggested) override
    {
        lastFilter = filter;
        lastSuggested = suggested;
        if (files.empty())
            return QString();
        const QString f = files.front();
        files.pop_front();
        return f;
    }
};

// Builds a listing that needs exactly three pages: 120 detail rows of 5 mm make 600 mm, more than
// two Letter sheets of 279.4 mm can hold even without headers, and the tests rely on that count.
Document threePages()
{
    // Static because the report is given its address, and shared by every call. The row count
    // check fills it on the first call only; adding another 120 rows later would push the document
    // past three pages.
    static QueryResult q({QStringLiteral("N")}, {});
    if (q.rowCount() == 0)
        for (int i = 1; i <= 120; ++i)
            q.addRow({i});
    Report r;
    r.title = QStringLiteral("Listagem");
    r.setSource(&q);
    // The 12 mm hold two lines: the title from 0 to 6 and the page number from 6 to 10.
    r.pageHeader().height = 12;
    r.pageHeader().addLabel(QStringLiteral("Controle de Estoque - Listagem"), {0, 0, 195.9, 6}, Align::Center,
                            Font{.pointSize = 12, .bold = true});
    r.pageHeader().addSystemText(SystemField::PageNumber, {150, 6, 45.9, 4}, Align::Right, QStringLiteral("Pagina "));
    r.detail().height = 5;
    r.detail().addField(QStringLiteral("N"), {0, 0, 30, 4});
    // The same column is printed a second time with a numeric format, so a row carries both the
    // plain and the formatted value.
    r.detail().addField(QStringLiteral("N"), {150, 0, 45.9, 4}, Align::Right).format = QStringLiteral("##,##0.00");
    r.summary().height = 6;
    r.summary().addLabel(QStringLiteral("Fim"), {0, 1, 30, 4});
    return layout(r);
}

// A file that cannot be opened gives a null string, so a missing output fails the content check
// that follows. Binary files such as PDF do not decode cleanly as UTF-8, which is harmless while
// only their ASCII signature is compared.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestPreview : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the other slots, so the regional settings are in place before the first
    // layout formats a number.
    void initTestCase() { tavrin::Regional::setCurrent(tavrin::Regional::brazilian()); }

    void navigation()
    {
        const Document doc = threePages();
        QCOMPARE(doc.pageCount(), 3);
        FilePrompt prompt;
        ReportPreview preview(doc, prompt);
        preview.show();
        // The size checks further down read real widget geometry, which is settled only after the
        // window has been shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QCOMPARE(preview.windowTitle(), QStringLiteral("Visualização - Listagem"));
        // A bit test, because the state can carry other flags, such as the active one, next to the
        // maximized flag.
        QVERIFY(preview.windowState() & Qt::WindowMaximized);
        auto *label = preview.findChild<QLabel *>(QStringLiteral("pageLabel"));
        auto *next = preview.findChild<QPushButton *>(QStringLiteral("nextPageButton"));
        auto *prev = preview.findChild<QPushButton *>(QStringLiteral("previousPageButton"));
        auto *first = preview.findChild<QPushButton *>(QStringLiteral("firstPageButton"));
        auto *last = preview.findChild<QPushButton *>(QStringLiteral("lastPageButton"));
        // findChild() returns null for an unknown object name, so the pointers are checked before
        // use. Renaming a widget in the preview breaks this test.
        QVERIFY(label && next && prev && first && last);
        QVERIFY(preview.findChild<QPushButton *>(QStringLiteral("printButton")));
        QVERIFY(preview.findChild<QPushButton *>(QStringLiteral("saveButton")));
        QVERIFY(preview.findChild<QPushButton *>(QStringLiteral("closeButton")));
        QCOMPARE(label->text(), QStringLiteral("Página 1 de 3"));
        QVERIFY(!prev->isEnabled() && !first->isEnabled());
        QTest::mouseClick(next, Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("Página 2 de 3"));
        QTest::mouseClick(last, Qt::LeftButton);
        QCOMPARE(label->text(), QStringLiteral("Página 3 de 3"));
        QVERIFY(!next->isEnabled() && !last->isEnabled());
        QTest::mouseClick(prev, Qt::LeftButton);
        // currentPage() counts from 0 while the label counts from 1: going back from "Página 3 de
        // 3" gives index 1.
        QCOMPARE(preview.currentPage(), 1);
        QTest::mouseClick(first, Qt::LeftButton);
        QCOMPARE(preview.currentPage(), 0);

        // Zoomed to the page width: the page fills the viewport's width.
        auto *scroll = preview.findChild<QScrollArea *>(QStringLiteral("pageScroll"));
        auto *page = preview.findChild<QWidget *>(QStringLiteral("pageView"));
        QVERIFY(scroll && page);
        QVERIFY(page->width() >= scroll->viewport()->width() - 20);
        // Letter proportions, with one pixel allowed for rounding: a page 1000 pixels wide should
        // be 1294.1 high, so 1294 passes.
        QVERIFY(qAbs(page->height() - page->width() * 279.4 / 215.9) <= 1.0);

        // Optional screenshot, taken only when the variable names a file. It comes after the
        // checks because it resizes the window, and the short wait lets the resize be processed
        // before the grab.
        if (qEnvironmentVariableIsSet("TAVRIN_PREVIEW_PNG")) {
            preview.resize(1100, 800);
            QTest::qWait(50);
            preview.grab().save(qEnvironmentVariable("TAVRIN_PREVIEW_PNG"));
        }
    }

    void saveAsks()
    {
        QTemporaryDir dir;
        const Document doc = threePages();
        FilePrompt prompt;
        ReportPreview preview(doc, prompt);
        const QString txt = dir.filePath(QStringLiteral("lista.txt"));
        const QString rtf = dir.filePath(QStringLiteral("lista.rtf"));
        const QString xlsx = dir.filePath(QStringLiteral("lista.xlsx"));
        const QString noExt = dir.filePath(QStringLiteral("lista"));
        // One answer per click of the loop below: three known extensions, a name without
        // extension, and a null name for cancel. Keep the loop count equal to the length of this
        // list.
        prompt.files = {txt, rtf, xlsx, noExt, QString()};
        auto *save = preview.findChild<QPushButton *>(QStringLiteral("saveButton"));
        for (int i = 0; i < 5; ++i)
            QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(prompt.messages.isEmpty());
        QVERIFY(prompt.lastFilter.contains(QStringLiteral("*.pdf")));
        QCOMPARE(prompt.lastSuggested, QStringLiteral("Listagem.pdf"));
        const QString text = readAll(txt);
        // Form feeds stand between pages and not after the last one, so three pages give two.
        QCOMPARE(text.count(u'\f'), 2);
        QVERIFY(text.contains(QStringLiteral("Pagina 3")));
        QVERIFY(readAll(rtf).startsWith(QStringLiteral("{\\rtf1")));
        QVERIFY(QFile(xlsx).size() > 0);
        // A name without extension is saved as PDF with the suffix added: "lista" becomes
        // "lista.pdf".
        QVERIFY(readAll(noExt + QStringLiteral(".pdf")).startsWith(QStringLiteral("%PDF")));
    }

    void pdfLeftOut()
    {
        const Document doc = threePages();
        FilePrompt prompt;
        ReportPreview preview(doc, prompt, ReportPreview::Options{.allowPdf = false});
        QVERIFY(!ReportPreview::saveFilter(false).contains(QStringLiteral("pdf")));
        QTemporaryDir dir;
        QString error;
        // Called directly, saveTo() reports a refusal through its result and the error text. It
        // shows no message itself, since the single message counted below has to come from the
        // button click.
        QVERIFY(!preview.saveTo(dir.filePath(QStringLiteral("x.pdf")), &error));
        QVERIFY(!error.isEmpty());
        prompt.files = {dir.filePath(QStringLiteral("x.pdf"))};
        QTest::mouseClick(preview.findChild<QPushButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
        QCOMPARE(prompt.messages.size(), 1);
        // Neither attempt may leave a file behind, not even an empty one.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
        QVERIFY(preview.saveTo(dir.filePath(QStringLiteral("x.txt"))));
    }

    void printsToAPdfPrinter()
    {
        // The printing path (QPrinter) rendered to its own PDF output.
        QTemporaryDir dir;
        const Document doc = threePages();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
        // The page range counts from 1 and includes both ends: 2 to 3 prints two pages.
        QVERIFY(printDocument(doc, printer, 2, 3));
        const QString file = dir.filePath(QStringLiteral("p.pdf"));
        QVERIFY(QFile(file).size() > 0);
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {file});
        // The page count is checked only where pdfinfo can be run; if it does not start, fails or
        // takes over 30 seconds, the test rests on the file size alone.
        if (p.waitForFinished(30000) && p.exitCode() == 0)
            QVERIFY(QString::fromUtf8(p.readAllStandardOutput())
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));
    }
};

QTEST_MAIN(TestPreview)
#include "tst_export.moc"
