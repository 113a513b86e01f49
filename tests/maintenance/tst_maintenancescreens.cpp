// The zeroing, company, logo and help screens driven as an operator does: boxes left with
// other letters, questions answered, a refused store shown with the typing kept, the logo
// saved at the chosen window size, the three-second close, and the help topics.
#include "reports/ReportScreenFixture.h"

#include "maintenance/Backup.h"
#include "maintenance/Logo.h"
#include "maintenance/ScheduledBackup.h"
#include "maintenance/screens/TFormAjuda.h"
#include "maintenance/screens/TFormEmpresa.h"
#include "maintenance/screens/TFormLimpa.h"
#include "maintenance/screens/TFormLogo.h"
#include "shell/OperatorSession.h"
#include "shell/screens/BackupOffer.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

using namespace tavrin;
using namespace tavrin::test;

namespace {

// The name becomes part of the SQL text, since a table cannot be passed as a parameter; give it
// literals.
int count(Database &db, const char *table)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
}

// Writes a single-colour picture and returns its path. JPEG is lossy, so callers compare colours
// within a range. A second call with the same folder overwrites the first picture.
QString picturePath(const QTemporaryDir &dir, QSize size)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    const QString path = dir.filePath(QStringLiteral("logo.jpg"));
    img.save(path, "JPEG");
    return path;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // When this check fails it returns from this helper alone and the caller goes on, which is
    // also why the helper has to return void.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Dated copies made `daysAgo` days before today in the installation's backups folder, each
// with a side file; the newest last.
QStringList olderCopies(ReportScreenFixture &f, std::initializer_list<int> daysAgo)
{
    const QString folder = installationBackupFolder(f.t.settings());
    // The folder may not exist yet, and opening a file for writing does not create the folders
    // above it.
    QDir().mkpath(folder);
    QStringList copies;
    for (const int days : daysAgo) {
        // The age is given through the date handed to the name. The files themselves are all
        // written now, so their modification times say nothing about it.
        const QString copy = datedBackupFile(folder, f.db().databaseName(),
                                             QDateTime(QDate::currentDate().addDays(-days), QTime(18, 0)));
        writeFile(copy, "copia");
        // The content is a plain word and not a checksum, yet the due check further down counts
        // such a copy when it looks for the newest.
        writeFile(checksumFileOf(copy), "soma");
        copies << copy;
    }
    return copies;
}

} // namespace

