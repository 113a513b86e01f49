/*
 * Builds the main window, takes the operator through the login and then sends commands to the
 * registered screens. The menus and the large buttons are both made from tables; choosing one
 * leads to runCommand, which passes the guard and goes on to openScreen, or to close(), the logo
 * screen or a backup call. The operator's name is shared through OperatorSession::current(): the
 * constructor fills it from the login, the status line shows it and closeEvent writes it to the
 * log. loggedIn_ decides whether closing runs the farewell steps.
 */
#include "shell/screens/TForm1.h"

#include "data/Helpers.h"
#include "data/Settings.h"
#include "shell/ActivityLog.h"
#include "shell/OperatorSession.h"
#include "shell/ProgramEnd.h"
#include "shell/StartupRules.h"
#include "shell/screens/BackupNow.h"
#include "shell/screens/BackupOffer.h"
#include "shell/screens/HotKeys.h"
#include "shell/screens/TFormAcessos.h"
#include "shell/screens/TFormProtecao.h"
#include "ui/AppContext.h"
#include "ui/ErrorHandler.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace tavrin {

// Takes the room the layout gives and sets no lower limit, so a large picture does not force the
// window to grow; what does not fit is cut at the widget's edges.
LogoView::LogoView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image1"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(0, 0);
}

// Keeps the picture and asks for a repaint. A null pixmap clears the area, as paintEvent then
// draws nothing.
void LogoView::setPicture(const QPixmap &pm)
{
    picture_ = pm;
    update();
}

// Gives an empty rectangle when there is no picture. Otherwise the corner is half the spare room,
// rounded toward zero: a picture 100 wide starts at x = 100 in a widget 301 wide, and at x = -20
// in one 60 wide, where it is cut evenly on both sides.
QRect LogoView::pictureRect() const
{
    if (picture_.isNull())
        return QRect();
    // The logical size counts, not the pixels: a 200 x 100 pixmap with a device pixel ratio of 2
    // takes 100 x 50 here.
    QRect r(QPoint(0, 0), picture_.deviceIndependentSize().toSize());
    r.moveCenter(rect().center());
    // Integer centring of an even-sized rectangle in an odd-sized one: place by halves.
    r.moveTopLeft(QPoint((width() - r.width()) / 2, (height() - r.height()) / 2));
    return r;
}

