/*
 * Asks for a user and password and lets the program go on only after checkLogin() agrees. The name
 * is picked or typed in the list, copied to a zero-sized edit and checked from there. A success
 * keeps the operator's name and accepts the dialog, a refusal leaves it open for another try, and
 * running out of attempts rejects it and ends the program. firstUser_, read once with the list,
 * decides whether the first-access help button stays.
 */
#include "shell/screens/TFormProtecao.h"

#include "shell/Login.h"
#include "shell/OperatorSession.h"
#include "shell/ProgramEnd.h"
#include "shell/screens/TFormAjuAcesso.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/PasswordField.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

namespace tavrin {

TFormProtecao::TFormProtecao(AppContext &ctx, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), ctx_(ctx)
{
    setObjectName(QStringLiteral("TFormProtecao"));
    setWindowTitle(QStringLiteral("Controle de Estoque"));
    setFixedSize(420, 260);

    buildHeading();
    buildFields();
    buildButtons();

    QWidget::setTabOrder(users_, userName_);
    QWidget::setTabOrder(userName_, password_);
    QWidget::setTabOrder(password_, confirm_);
    QWidget::setTabOrder(confirm_, leave_);
    QWidget::setTabOrder(leave_, help_);
    new EnterChain(this, {users_, password_, confirm_});
    // Reached by Tab only; Enter there walks on like the list's, it never confirms.
    new EnterChain(this, {userName_, password_, confirm_});
    userName_->installEventFilter(this);

    connect(confirm_, &QPushButton::clicked, this, &TFormProtecao::confirm);
    connect(leave_, &QPushButton::clicked, this, &QDialog::reject);
    // The help screen lives on the stack of this slot, so it is gone once open() returns.
    connect(help_, &QToolButton::clicked, this, guardedSlot(ctx_.prompt, [this] {
                TFormAjuAcesso help(ctx_, this);
                ctx_.opener.open(help);
            }));

    // If the names cannot be read, the error is shown and the dialog still opens, with an empty
    // list where a name can be typed. value(0) gives an empty string when there are no users,
    // where indexing would fail.
    guarded(ctx_.prompt, [&] {
        const QStringList names = userNames(ctx_.db);
        users_->addItems(names);
        firstUser_ = names.value(0);
    });
    users_->setCurrentIndex(users_->count() > 0 ? 0 : -1);

    // Centres the dialog in the part of the screen left free by task bars. In a free area of 1920
    // x 1040 at the origin, (959, 519) less (209, 129) puts the corner at (750, 390).
    if (const QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TFormProtecao::buildHeading()
{
    auto *product = new QLabel(QStringLiteral("Controle de Estoque"), this);
    QFont big = product->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    product->setFont(big);
    product->setAlignment(Qt::AlignRight);
    product->setGeometry(150, 12, 255, 28);
    auto *version = new QLabel(QStringLiteral("Versão 12"), this);
    version->setAlignment(Qt::AlignRight);
    version->setGeometry(150, 40, 255, 20);
}

void TFormProtecao::buildFields()
{
    auto *l1 = new QLabel(QStringLiteral("Usuário"), this);
    l1->setGeometry(120, 80, 180, 20);
    users_ = new QComboBox(this);
    users_->setObjectName(QStringLiteral("usuarios"));
    users_->setEditable(true);
    // Typed text is used for the login but does not become an entry of the list.
    users_->setInsertPolicy(QComboBox::NoInsert);
    users_->setGeometry(120, 100, 180, 26);
    // Receives the chosen name on confirmation; it only ever takes the focus by Tab.
    userName_ = new QLineEdit(this);
    userName_->setObjectName(QStringLiteral("nomeUsuario"));
    userName_->setFrame(false);
    // Zero-sized rather than hidden, because a hidden widget cannot take the focus and
    // eventFilter() waits for its FocusIn.
    userName_->setGeometry(0, 0, 0, 0);
    makeUpperCase(userName_);
    auto *l2 = new QLabel(QStringLiteral("Senha"), this);
    l2->setGeometry(120, 132, 180, 20);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("senha"));
    makePasswordField(password_);
    password_->setGeometry(120, 152, 180, 26);
    makeUpperCase(password_);
}

void TFormProtecao::buildButtons()
{
    confirm_ =
        commandButton(this, QStringLiteral("Confirmar"), QStringLiteral("confirmar"), {}, {.enterPresses = true});
    confirm_->setGeometry(120, 195, 90, 32);
    leave_ = commandButton(this, QStringLiteral("Sair do Sistema"), QStringLiteral("sair"), {}, {.enterPresses = true});
    leave_->setGeometry(215, 195, 110, 32);
    help_ = new QToolButton(this);
    help_->setObjectName(QStringLiteral("ajudaAcesso"));
    help_->setIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion));
    help_->setToolTip(QStringLiteral("Ajuda ao Primeiro acesso."));
    help_->setGeometry(8, 222, 30, 30);
}

bool TFormProtecao::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: it goes on to the base class, so the edit still receives its
    // focus.
    if (watched == userName_ && event->type() == QEvent::FocusIn)
        applyHelpRule();
    return QDialog::eventFilter(watched, event);
}

// Works one way: the button is hidden here and not shown again by this dialog.
void TFormProtecao::applyHelpRule()
{
    // Once the installation's first user is someone else, the first-access help is moot.
    if (!firstAccessHelpApplies(firstUser_))
        help_->hide();
}

// The window has no frame, so the background and the border are drawn here.
void TFormProtecao::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    g.setColorAt(1, QColor(0xd9, 0xe7, 0xf5));
    p.fillRect(rect(), g);
    p.setPen(QColor(0x1f, 0x4e, 0x79));
    // A one-pixel pen draws one pixel past the rectangle's size, so 420 x 260 is reduced to 419 x
    // 259; otherwise the right and bottom edges would fall outside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFormProtecao::confirm()
{
    // The list does not force capitals while typing, so the text is raised here before the check.
    userName_->setText(users_->currentText().toUpper());
    LoginResult result = LoginResult::Refused;
    // An error during the check is reported by guarded() and ends this try, without the
    // wrong-login message.
    if (!guarded(ctx_.prompt, [&] { result = checkLogin(ctx_.db, userName_->text().trimmed(), password_->text()); }))
        return;
    if (result == LoginResult::LoggedIn) {
        operatorName_ = OperatorSession::current().operatorName;
        accept();
        return;
    }
    ctx_.prompt.message(kWrongLogin);
    // Back to the user the operator can see and change; the help rule runs as when the
    // focus enters the name field. Enter there walks to the password, so a refusal is
    // never counted twice for one typing.
    users_->setFocus();
    users_->lineEdit()->selectAll();
    applyHelpRule();
    // The last refusal shows both messages, first the wrong login and then the end of the
    // attempts. The dialog is rejected before the program is ended, and operatorName_ stays empty.
    if (result == LoginResult::Exhausted) {
        QApplication::beep();
        ctx_.prompt.message(kAttemptsExhausted);
        reject();
        endProgram(0);
    }
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormProtecao)