// The answers an operator would give are queued on the fixture's prompt before the action that
// asks for them, because the screens ask and go on within the same call. The prompt also records
// titles, questions and messages, and these lists keep growing for the whole slot.
class TestMaintenanceScreens : public QObject {
    Q_OBJECT
private slots:
    // Offered once a day when the newest verified copy is older than Backup/Dias; on Sim the
    // copy is made and verified with its side file, and only then are the copies beyond
    // Backup/Manter deleted.
    void scheduledBackup()
    {
        ReportScreenFixture f;
        Settings &s = f.t.settings();
        const QDate today = QDate::currentDate();
        const QString folder = installationBackupFolder(s);
        const QString dbFile = f.db().databaseName();
        // The list runs from oldest to newest: old[0] is 9 days old, old[1] is 5 and old[2] is 2.
        const QStringList old = olderCopies(f, {9, 5, 2});
        // This file shares the folder and the extension but not the database name, so it must be
        // neither counted as a copy nor deleted with the surplus ones.
        writeFile(folder + QStringLiteral("/outra.fbk"), "de outro programa");
        QVERIFY(scheduledBackupDue(s, dbFile, today)); // every day by default
        s.setValue(QStringLiteral("Backup/Dias"), QStringLiteral("3"));
        QVERIFY(!scheduledBackupDue(s, dbFile, today)); // the newest is 2 days old
        s.setValue(QStringLiteral("Backup/Dias"), QStringLiteral("0"));
        // Zero switches the offer off altogether: even 30 days later, with the newest copy 32 days
        // old, nothing is due.
        QVERIFY(!scheduledBackupDue(s, dbFile, today.addDays(30)));
        // A copy becomes due once its age reaches the setting, not only when it passes it: 2 days
        // against 2 is due, while 2 against 3 above was not.
        s.setValue(QStringLiteral("Backup/Dias"), QStringLiteral("2"));
        s.setValue(QStringLiteral("Backup/Manter"), QStringLiteral("2"));

        // Declined: nothing made, and the day's later sessions end without the offer.
        f.prompt.answerNo();
        QVERIFY(!offerScheduledBackup(f.ctx, nullptr));
        QCOMPARE(f.prompt.questions, QStringList{QStringLiteral("Fazer a cópia de segurança agora?")});
        // The refusal was noted for today, so this call returns false without asking and the
        // number of questions stays at one.
        QVERIFY(!offerScheduledBackup(f.ctx, nullptr));
        QCOMPARE(f.prompt.questions.size(), 1);
        // The note covers its own day only; tomorrow the offer is open again.
        QVERIFY(scheduledBackupDue(s, dbFile, today.addDays(1)));
        QCOMPARE(datedBackups(folder, dbFile).size(), 3);

        s.setValue(QStringLiteral("Backup/Oferecida"), QString()); // as on the next day
        f.prompt.answerYes().expectMessage();
        QVERIFY(offerScheduledBackup(f.ctx, nullptr));
        const QStringList copies = datedBackups(folder, dbFile);
        // Three old copies and the new one make four, and the setting keeps two: the new one and
        // the one of 2 days ago. The list starts with the newest, the reverse of the order in old.
        QCOMPARE(copies.size(), 2);
        QCOMPARE(copies[1], old[2]);
        QCOMPARE(f.prompt.messages.last(), QStringLiteral("Cópia de segurança conferida: ") + copies[0]);
        const auto side = readChecksumFile(copies[0]);
        QVERIFY(side);
        // The hash is computed again from the file on disk, so the side file is compared with the
        // real content of the copy and not with a value remembered while it was made.
        QCOMPARE(side->sha256, sha256OfFile(copies[0]));
        QVERIFY(side->rows.contains(QStringLiteral("ESTFIC")));
        // A deleted copy takes its side file with it; otherwise checksums without a copy would
        // pile up in the folder.
        for (const QString &gone : {old[0], old[1]})
            QVERIFY(!QFileInfo::exists(gone) && !QFileInfo::exists(checksumFileOf(gone)));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/outra.fbk")));
        // Group and others may not read the folder, since each copy holds the whole content of the
        // database.
        QCOMPARE(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
        // Tomorrow the new copy is 1 day old, below the 2 days of the setting, so it is the copy
        // and not the note of the offer that holds back the next one.
        QVERIFY(!scheduledBackupDue(s, dbFile, today.addDays(1))); // a verified copy of today
        QCOMPARE(f.prompt.unexpected, QStringList());
    }

    // A copy that fails is shown and deletes none of the older copies.
    void scheduledBackupThatFailsKeepsTheCopies()
    {
        TAVRIN_EMBEDDED_ONLY("the copy fails because this process holds the local file");
        ReportScreenFixture f;
        // With one copy to keep, a clean-up that ran in spite of the failure would delete at least
        // one of the two old copies, and the comparison at the end would show it.
        f.t.settings().setValue(QStringLiteral("Backup/Manter"), QStringLiteral("1"));
        const QStringList old = olderCopies(f, {5, 3});
        // Another connection of this program keeps the local file from gbak.
        auto other = f.t.connectAgain();
        f.prompt.answerYes().expectMessage();
        // The operator agreed, yet the result is false: it reports whether a copy was made, not
        // what was answered.
        QVERIFY(!offerScheduledBackup(f.ctx, nullptr));
        QVERIFY2(f.prompt.messages.last().contains(QStringLiteral("aberto por outro programa")),
                 qPrintable(f.prompt.messages.last()));
        // The listing begins with the newest, so the pair is given in reverse: 3 days old, then 5.
        QCOMPARE(datedBackups(installationBackupFolder(f.t.settings()), f.t.path()), (QStringList{old[1], old[0]}));
        QCOMPARE(f.prompt.unexpected, QStringList());
    }

    void zeroingScreen()
    {
        ReportScreenFixture f;
        insertProduct(f.db(), QStringLiteral("000001"), {{"ESTGERAL", 4.0}});
        insertCard(f.db(), QStringLiteral("000001"), QDate(2024, 1, 2), {{"ENTRADA", 4.0}});
        insertClient(f.db(), 1, QStringLiteral("CLIENTE"));
        TFormLimpa d(f.ctx);
        QCOMPARE(d.windowTitle(), QStringLiteral(".: Inicializa os Arquivos"));
        auto *box2 = child<QLineEdit>(d, "Edit2");
        auto *box4 = child<QLineEdit>(d, "Edit4");
        QCOMPARE(box2->text(), QStringLiteral("N"));
        d.show();
        QApplication::setActiveWindow(&d);
        // Focus moves and key handling on leaving a box need an active window, which some
        // platforms do not grant to a test. In that case the other branch sets the texts directly
        // and the checks after it still apply.
        if (QTest::qWaitForWindowActive(&d)) {
            // A box left holding another letter becomes "N"; Enter walks to the next box.
            box4->setFocus();
            box4->selectAll();
            QTest::keyClicks(box4, QStringLiteral("x"));
            // Return makes the box lose the focus, and that is the moment its content is
            // corrected: the typed x is no valid choice and ends as N.
            QTest::keyClick(box4, Qt::Key_Return);
            QCOMPARE(box4->text(), QStringLiteral("N"));
            QCOMPARE(QApplication::focusWidget(), child<QWidget>(d, "Edit5"));
            box2->setFocus();
            box2->selectAll();
            QTest::keyClicks(box2, QStringLiteral("s"));
            QCOMPARE(box2->text(), QStringLiteral("S"));
        } else {
            box2->setText(QStringLiteral("S"));
            // Set this way, the X may still be in the box when the confirm button is pressed. It
            // must not count as a yes, so the client has to survive in this branch too.
            box4->setText(QStringLiteral("X"));
        }
        f.prompt.answerYes();
        // The click is delivered at once, so the question, the zeroing and the closing message are
        // all over when the next line runs.
        QTest::mouseClick(child<QPushButton>(d, "BtnConfirmar"), Qt::LeftButton);
        QCOMPARE(f.prompt.questions,
                 QStringList{QStringLiteral("Tem Certeza que deseja Excluir Ficha de MovimentoProdutos ?")});
        QCOMPARE(f.prompt.titles.first(), QStringLiteral("Excluir"));
        QCOMPARE(f.prompt.messages, QStringList{QStringLiteral("|       Processo Concluindo       |")});
        QCOMPARE(count(f.db(), "ESTFIC"), 0);
        // There is a single product, so the query needs no condition; its stock went from 4.0 to
        // 0.0 together with the emptied card.
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT ESTGERAL FROM PRODUTOS")).toDouble(), 0.0);
        QCOMPARE(count(f.db(), "CLIENTES"), 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));

        // Nothing chosen: the message alone.
        TFormLimpa none(f.ctx);
        // No answer is queued because no question may come. The prompt still holds the message of
        // the first screen, so two in total means one new one.
        none.confirmChoice();
        QCOMPARE(f.prompt.messages.size(), 2);
        QCOMPARE(none.result(), int(QDialog::Accepted));
    }

