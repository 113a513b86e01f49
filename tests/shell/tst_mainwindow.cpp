// The main window after a real login: the menu tree and buttons, the logo's place at any
// size, the date-settings warning, the hot keys, closing.
#include "ShellFixture.h"

#include "data/Regional.h"
#include "data/Settings.h"
#include "shell/StartupRules.h"
#include "shell/screens/HotKeys.h"
#include "shell/screens/TForm1.h"
#include "shell/screens/TFormCalender.h"
#include "ui/ScreenRegistry.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolButton>

using namespace tavrin;
using namespace tavrin::test;

namespace {

struct MainFixture : ShellFixture {
    // The base is built first, so the opener is there to take the answer. Any TForm1 built on this
    // fixture finds its login answered and starts with BRENVIK logged in.
    MainFixture()
    {
        answerLogin(opener, QStringLiteral("BRENVIK"), QString::fromLatin1(TestDatabase::kInitialPassword));
    }
};

// Each menu with its entries; "—" is a separator, "|Class" after a caption the screen it opens.
const QList<QPair<QString, QStringList>> &expectedMenus()
{
    // Built on the first call and kept until the program ends, which makes the returned reference
    // valid everywhere. Captions are compared character by character, so doubled or trailing
    // blanks and the place of each & are part of the expectation.
    static const QList<QPair<QString, QStringList>> menus = {
        {"&1-Arquivos",
         {"&A-Movimenta Estoque|TFormMovEst2", "—", "&B-Manual / Ajuda|TFormAjuda", "&C-Altera Lançamento|TFormAltLan",
          "&D-Arquivo de Log do Sistema|TFormLogs", "Contagem de Estoque (leitor)|TFormContagem", "—",
          "Importar Produtos (planilha)|TFormImportar", "—", "&E-Sair do Programa"}},
        {"&2-Relatorios",
         {"&A-Posição do Estoque Atual|TFormImpRap",
          "&B-Balancete mensal p/mês|TFormBalMen",
          "&C-Relatório entrada/saida p/Fornecedor|TFormEstFor",
          "&D-Relatório de Saida p/Centro de Custo  |TFormBalCen",
          "&E-Relatório de Saida por Cliente|TFormBalCli",
          "&F-Ficha de Movimento|TFormFicMov2",
          "&G-Listagem Geral dos Produtos|TFormListGeral",
          "I&-Etiqueta Argox|TFormEtiqueta2",
          "&H-Etiquetas Cod Barra (Grandes)|TFormEtiqueta",
          "&Z-Etiquetas Cod Barra (Pequenas)|TFormEtiqsimples",
          "&R-Tabela de Venda|TFormVenda",
          "—",
          "&J-Relatorio de Entrada|TFormEntrada",
          "&L-Relatorio de Saida|TFormRelSai",
          "—",
          "&M-Listagem de Fornecedor|TFormRelFor",
          "&N-Listagem de Clientes|TFormRelCli",
          "&O-Inventário|TFormInve",
          "&P-Estoque Minimo|TFormEstMin",
          "&Q-Contar Estoque|TFormContar",
          "&R-Relatório validade produtos|TFormDatValid"}},
        {"&3-Cadastros",
         {"&A-Cadastro de Produtos|TFormProd", "&B-Cadastro de Fornecedor|TFormForne",
          "&C-Cadastro de Cliente|TFormCliente", "&D-Cadastro da Empresa|TFormEmpresa", "—",
          "&E-Cadastro de Familia / Grupos|TFormTipos", "&F-Cadastro de Centro de Custo |TFormCCustos", "—",
          "&G-Manutenção de Senha|TFormManSen", "&J-Alterar Arq (Forne x Prod)|TFormforpro"}},
        {"&4-Controle de Compras", {"—", "&A-Cadastro de Pedido|TFormCompras", "—"}},
        {"&5-Exporta", {"&A-Exporta arquivo para Excel|TFormExpExcel"}},
        {"&6-Setup",
         {"&X-Altera o Logo da Empresa|TFormLogo", "&B-About Brenvik|TAboutBox", "&C-Ajuda / Manual|TFormAjuda", "—",
          "&E-Setup Configura Rede (IP Servidor)|TFormSetupRede", "—", "&D-Atualiza Preços (Custo/Venda)|TFormAtuPreco",
          "—", "&S-Cópia de segurança", "&H-Copia de Segurança (Backup)", "&J-Copia de Segurança (Restore)", "—",
          "&L-Inicializar todos os arquivos  (Zerar)|TFormLimpa"}},
        {"&7-Sair do Programa", {"&A-Sair do Programa"}},
    };
    return menus;
}

// The area between the button row and the status bar, in window coordinates.
QRect logoArea(TForm1 &w)
{
    // The lower left corner of the button row is mapped into the window, because the row's own
    // coordinates start at its top left corner and may be nested in other widgets.
    const QPoint top = w.buttonRow()->mapTo(&w, QPoint(0, w.buttonRow()->height()));
    const int bottom = w.statusBar()->geometry().top();
    // A QRect made from two points includes both, hence the two subtractions: in a window 400 wide
    // the last column is 399, and the last row lies just above the status bar.
    return QRect(QPoint(0, top.y()), QPoint(w.width() - 1, bottom - 1));
}

} // namespace