void LogoView::paintEvent(QPaintEvent *)
{
    if (picture_.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(pictureRect(), picture_);
}

namespace {

// A large button with its picture above a caption that wraps instead of being cut.
class PictureButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // Text and icon are taken out of the option, so the style draws only the button's frame and
    // state. Both are then painted here, which is what gives the caption its word wrap and the
    // picture its fixed place.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        opt.text.clear();
        opt.icon = QIcon();
        style()->drawComplexControl(QStyle::CC_ToolButton, &opt, &p, this);
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        // On a 100 x 102 button with a 44 x 44 icon the picture starts at x = 28, y = 6 and its
        // bottom() is 49. The caption then gets a rectangle from y = 53, 92 wide and 45 high,
        // which leaves 4 pixels free below it.
        const QRect iconRect((width() - iconSize().width()) / 2, 6, iconSize().width(), iconSize().height());
        icon().paint(&p, iconRect, Qt::AlignCenter, mode);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(QRect(4, iconRect.bottom() + 4, width() - 8, height() - iconRect.bottom() - 8),
                   Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    }
};

// What choosing a menu line does. The switch in buildMenu has a branch for each value, so a new
// act needs one there too.
enum class Act { Open, Close, Backup, BackupNow, Logo, Separator };

// One menu line. guard is used for Open alone and screen for Open and Logo; the other acts leave
// them empty. caption and screen hold pointers to UTF-8 literals, which stay valid for the whole
// run; a pointer to a temporary text would not.
struct Entry {
    const char *caption;
    Act act;
    const char *screen;
    GuardRule guard;
};

struct Menu {
    const char *caption;
    std::vector<Entry> entries;
};

// Shorthand for a line that goes through runCommand; with no third argument the rule is
// GuardRule::none().
Entry open(const char *caption, const char *screen, GuardRule g = GuardRule::none())
{
    return {caption, Act::Open, screen, g};
}
// The strings are empty and not read: buildMenu tests the act first and moves on to the next
// entry.
Entry sep()
{
    return {"", Act::Separator, "", {}};
}

Menu fileMenu()
{
    return {"&1-Arquivos",
            {open("&A-Movimenta Estoque", "TFormMovEst2", GuardRule::right(rights::movement)),
             sep(),
             open("&B-Manual / Ajuda", "TFormAjuda"),
             open("&C-Altera Lançamento", "TFormAltLan", GuardRule::right(rights::movement)),
             open("&D-Arquivo de Log do Sistema", "TFormLogs"),
             open("Contagem de Estoque (leitor)", "TFormContagem", GuardRule::right(rights::movement)),
             sep(),
             open("Importar Produtos (planilha)", "TFormImportar", GuardRule::right(rights::products)),
             sep(),
             {"&E-Sair do Programa", Act::Close, "", {}}}};
}

Menu reportsMenu()
{
    return {"&2-Relatorios",
            {open("&A-Posição do Estoque Atual", "TFormImpRap", GuardRule::right(rights::stockReports)),
             open("&B-Balancete mensal p/mês", "TFormBalMen", GuardRule::right(rights::stockReports)),
             open("&C-Relatório entrada/saida p/Fornecedor", "TFormEstFor", GuardRule::right(rights::stockReports)),
             open("&D-Relatório de Saida p/Centro de Custo  ", "TFormBalCen", GuardRule::right(rights::stockReports)),
             open("&E-Relatório de Saida por Cliente", "TFormBalCli", GuardRule::right(rights::stockReports)),
             open("&F-Ficha de Movimento", "TFormFicMov2", GuardRule::right(rights::stockCard)),
             open("&G-Listagem Geral dos Produtos", "TFormListGeral"),
             open("I&-Etiqueta Argox", "TFormEtiqueta2"),
             open("&H-Etiquetas Cod Barra (Grandes)", "TFormEtiqueta"),
             open("&Z-Etiquetas Cod Barra (Pequenas)", "TFormEtiqsimples"),
             open("&R-Tabela de Venda", "TFormVenda"),
             sep(),
             open("&J-Relatorio de Entrada", "TFormEntrada", GuardRule::right(rights::movement)),
             open("&L-Relatorio de Saida", "TFormRelSai", GuardRule::right(rights::movement)),
             sep(),
             open("&M-Listagem de Fornecedor", "TFormRelFor"),
             open("&N-Listagem de Clientes", "TFormRelCli"),
             open("&O-Inventário", "TFormInve"),
             open("&P-Estoque Minimo", "TFormEstMin"),
             open("&Q-Contar Estoque", "TFormContar"),
             open("&R-Relatório validade produtos", "TFormDatValid")}};
}

Menu registersMenu()
{
    return {"&3-Cadastros",
            {open("&A-Cadastro de Produtos", "TFormProd", GuardRule::right(rights::products)),
             open("&B-Cadastro de Fornecedor", "TFormForne", GuardRule::right(rights::registers)),
             open("&C-Cadastro de Cliente", "TFormCliente", GuardRule::right(rights::registers)),
             open("&D-Cadastro da Empresa", "TFormEmpresa"), sep(),
             open("&E-Cadastro de Familia / Grupos", "TFormTipos", GuardRule::right(rights::registers)),
             open("&F-Cadastro de Centro de Custo ", "TFormCCustos", GuardRule::right(rights::registers)), sep(),
             open("&G-Manutenção de Senha", "TFormManSen", GuardRule::master()),
             open("&J-Alterar Arq (Forne x Prod)", "TFormforpro")}};
}

Menu purchasingMenu()
{
    return {"&4-Controle de Compras",
            {sep(), open("&A-Cadastro de Pedido", "TFormCompras", GuardRule::right(rights::purchasing)), sep()}};
}

Menu exportMenu()
{
    return {"&5-Exporta", {open("&A-Exporta arquivo para Excel", "TFormExpExcel")}};
}

// The logo line has an act of its own because the main window must read the picture again after
// that screen closes. Of the three backup lines the first calls runBackupNow; the other two share
// Act::Backup and show the same message.
Menu setupMenu()
{
    return {"&6-Setup",
            {{"&X-Altera o Logo da Empresa", Act::Logo, "TFormLogo", {}},
             open("&B-About Brenvik", "TAboutBox"),
             open("&C-Ajuda / Manual", "TFormAjuda"),
             sep(),
             open("&E-Setup Configura Rede (IP Servidor)", "TFormSetupRede"),
             sep(),
             open("&D-Atualiza Preços (Custo/Venda)", "TFormAtuPreco"),
             sep(),
             {"&S-Cópia de segurança", Act::BackupNow, "", {}},
             {"&H-Copia de Segurança (Backup)", Act::Backup, "", {}},
             {"&J-Copia de Segurança (Restore)", Act::Backup, "", {}},
             sep(),
             open("&L-Inicializar todos os arquivos  (Zerar)", "TFormLimpa", GuardRule::zeroing())}};
}

Menu leaveMenu()
{
    return {"&7-Sair do Programa", {{"&A-Sair do Programa", Act::Close, "", {}}}};
}

// Builds the tree on the first call and keeps it for the run. The order in the vector is the order
// on the menu bar.
const std::vector<Menu> &menuTree()
{
    static const std::vector<Menu> tree = {fileMenu(),   reportsMenu(), registersMenu(), purchasingMenu(),
                                           exportMenu(), setupMenu(),   leaveMenu()};
    return tree;
}

// Looks the screen up by class name, so a name in the tables that matches no registration gives a
// disabled line or button, not an error at the click.
bool registered(const QString &className)
{
    return registeredScreens().contains(className);
}

} // namespace