    void zeroingFailureStaysOpen()
    {
        ReportScreenFixture f;
        insertClient(f.db(), 1, QStringLiteral("CLIENTE"));
        f.db().exec(QStringLiteral("CREATE EXCEPTION RECUSADO 'exclusão recusada'"));
        f.db().exec(
            QStringLiteral("CREATE TRIGGER RECUSA FOR CLIENTES BEFORE DELETE AS BEGIN EXCEPTION RECUSADO; END"));
        TFormLimpa d(f.ctx);
        child<QLineEdit>(d, "Edit4")->setText(QStringLiteral("S"));
        f.prompt.answerYes();
        d.confirmChoice();
        QCOMPARE(f.prompt.messages.size(), 1);
        QVERIFY2(f.prompt.messages.front().contains(QStringLiteral("exclusão recusada")),
                 qPrintable(f.prompt.messages.front()));
        // After a failure the button is disabled, so the same run cannot be confirmed again from
        // this screen.
        QVERIFY(!child<QPushButton>(d, "BtnConfirmar")->isEnabled());
        // Rejected is also the result a dialog has before it is closed, so this shows that the
        // failed run never accepted it.
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(count(f.db(), "CLIENTES"), 1);
    }

    void companyScreen()
    {
        ReportScreenFixture f;
        f.company(QStringLiteral("ANTIGA"), QString(), QString(), QString(), QString());
        TFormEmpresa d(f.ctx);
        QCOMPARE(d.windowTitle(), QStringLiteral("Cadastro da Empresa"));
        auto *empresa = child<QLineEdit>(d, "EditEmpresa");
        QCOMPARE(empresa->text(), QStringLiteral("ANTIGA"));
        empresa->clear();
        // Key events go straight to the box, so the dialog does not have to be shown or active for
        // the typing to work.
        QTest::keyClicks(empresa, QStringLiteral("ferragens silva"));
        QCOMPARE(empresa->text(), QStringLiteral("FERRAGENS SILVA")); // typed in upper case
        QTest::keyClicks(child<QLineEdit>(d, "EditEstado"), QStringLiteral("sp"));
        QTest::keyClicks(child<QLineEdit>(d, "EditIEstadual"), QStringLiteral("123.456"));
        QTest::mouseClick(child<QPushButton>(d, "BtnRetornar"), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT EMPRESA FROM EMPRESA")).toString(),
                 QStringLiteral("FERRAGENS SILVA"));
        QCOMPARE(f.db().scalar(QStringLiteral("SELECT IESTADUAL FROM EMPRESA")).toString(), QStringLiteral("123.456"));
        // The session is shared by the whole process, so the new name is seen by the other screens
        // without another read of the table.
        QCOMPARE(OperatorSession::current().companyName, QStringLiteral("FERRAGENS SILVA"));
        QCOMPARE(OperatorSession::current().companyState, QStringLiteral("SP"));

        // A store the database refuses: its message, the typing kept, the session unchanged.
        f.db().exec(QStringLiteral("CREATE EXCEPTION RECUSADO 'gravação recusada'"));
        f.db().exec(QStringLiteral("CREATE TRIGGER RECUSA FOR EMPRESA BEFORE UPDATE AS BEGIN EXCEPTION RECUSADO; END"));
        TFormEmpresa again(f.ctx);
        child<QLineEdit>(again, "EditCidade")->setText(QStringLiteral("CAMPINAS"));
        QTest::mouseClick(child<QPushButton>(again, "BtnRetornar"), Qt::LeftButton);
        QCOMPARE(f.prompt.messages.size(), 1);
        QVERIFY(f.prompt.messages.front().contains(QStringLiteral("gravação recusada")));
        QCOMPARE(again.result(), int(QDialog::Rejected));
        QCOMPARE(child<QLineEdit>(again, "EditCidade")->text(), QStringLiteral("CAMPINAS"));
        // The first store left the city empty. It is still empty here because the session is
        // updated only after the database has accepted the row.
        QCOMPARE(OperatorSession::current().companyCity, QString());
    }