// Each test builds the window anew, since the login, the logo and the date check all belong to its
// start and cannot be repeated on one that is already open.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void menuTree();
    void buttons();
    void captionStatusAndLogo();
    void missingLogo();
    void dateSettings_data();
    void dateSettings();
    void f3OpensOneCalendar();
    void calendarClosesWithEnterAnywhere();
    void f2StartsTheCalculatorWithoutAShell();
    void backupAndClose();
};

void TestMainWindow::menuTree()
{
    MainFixture f;
    TForm1 w(f.ctx);
    const QList<QAction *> menus = w.menuBar()->actions();
    // The count is checked before the loop, and that of the entries before the inner one. A failed
    // QCOMPARE leaves the function, so the lists are never read past their end.
    QCOMPARE(menus.size(), expectedMenus().size());
    // The registry decides which entries must be enabled. An empty registry would match a menu
    // with all its screens disabled, which is why three screens are asked for by name at the end.
    const QStringList screens = registeredScreens();
    for (int m = 0; m < menus.size(); ++m) {
        QCOMPARE(menus[m]->text(), expectedMenus()[m].first);
        const QList<QAction *> entries = menus[m]->menu()->actions();
        const QStringList &expected = expectedMenus()[m].second;
        QCOMPARE(entries.size(), expected.size());
        for (int i = 0; i < entries.size(); ++i) {
            // Splits the caption from the class, as in "&A-Cadastro de Produtos|TFormProd". One
            // part alone means a separator or an entry that opens no registered screen.
            const QStringList parts = expected[i].split(u'|');
            if (parts[0] == QStringLiteral("—")) {
                QVERIFY2(entries[i]->isSeparator(), qPrintable(expected[i]));
                // A separator has no caption or state worth comparing.
                continue;
            }
            QCOMPARE(entries[i]->text(), parts[0]);
            // A screen not yet built is listed, but cannot be chosen.
            const bool enabled = parts.size() == 1 || screens.contains(parts[1]);
            QVERIFY2(entries[i]->isEnabled() == enabled, qPrintable(expected[i]));
        }
    }
    // The shell's own screens are there to be chosen.
    for (const char *own : {"TFormManSen", "TFormSetupRede", "TAboutBox"})
        QVERIFY(screens.contains(QString::fromLatin1(own)));
}