// The order matters. The widgets come first, because reloadLogo needs logo_ and the operator's
// name is written to status_. The login runs next, inside this constructor, and the hot keys are
// made only after it succeeds. Without a login the constructor returns early with loggedIn_ false
// and hotKeys_ null, so callers must check before they use hotKeys().
TForm1::TForm1(AppContext &ctx, QWidget *parent) : QMainWindow(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral(":: Controle de Estoque 12 Brenvik ::"));

    buildMenu();
    auto *central = new QWidget(this);
    auto *v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    buildButtons();
    // buildButtons made the row a child of the window; here it moves to the central widget that
    // lays it out.
    buttons_->setParent(central);
    v->addWidget(buttons_);
    logo_ = new LogoView(central);
    // The stretch of 1 gives the logo the height left over by the button row, which is fixed.
    v->addWidget(logo_, 1);
    setCentralWidget(central);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("status"));
    statusBar()->addWidget(status_, 1);
    setMinimumSize(0, 0);

    reloadLogo();

    // Floats over the logo at the left, so the logo keeps its centre.
    dateWarning_ = new QPlainTextEdit(logo_);
    dateWarning_->setObjectName(QStringLiteral("avisoData"));
    dateWarning_->setReadOnly(true);
    dateWarning_->setPlainText(dateSettingsWarning().join(u'\n'));
    // Fixed coordinates within logo_, outside any layout, so showing or hiding the box moves
    // nothing else.
    dateWarning_->setGeometry(8, 8, 330, 190);
    // Tests the settings by their effect: today's date is formatted, and the box shows only when
    // dateSettingsOk refuses the result.
    dateWarning_->setVisible(!dateSettingsOk(formatDate(QDate::currentDate())));

    OperatorSession &session = OperatorSession::current();
    {
        // The inner scope destroys the login dialog once its operator name has been copied, before
        // the rest of the start continues.
        TFormProtecao login(ctx_, this);
        ctx_.opener.open(login);
        session.operatorName = login.operatorName();
    }
    status_->setText(statusBarText(session.operatorName));
    // An empty name means that nobody logged in. An end of the program asked for during the login
    // counts as no login too, even with a name given; endProgram is then not called a second time.
    loggedIn_ = !session.operatorName.isEmpty() && !programEnding();
    if (!loggedIn_) {
        if (!programEnding())
            endProgram(0);
        return;
    }
    hotKeys_ = new HotKeys(ctx_, this);
}