    // Retornar stores only what was typed: a name in mixed case stays as stored, and a box
    // another station changed meanwhile keeps that station's text.
    void companyScreenStoresOnlyWhatChanged()
    {
        ReportScreenFixture f;
        f.company(QStringLiteral("Casa das Ferragens Boa Vista Ltda"), QStringLiteral("Rua A"),
                  QStringLiteral("Campinas"), QStringLiteral("SP"), QString());
        const auto stored = [&](const char *column) {
            return f.db()
                .scalar(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM EMPRESA"))
                .toString();
        };
        {
            TFormEmpresa d(f.ctx);
            QCOMPARE(child<QLineEdit>(d, "EditEmpresa")->text(), QStringLiteral("Casa das Ferragens Boa Vista Ltda"));
            // Nothing was typed, so nothing may be written. Putting every box through the upper
            // case rule at this point would change the mixed-case name without the operator
            // touching it.
            QTest::mouseClick(child<QPushButton>(d, "BtnRetornar"), Qt::LeftButton);
            QCOMPARE(d.result(), int(QDialog::Accepted));
        }
        QCOMPARE(stored("EMPRESA"), QStringLiteral("Casa das Ferragens Boa Vista Ltda"));
        QCOMPARE(stored("CIDADE"), QStringLiteral("Campinas"));

        // The order matters: the screen reads Rua A first and the table changes afterwards.
        // Storing all the boxes would put the old address back over Rua B.
        TFormEmpresa d(f.ctx);
        f.db().exec(QStringLiteral("UPDATE EMPRESA SET ENDERECO = 'Rua B'")); // another station
        auto *cidade = child<QLineEdit>(d, "EditCidade");
        // Selecting everything makes the typing replace the old city; without it the letters would
        // be added to Campinas.
        cidade->selectAll();
        QTest::keyClicks(cidade, QStringLiteral("valinhos"));
        QTest::mouseClick(child<QPushButton>(d, "BtnRetornar"), Qt::LeftButton);
        QCOMPARE(stored("CIDADE"), QStringLiteral("VALINHOS"));
        QCOMPARE(stored("ENDERECO"), QStringLiteral("Rua B"));
        QCOMPARE(stored("EMPRESA"), QStringLiteral("Casa das Ferragens Boa Vista Ltda"));
        // The session gets Rua B although this screen was loaded with Rua A, so it is filled from
        // the row as it stands after the store and not from what was read at the start.
        QCOMPARE(OperatorSession::current().companyAddress, QStringLiteral("Rua B"));
    }

    void logoAtTheChosenSize()
    {
        ReportScreenFixture f;
        QTemporaryDir dir;
        TFormLogo d(f.ctx);
        QCOMPARE(d.size(), QSize(800, 500));
        QVERIFY(d.windowFlags() & Qt::FramelessWindowHint);
        // "3 - 1280 x 768" from the menu, then a tall narrow picture.
        QMenuBar *bar = child<QMenuBar>(d, "MainMenu");
        QAction *sizes = bar->actions().at(0);
        QCOMPARE(sizes->text(), QStringLiteral("Tamanho do video"));
        // Triggering the action runs its handler directly, with no menu opened. Actions are found
        // by position, so inserting or moving a menu entry changes what these indices reach.
        sizes->menu()->actions().at(2)->trigger();
        QCOMPARE(d.size(), QSize(1280, 700));
        // The 200 x 800 picture is fitted into 680 rows, a factor of 0.85, which makes it 170 wide
        // and places it in columns 555 to 724. Column 5 is thus margin and column 640 picture.
        f.prompt.answerOpenFile(picturePath(dir, QSize(200, 800)));
        bar->actions().at(1)->menu()->actions().at(0)->trigger();
        const QString logo = logoFilePath(f.t.settings());
        QImageReader reader(logo);
        QCOMPARE(reader.format(), QByteArray("bmp"));
        const QImage saved = reader.read();
        QCOMPARE(saved.size(), QSize(1280, 680));
        // Centred, the window's colour at the sides.
        QCOMPARE(saved.pixelColor(5, 340), d.palette().color(QPalette::Window));
        // Dark green is 0, 128, 0 before JPEG compression, which may shift it slightly, so the
        // check allows a range instead of one exact colour.
        QVERIFY(qGreen(saved.pixel(640, 340)) > 80 && qRed(saved.pixel(640, 340)) < 40);
        // The timer is only seen to be running and set to 3000 ms, without waiting for it; the
        // next slot lets it run out.
        QVERIFY(d.closeTimer()->isActive());
        QCOMPARE(d.closeTimer()->interval(), 3000);
        QCOMPARE(f.prompt.messages, QStringList());
    }

    void logoCancelledClosesLater()
    {
        ReportScreenFixture f;
        QTemporaryDir dir;
        const QString logo = logoFilePath(f.t.settings());
        // A logo is already in place, so a cancelled choice has something it could wrongly
        // overwrite. The pixel values do not matter, as the file is compared only with itself.
        QVERIFY(saveLogo(QImage(QSize(10, 10), QImage::Format_RGB32), logo));
        const QByteArray before = [&] {
            QFile file(logo);
            file.open(QIODevice::ReadOnly);
            return file.readAll();
        }();
        TFormLogo d(f.ctx);
        d.show();
        // An empty path is what a cancelled file dialog returns.
        f.prompt.answerOpenFile(QString());
        d.procurarImagem();
        QVERIFY(d.isVisible());
        // The screen is still open right after the cancel and closes when its 3 seconds are over;
        // the limit of 5 leaves room for a slow machine. Closing this way counts as accepted.
        QTRY_VERIFY_WITH_TIMEOUT(!d.isVisible(), 5000);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QFile file(logo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);

        // A file that is no picture: reported, nothing saved, the screen stays.
        TFormLogo bad(f.ctx);
        // The extension promises a picture but the content is plain text, so the failure comes
        // from reading the file and not from its name.
        const QString notPicture = dir.filePath(QStringLiteral("texto.jpg"));
        QFile text(notPicture);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("isto nao e uma imagem");
        // Closing writes out what is still buffered, so the screen finds the complete file.
        text.close();
        f.prompt.answerOpenFile(notPicture);
        QMenuBar *bar = child<QMenuBar>(bad, "MainMenu");
        bar->actions().at(1)->menu()->actions().at(0)->trigger();
        QCOMPARE(f.prompt.messages.size(), 1);
        QVERIFY(f.prompt.messages.front().startsWith(QStringLiteral("Não foi possível abrir a imagem")));
        // The timer is not started after a failed read, so the operator can read the message and
        // choose another file.
        QVERIFY(!bad.closeTimer()->isActive());
    }

    void helpScreen()
    {
        ReportScreenFixture f;
        {
            // With no topics the screen must still open, with no row to select and an empty text
            // box.
            TFormAjuda empty(f.ctx);
            QCOMPARE(child<QTableWidget>(empty, "GridTopicos")->rowCount(), 0);
            QCOMPARE(child<QPlainTextEdit>(empty, "MemoTexto")->toPlainText(), QString());
        }
        // This is about 4480 characters without a line break, so the text is one paragraph and
        // fills several rows only if the box wraps it.
        const QString longText =
            QStringLiteral("Uma linha comprida de ajuda sobre o sistema de estoque. ").repeated(80);
        for (const auto &[produto, topico, texto] :
             std::vector<std::tuple<QString, QString, QString>>{{"ESTOQUE", "Entradas", "Como lançar entradas"},
                                                                {"OUTRO", "Vendas", "de outro programa"},
                                                                {"ESTOQUE", "Relatórios", longText}})
            f.db().exec(QStringLiteral("INSERT INTO AJUDA (PRODUTO, TOPICO, HISTORICO) VALUES (?, ?, ?)"),
                        {produto, topico, texto});
        TFormAjuda d(f.ctx);
        QCOMPARE(d.windowTitle(), QStringLiteral("Ajuda do Sistema"));
        auto *list = child<QTableWidget>(d, "GridTopicos");
        auto *text = child<QPlainTextEdit>(d, "MemoTexto");
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("Topico"));
        QCOMPARE(list->rowCount(), 2);
        // Nothing has been selected by hand yet: the screen opens on its first topic and shows its
        // text at once.
        QCOMPARE(text->toPlainText(), QStringLiteral("Como lançar entradas"));
        QVERIFY(text->isReadOnly());
        // Making the second row current is enough to change the text, whether by mouse, by
        // keyboard or from code as here.
        list->setCurrentCell(1, 0);
        QCOMPARE(text->toPlainText(), longText);
        // The range of the scroll bar depends on the real width of the box, which is settled only
        // when the dialog is laid out on being shown.
        d.show();
        QVERIFY(text->verticalScrollBar()->maximum() > 0); // longer than the box: it scrolls
        QCOMPARE(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    }
};

// These slots create widgets, which need a full QApplication; the core application used for the
// tests without screens would not do.
QTEST_MAIN(TestMaintenanceScreens)
#include "tst_maintenancescreens.moc"