void TestMainWindow::buttons()
{
    MainFixture f;
    TForm1 w(f.ctx);
    w.show();
    // Lets the layout give the buttons their places and sizes, which are compared below.
    QApplication::processEvents();
    // The tool tips are compared as they stand, including the one that two buttons share and those
    // that do not fit their caption, so changing a text in the window means changing it here.
    const QList<QPair<QString, QString>> expected = {
        {"Produtos", "Cadastro de produtos e serviços"},
        {"Movimento Estoque", "Lançar entradas e saidas de produtos no estoque."},
        {"Composição de produtos", "Agendamente de serviços"},
        {"Controle de compras", "Lançar despesas diarias"},
        {"Relatorio do estoque", "Imprimir movimento diario do caixa"},
        {"Ficha do produto", "Imprimir movimento diario do caixa"},
        {"Sair do Sistema", "Sair do sistema."},
    };
    const QList<QToolButton *> buttons = w.buttonRow()->findChildren<QToolButton *>();
    QCOMPARE(buttons.size(), expected.size());
    // One less than the smallest possible position, so that a first button at x = 0 passes.
    int lastX = -1;
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->text(), expected[i].first);
        QCOMPARE(buttons[i]->toolTip(), expected[i].second);
        QCOMPARE(buttons[i]->size(), QSize(100, 102));
        QVERIFY(!buttons[i]->icon().isNull());
        // findChildren returns the buttons in the order they were added to the row. The position
        // check ties that order to what the operator sees.
        QVERIFY(buttons[i]->x() > lastX); // left to right in this order
        lastX = buttons[i]->x();
    }
}