TForm1::~TForm1() = default;

// Turns the tree into menus and actions. screen and guard are copied into the lambdas because
// these locals end with each turn of the loop, while the actions live on with the window.
void TForm1::buildMenu()
{
    for (const Menu &m : menuTree()) {
        QMenu *menu = menuBar()->addMenu(QString::fromUtf8(m.caption));
        for (const Entry &e : m.entries) {
            if (e.act == Act::Separator) {
                menu->addSeparator();
                continue;
            }
            QAction *a = menu->addAction(QString::fromUtf8(e.caption));
            const QString screen = QString::fromUtf8(e.screen);
            const GuardRule guard = e.guard;
            switch (e.act) {
            case Act::Open:
                // A screen not built into this program is listed but cannot be chosen.
                a->setEnabled(registered(screen));
                connect(a, &QAction::triggered, this, [this, screen, guard] { runCommand(screen, guard); });
                break;
            case Act::Logo:
                a->setEnabled(registered(screen));
                // Goes straight to openScreen, without a guard. The picture is read again whether
                // or not the screen changed it.
                connect(a, &QAction::triggered, this, [this, screen] {
                    openScreen(screen);
                    reloadLogo();
                });
                break;
            case Act::Close:
                // close() leads to closeEvent, so leaving by menu, by the last large button or by
                // the window frame runs the same steps.
                connect(a, &QAction::triggered, this, &QWidget::close);
                break;
            case Act::Backup:
                connect(a, &QAction::triggered, this, [this] { ctx_.prompt.message(kBackupMessage); });
                break;
            case Act::BackupNow:
                a->setObjectName(QStringLiteral("copiaSeguranca"));
                connect(a, &QAction::triggered, this, [this] { runBackupNow(ctx_, this); });
                break;
            // Already handled before the switch; listed so that the switch names each act.
            case Act::Separator:
                break;
            }
        }
    }
}

// Fills the row from a table whose order sets both the place and the number in the object name:
// "Produtos" becomes AdvGlowButton1 and "Sair do Sistema" AdvGlowButton7. Moving a line in the
// table therefore renames the buttons after it for whoever finds them by object name.
void TForm1::buildButtons()
{
    struct Button {
        const char *caption, *hint, *screen;
        GuardRule guard;
        QStyle::StandardPixmap icon;
    };
    static const Button list[] = {
        {"Produtos", "Cadastro de produtos e serviços", "TFormProd", GuardRule::right(rights::products),
         QStyle::SP_FileDialogContentsView},
        {"Movimento Estoque", "Lançar entradas e saidas de produtos no estoque.", "TFormMovEst2",
         GuardRule::right(rights::movement), QStyle::SP_BrowserReload},
        {"Composição de produtos", "Agendamente de serviços", "TFormKit", GuardRule::right(rights::kits),
         QStyle::SP_FileDialogListView},
        {"Controle de compras", "Lançar despesas diarias", "TFormCompras", GuardRule::right(rights::purchasing),
         QStyle::SP_DialogSaveButton},
        {"Relatorio do estoque", "Imprimir movimento diario do caixa", "TFormImpRap",
         GuardRule::right(rights::stockReports), QStyle::SP_FileDialogDetailedView},
        {"Ficha do produto", "Imprimir movimento diario do caixa", "TFormFicMov2", GuardRule::right(rights::stockCard),
         QStyle::SP_FileIcon},
        {"Sair do Sistema", "Sair do sistema.", "", GuardRule::none(), QStyle::SP_DialogCloseButton},
    };
    buttons_ = new QWidget(this);
    buttons_->setObjectName(QStringLiteral("botoes"));
    auto *h = new QHBoxLayout(buttons_);
    h->setContentsMargins(4, 2, 4, 2);
    h->setSpacing(4);
    int n = 0;
    for (const Button &b : list) {
        auto *btn = new PictureButton(buttons_);
        btn->setObjectName(QStringLiteral("AdvGlowButton%1").arg(++n));
        btn->setText(QString::fromUtf8(b.caption));
        btn->setToolTip(QString::fromUtf8(b.hint));
        btn->setIcon(style()->standardIcon(b.icon));
        btn->setIconSize(QSize(44, 44));
        btn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        btn->setFixedSize(100, 102);
        h->addWidget(btn);
        const QString screen = QString::fromUtf8(b.screen);
        // An empty screen name marks the button that leaves the program; it needs neither a
        // registration nor a guard.
        if (screen.isEmpty()) {
            connect(btn, &QToolButton::clicked, this, &QWidget::close);
            continue;
        }
        btn->setEnabled(registered(screen));
        const GuardRule guard = b.guard;
        connect(btn, &QToolButton::clicked, this, [this, screen, guard] { runCommand(screen, guard); });
    }
    // Takes up the spare width, so the buttons stay together at the left when the window is wide.
    h->addStretch(1);
    // The 102 pixels of a button plus the margins of 2 above and 2 below.
    buttons_->setFixedHeight(106);
}

// Opens the screen only once the guard is passed; box lets passGuard ask for the name and password
// of a user who holds the right. A check that fails under guarded is kept apart from a refusal:
// the first just ends the command, the second shows kAccessDenied.
void TForm1::runCommand(const QString &className, const GuardRule &guard)
{
    AcessosBox box(ctx_, this);
    bool allowed = false;
    if (!guarded(ctx_.prompt, [&] { allowed = passGuard(guard, box); }))
        return;
    if (!allowed) {
        ctx_.prompt.message(kAccessDenied);
        return;
    }
    openScreen(className);
}

// The screen gets this window as its parent, yet the unique_ptr frees it at the end of the call; a
// QObject leaves its parent's child list when destroyed, so it is not freed twice. A null result,
// or a widget that is not a QDialog, is not shown. Creating and running the screen both happen
// under guarded, so an error in either is handled there.
void TForm1::openScreen(const QString &className)
{
    guarded(ctx_.prompt, [&] {
        std::unique_ptr<QWidget> screen(createScreen(className, ctx_, this));
        if (auto *dialog = qobject_cast<QDialog *>(screen.get()))
            ctx_.opener.open(*dialog);
    });
}

// Needs logo_, so it can run only after the constructor has made it. The file is read anew at each
// call, which is how a changed logo shows without a restart.
void TForm1::reloadLogo()
{
    QPixmap pm;
    // A missing or unreadable picture leaves the logo empty, without a word.
    if (!pm.load(ctx_.settings.filePath(QStringLiteral("templogo.bmp"))))
        pm = QPixmap();
    logo_->setPicture(pm);
}

// The reminder, the log entry and the backup offer come only for a logged-in operator and only
// while the program is not already ending. The result of guarded is ignored on purpose of order: a
// log entry that cannot be written stops neither the offer nor the closing. The event is accepted
// on both paths, so nothing here keeps the window open.
void TForm1::closeEvent(QCloseEvent *event)
{
    if (!programEnding() && loggedIn_) {
        ctx_.prompt.message(kBackupReminder);
        guarded(ctx_.prompt, [&] { writeLog(ctx_.db, kExitLogText, OperatorSession::current().operatorName); });
        offerScheduledBackup(ctx_, this);
    }
    event->accept();
}

} // namespace tavrin
TAVRIN_REGISTER_SCREEN(TForm1)