void TestMainWindow::captionStatusAndLogo()
{
    MainFixture f;
    // Written before the window is built, because the constructor reads the picture. The width and
    // height differ, so a turned or stretched picture would not match.
    QImage logo(120, 80, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    QVERIFY(logo.save(f.t.settings().filePath(QStringLiteral("templogo.bmp")), "BMP"));
    TForm1 w(f.ctx);
    QCOMPARE(w.windowTitle(), QStringLiteral(":: Controle de Estoque 12 Brenvik ::"));
    QCOMPARE(w.findChild<QLabel *>(QStringLiteral("status"))->text(),
             QStringLiteral(
                 "Operador: BRENVIK *  para ajuda, coloque o mouse sobre o objeto /  F2-Calculadora  F3-Calendario"));
    w.show();
    QCOMPARE(w.logo()->picture().size(), QSize(120, 80));
    // The sizes run from roomy to smaller than the picture itself. At 60 x 40 the logo sticks out
    // on all sides, yet it has to stay centred and must not shrink.
    for (const QSize size : {QSize(1024, 768), QSize(801, 601), QSize(400, 300), QSize(150, 140), QSize(60, 40)}) {
        w.resize(size);
        QApplication::processEvents();
        // The picture's place is known only within the logo widget, so it is mapped to the window,
        // where the area is measured too.
        const QRect drawn(w.logo()->mapTo(&w, w.logo()->pictureRect().topLeft()), QSize(120, 80));
        const QRect area = logoArea(w);
        // One pixel is allowed for halves. In a width of 801 the area's centre is 400; a logo 120
        // wide leaves 681, so it starts at 340, ends at 459 and has its centre at 399. The text
        // shows the size the window really took.
        QVERIFY2(qAbs(drawn.center().x() - area.center().x()) <= 1 && qAbs(drawn.center().y() - area.center().y()) <= 1,
                 qPrintable(QStringLiteral("%1x%2").arg(w.width()).arg(w.height())));
        QCOMPARE(w.logo()->pictureRect().size(), QSize(120, 80)); // at its own size
    }
    QVERIFY(f.prompt.messages.isEmpty());
}

void TestMainWindow::missingLogo()
{
    MainFixture f;
    // A file that is there but holds no picture. Later it is removed and the logo loaded again, so
    // the broken and the absent file are both seen to give an empty picture without a message.
    QFile bad(f.t.settings().filePath(QStringLiteral("templogo.bmp")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    // Closing writes out the buffered bytes, so the window meets the broken content and not an
    // empty file.
    bad.close();
    TForm1 w(f.ctx);
    QVERIFY(w.logo()->picture().isNull());
    QFile::remove(bad.fileName());
    w.reloadLogo();
    QVERIFY(w.logo()->picture().isNull());
    QVERIFY(f.prompt.messages.isEmpty());
}

void TestMainWindow::dateSettings_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<bool>("warning");
    // Only the slash fits the date form the program works with, so it is the one row without a
    // warning.
    QTest::newRow("slash") << QChar(u'/') << false;
    QTest::newRow("hyphen") << QChar(u'-') << true;
    QTest::newRow("dot") << QChar(u'.') << true;
}

void TestMainWindow::dateSettings()
{
    QFETCH(QChar, separator);
    QFETCH(bool, warning);
    MainFixture f;
    Regional r = Regional::brazilian();
    r.dateSeparator = separator;
    // This setting holds for the whole process, and it is changed before the window is built so
    // that its start already sees the other separator.
    Regional::setCurrent(r);
    TForm1 w(f.ctx);
    w.show();
    auto *panel = w.findChild<QPlainTextEdit *>(QStringLiteral("avisoData"));
    QCOMPARE(panel->isVisible(), warning);
    // The text is complete even while the panel is hidden: the rows differ in its visibility and
    // not in its content.
    QCOMPARE(panel->toPlainText().split(u'\n').size(), 9);
    QVERIFY(panel->toPlainText().contains(QStringLiteral("selecionar \"opções regionais e de idioma\"")));
    QVERIFY(w.loggedIn()); // the program works on
    // Puts the usual settings back for the tests that follow.
    Regional::setCurrent(Regional::brazilian());
    // Blanks around the date are accepted and a year of two digits is wanted, so the same day
    // written with 2026 is refused.
    QVERIFY(dateSettingsOk(QStringLiteral(" 19/12/26 ")));
    QVERIFY(!dateSettingsOk(QStringLiteral("19/12/2026")));
}

void TestMainWindow::f3OpensOneCalendar()
{
    MainFixture f;
    TForm1 w(f.ctx);
    w.show();
    QString title, nextTitle;
    bool onTop = false;
    f.opener.answers[QStringLiteral("TFormCalender")] = [&](QDialog &d) {
        // The cast holds because this answer is filed under the class name and is called for that
        // screen only.
        title = static_cast<TFormCalender &>(d).monthTitle();
        onTop = d.windowFlags() & Qt::WindowStaysOnTopHint;
        QTest::keyClick(&d, Qt::Key_F3); // a second F3 while it shows
        QApplication::processEvents();
        click(d, "mesSeguinte");
        nextTitle = static_cast<TFormCalender &>(d).monthTitle();
        // The calendar has to be closed from within its own answer, because the F3 press below
        // returns only after the answer has run.
        QTest::keyClick(&d, Qt::Key_Escape);
        return d.result();
    };
    QTest::keyClick(&w, Qt::Key_F3);
    QApplication::processEvents();
    // Two presses and one opening: the F3 sent while the calendar was showing opened nothing.
    QCOMPARE(f.opener.opened.count(QStringLiteral("TFormCalender")), 1);
    QVERIFY(onTop);
    const QDate today = QDate::currentDate();
    // The names are counted from 0 and the months from 1, so December, month 12, is found at index
    // 11.
    QCOMPARE(title, Regional::brazilian().monthNames.at(today.month() - 1) + QStringLiteral(", ") +
                        QString::number(today.year()));
    // addMonths carries the year along and shortens the day where needed: 31 January becomes the
    // last day of February, so the expected title never skips a month, and December leads to
    // January of the next year.
    const QDate next = today.addMonths(1);
    QCOMPARE(nextTitle, Regional::brazilian().monthNames.at(next.month() - 1) + QStringLiteral(", ") +
                            QString::number(next.year()));
    QVERIFY(!w.hotKeys()->calendarOpen());
    // Closed: the next F3 opens it again.
    QTest::keyClick(w.menuBar(), Qt::Key_F3);
    // This time the key was sent to the menu bar and not to the window, so the hot key must work
    // from a child widget as well.
    QApplication::processEvents();
    QCOMPARE(f.opener.opened.count(QStringLiteral("TFormCalender")), 2);
}

void TestMainWindow::calendarClosesWithEnterAnywhere()
{
    // The calendar is opened directly without a main window, so the plain fixture without a
    // scripted login is enough.
    ShellFixture f;
    for (const char *focus : {"calendario", "mesAnterior", "ok"}) {
        TFormCalender c(f.ctx);
        c.show();
        QApplication::setActiveWindow(&c);
        QVERIFY(QTest::qWaitForWindowActive(&c));
        QWidget *w = c.findChild<QWidget *>(QString::fromLatin1(focus));
        // The calendar widget leaves its keys to an inner view. Setting the focus there puts Enter
        // where an operator's click on a day would leave it.
        if (auto *cal = qobject_cast<QCalendarWidget *>(w))
            w = cal->findChild<QAbstractItemView *>(); // the month grid itself
        w->setFocus();
        const QString title = c.monthTitle();
        // Each of the three places has its own use for Enter: the grid may pick a day and the
        // month button may step back. The screen has to take the key before they do.
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY2(c.result() == QDialog::Accepted, focus);
        QCOMPARE(c.monthTitle(), title); // Enter did not step a month
    }
}

void TestMainWindow::f2StartsTheCalculatorWithoutAShell()
{
    MainFixture f;
    // Holds quotes and a semicolon that a shell would act upon. The expected result shows the text
    // merely cut at blanks outside the quotes, so the semicolon stays in its argument and the rest
    // are plain arguments to calc.
    f.t.settings().setValue(QStringLiteral("Sistema/Calculadora"),
                            QStringLiteral("calc \"modo cientifico\"; rm -rf x"));
    TForm1 w(f.ctx);
    w.show();
    QList<QStringList> started;
    // Takes the place of the real start, so no process is run. Returning true reports success,
    // which keeps the message about a missing calculator away.
    w.hotKeys()->launcher = [&](const QString &program, const QStringList &args) {
        started << (QStringList{program} + args);
        return true;
    };
    // The press travels from the status line up through its parents to the window.
    QTest::keyClick(w.findChild<QLabel *>(QStringLiteral("status")), Qt::Key_F2);
    QApplication::processEvents();
    QCOMPARE(started.size(), 1); // once per press, however many widgets it passed
    QCOMPARE(started[0], (QStringList{"calc", "modo cientifico;", "rm", "-rf", "x"}));
    // While a modal screen is open, F2 works all the same.
    f.opener.answers[QStringLiteral("TFormCalender")] = [&](QDialog &d) {
        // Sent to the calendar, which is a window of its own. The same hot keys have to serve it,
        // and the total goes from 1 to 2.
        QTest::keyClick(&d, Qt::Key_F2);
        QApplication::processEvents();
        return 0;
    };
    QTest::keyClick(&w, Qt::Key_F3);
    QApplication::processEvents();
    QCOMPARE(started.size(), 2);
}

void TestMainWindow::backupAndClose()
{
    MainFixture f;
    TForm1 w(f.ctx);
    // Both entries can be triggered although the window is not shown yet. They only point to the
    // separate application, and the two equal messages prove that neither does more than that.
    menuEntry(w, QStringLiteral("&6-Setup"), QStringLiteral("&H-Copia de Segurança (Backup)"))->trigger();
    menuEntry(w, QStringLiteral("&6-Setup"), QStringLiteral("&J-Copia de Segurança (Restore)"))->trigger();
    const QString backup =
        QStringLiteral("**     Utilize o Aplicativo instalado          /\n**     junto com o programa\n"
                       "**     para fazer o Backup e restauração\n**     da base de dados");
    QCOMPARE(f.prompt.messages, (QStringList{backup, backup}));
    QCOMPARE(logCount(f.db()), 1); // the login
    // Shown only now, so that the check after the button press sees a window that really closed
    // and not one that was never visible.
    w.show();
    // Leaving by the button goes through the same closing as the window itself: first the
    // reminder, then the exit row. A refused or abandoned login gives neither.
    click(*w.buttonRow(), "AdvGlowButton7"); // Sair do Sistema
    QVERIFY(!w.isVisible());
    QCOMPARE(f.prompt.messages.last(),
             QStringLiteral("** Faça backup do sistema regularmente **\n"
                            "** Utilize o aplicativo instalado junto com o programa  **\n"
                            "** Menu \"6-Setup\", \"Cópia de segurança\", ou o comando: tavrin-admin backup **"));
    const auto rows = f.db().select(QStringLiteral("SELECT HISTORICO, USUARIO FROM LOGS ORDER BY ID"));
    // Checked before rows[1] is read. The first row is the login, the second the exit, in the
    // order of their ID.
    QCOMPARE(int(rows.size()), 2);
    QCOMPARE(rows[1].value(0).toString(), QStringLiteral("Saiu do sistema nessa data e hora "));
    QCOMPARE(rows[1].value(1).toString(), QStringLiteral("BRENVIK"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
