/*
 * Edits the users kept in the SENHA table: a grid picks the row, two bound fields show its name
 * and master flag, and seven check boxes show its rights. The constructor builds the widgets and
 * gives RecordEditor a set of callbacks, through which the editing then runs. stageTyping() moves
 * the typing into the dataset and throws when a rule refuses it, so adding and storing a user pass
 * the same check. Rights go another way: showRights() reads them from CODVEND and confirm() alone
 * writes them back.
 */
#include "shell/screens/TFormManSen.h"

#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/Passwords.h"
#include "data/TableDataset.h"
#include "shell/OperatorSession.h"
#include "shell/Users.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/FieldBinding.h"
#include "ui/Fields.h"
#include "ui/PasswordField.h"
#include "ui/RecordEditor.h"
#include "ui/RecordNavigator.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace tavrin {

namespace {
// Paired by index with kRightNames and rights_, so a change of order here must be made in the
// names too. confirm() adds the values of the ticked boxes into one number, which showRights()
// takes apart with HasRight().
constexpr int kBits[7] = {rights::products,  rights::movement, rights::stockReports, rights::stockCard,
                          rights::registers, rights::kits,     rights::purchasing};
const char *const kRightNames[7] = {"Acesso Cadastro de Produtos",
                                    "Movimenta Estoque (Entrada/saida)",
                                    "Imprimir Balnço do Estoque",
                                    "Imprimir Ficha do Estoque",
                                    "Cadastro Cli/fornec/Grupos..)",
                                    "Cadastro de Kits",
                                    "Pedido de Compras"};
} // namespace

TFormManSen::TFormManSen(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("TFormManSen"));
    setWindowTitle(QStringLiteral("Manutenção de Senha"));
    setFixedSize(720, 500);

    users_ = new TableDataset(ctx.db, QStringLiteral("BRENVIK"), QStringLiteral("SENHA"), QStringLiteral("ID"), this);
    // SENHA and CODVEND stay out of the grid's columns; the rights are seen only through the check
    // boxes.
    users_->setDisplayColumns({QStringLiteral("NOME"), QStringLiteral("MASTER")});
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grade"));
    grid_->setGeometry(10, 10, 260, 300);
    makeReadOnlyGrid(grid_);
    grid_->setModel(users_);
    buildFields();
    buildRights();
    buildHelp();
    QPushButton *del = nullptr;
    QPushButton *ok = nullptr;
    QPushButton *back = nullptr;
    buildButtons(del, ok, back);
    // The chain needs the three edits to exist, so it comes after buildFields().
    new EnterChain(this, {name_, password_, master_});
    new_->installEventFilter(this);

    // Moving to another row, by mouse or keys, stores the typing of the current one (its
    // rights untouched); the fields and boxes follow the row the grid shows.
    nav_ = new RecordNavigator(ctx_.prompt, *users_, grid_, this);
    // Takes the bound fields and the navigator by reference, so both are made before it.
    editor_ = new RecordEditor(ctx_.prompt, *users_, *fields_, *nav_, this);
    editor_->staging = [this] { stageTyping(); };
    // After a command the row is shown afresh. Any other arrival goes through arrived(), which
    // leaves the fields alone when the row is still the same one.
    editor_->showing = [this](RecordEditor::Via via) {
        if (via != RecordEditor::Via::Command) {
            arrived();
            return;
        }
        showRow();
        showRights();
    };
    editor_->creating = [this] { newUser(); };
    editor_->storing = [this] { confirm(); };
    editor_->removalAgreed = [this] { return removalAgreed(); };
    editor_->removing = [this] { removeUser(); };
    editor_->attach(new_, ok, del);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    // The callbacks are all set by now, so the first row is shown through them. A failed open is
    // caught by guarded() and does not leave the constructor as an exception.
    guarded(ctx_.prompt, [&] { nav_->change([&] { users_->open(); }); });
    editor_->show();
}

void TFormManSen::buildFields()
{
    auto label = [&](const QString &text, int x, int y) {
        auto *l = new QLabel(text, this);
        l->setGeometry(x, y, 200, 20);
    };
    // Name and master flag are bound to the row; the password box never shows what is stored.
    fields_ = new FieldBinding(ctx_.db, QStringLiteral("BRENVIK"), this);
    label(QStringLiteral("Nome"), 285, 10);
    // add() makes the widget and the cast recovers its type. A field kind that gave something
    // other than a QLineEdit would leave a null pointer here, used on the next line.
    name_ = qobject_cast<QLineEdit *>(
        fields_->add({QStringLiteral("Nome"), QStringLiteral("nome"), QStringLiteral("NOME"), FieldKind::Text, 15}));
    name_->setGeometry(285, 30, 160, 24);
    label(QStringLiteral("Senha"), 455, 10);
    // Kept out of FieldBinding on purpose of the row's safety: stage() and show() pass it by, and
    // stageTyping() alone turns its text into a SENHA value.
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("senha"));
    password_->setGeometry(455, 30, 120, 24);
    makePasswordField(password_);
    // Limits the typed text, not the protected form that is stored.
    password_->setMaxLength(10);
    // The login screen's password box is upper-cased as well, so both sides work on the same
    // letters; changing one alone would make passwords with letters fail to match.
    makeUpperCase(password_);
    label(QStringLiteral("Tipo Master"), 585, 10);
    master_ = qobject_cast<QLineEdit *>(fields_->add(
        {QStringLiteral("Tipo Master"), QStringLiteral("master"), QStringLiteral("MASTER"), FieldKind::Text, 1}));
    master_->setGeometry(585, 30, 40, 24);
}

void TFormManSen::buildRights()
{
    for (int i = 0; i < 7; ++i) {
        rights_[size_t(i)] = new QCheckBox(QString::fromUtf8(kRightNames[i]), this);
        rights_[size_t(i)]->setObjectName(QStringLiteral("direito%1").arg(kBits[i]));
        // Rows are 26 pixels apart: the last box, i = 6, starts at 70 + 156 = 226 and ends at 248,
        // just above the note at 255. An eighth right would need the note moved.
        rights_[size_t(i)]->setGeometry(285, 70 + i * 26, 300, 22);
    }
    auto *note = new QLabel(
        QStringLiteral("Para que as alterações sejam reconhecidas pelo sistema. fazer novo Logon ao programa"), this);
    note->setWordWrap(true);
    note->setGeometry(285, 255, 420, 40);
}

void TFormManSen::buildHelp()
{
    auto *help = new QPlainTextEdit(this);
    help->setObjectName(QStringLiteral("ajuda"));
    help->setReadOnly(true);
    help->setGeometry(10, 320, 700, 120);
    help->setPlainText(
        QStringLiteral("É Obrigatório deixar uma senha com o tipo MASTER, pois somente uma senha do \n"
                       "tipo MASTER é que é possivel cadastrar novas senhas e acessar determinadas areas \n"
                       "do sistema\n"
                       "TIPOS DE SENHAS\n"
                       "  S - Master  (Acesso a todo o sistema\n"
                       "  N - Não master acesso ao sistema  com restruição a determidadas areas\n"
                       "AS SENHAS NÃO PODEM SER REPETIDAS"));
}

// Novo stays in a member because eventFilter() compares against it; the other three are only
// needed while the constructor connects them.
void TFormManSen::buildButtons(QPushButton *&del, QPushButton *&ok, QPushButton *&back)
{
    new_ = commandButton(this, QStringLiteral("&Novo"), QStringLiteral("novo"), {}, {.enterPresses = true});
    del = commandButton(this, QStringLiteral("&Excluir"), QStringLiteral("excluir"), {}, {.enterPresses = true});
    ok = commandButton(this, QStringLiteral("&Confirmar"), QStringLiteral("confirmar"), {}, {.enterPresses = true});
    back = commandButton(this, QStringLiteral("&Retornar"), QStringLiteral("retornar"), {}, {.enterPresses = true});
    // Steps of 120 for buttons 110 wide leave a gap of 10: they start at 10, 130, 250 and 370.
    int x = 10;
    for (QPushButton *b : {new_, del, ok, back}) {
        b->setGeometry(x, 455, 110, 32);
        // Push buttons in a QDialog are auto-default, so without this Enter in a field could also
        // click one of them, besides walking the EnterChain.
        b->setAutoDefault(false);
        x += 120;
    }
}

TFormManSen::~TFormManSen()
{
    // Typing not yet stored is discarded.
    users_->close();
}

bool TFormManSen::eventFilter(QObject *watched, QEvent *event)
{
    // With the focus on Novo, a key press other than Tab or Backtab moves the focus to the name.
    // The press is consumed, so its character is not typed into the field.
    if (watched == new_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab) {
            name_->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormManSen::showRow()
{
    fields_->show(*users_);
    // The stored password is never read back into the box.
    password_->clear();
    // Remembered so that arrived() can tell a real move from a second arrival at the same row.
    shownRow_ = users_->current();
}

void TFormManSen::arrived()
{
    // The same row again keeps what was typed (a password typed is not yet stored).
    if (users_->current() != shownRow_)
        showRow();
    // Runs even when the row has not changed, so the boxes go back to the dataset's CODVEND; only
    // the fields and the password box keep their typing.
    showRights();
}

void TFormManSen::showRights()
{
    const int rights = intOr0(users_->value(QStringLiteral("CODVEND")));
    for (int i = 0; i < 7; ++i)
        rights_[size_t(i)]->setChecked(HasRight(rights, kBits[i]) == QLatin1String("S"));
}

// Carries the fields and the password into the current row without posting it. A refusal leaves by
// exception, which skips whatever the caller would have done next.
void TFormManSen::stageTyping()
{
    if (users_->current() < 0)
        return;
    // Comes before the state is read below: a row still in Browse after staging has no changed
    // field, and then only a typed password is left to look for.
    fields_->stage(*users_);
    const QString typed = password_->text();
    const bool isNew = users_->state() == TableDataset::State::Insert;
    if (users_->state() == TableDataset::State::Browse && typed.isEmpty())
        return; // nothing typed: nothing to check or store
    // All three must be blank. A new row with just a password, for example, goes on to the refusal
    // check.
    if (isNew && typed.isEmpty() && users_->value(QStringLiteral("NOME")).toString().trimmed().isEmpty() &&
        users_->value(QStringLiteral("MASTER")).toString().trimmed().isEmpty())
        return; // a new row nobody typed into is dropped, not stored
    // Refused before anything is stored: a new user with no password, or the last master
    // made an ordinary user.
    const QString refusal = userStoreRefusal(ctx_.db, users_->value(QStringLiteral("ID")), isNew, typed,
                                             users_->value(QStringLiteral("MASTER")));
    if (!refusal.isEmpty())
        throw Error(refusal);
    // An empty box means the password is unchanged, so SENHA is left as it is. The typed text
    // itself never goes into the row, only what protectPassword() makes of it.
    if (!typed.isEmpty())
        users_->setValue(QStringLiteral("SENHA"), protectPassword(typed));
}

void TFormManSen::newUser()
{
    guarded(ctx_.prompt, [&] {
        // The row being left is checked first; if it is refused, the exception skips the insert.
        stageTyping();
        nav_->change([&] { users_->insert(); });
    });
    showRow();
    name_->setFocus();
    showRights();
}

bool TFormManSen::removalAgreed()
{
    // A user who may not be deleted is refused with the reason, and nothing is asked.
    const QString refusal = userDeleteRefusal(ctx_.db, users_->value(QStringLiteral("ID")));
    if (refusal.isEmpty() && ctx_.prompt.question(QStringLiteral("Excluir Usuario?"), QStringLiteral("Confirma")))
        return true;
    if (!refusal.isEmpty())
        ctx_.prompt.message(refusal);
    // Reached after a refusal and after a No alike: the current row is shown again and nothing is
    // removed.
    editor_->show();
    return false;
}

void TFormManSen::removeUser()
{
    guarded(ctx_.prompt, [&] { nav_->change([&] { users_->remove(); }); });
    editor_->show();
}

void TFormManSen::confirm()
{
    // The boxes are read first, because the reload further down sets them to another row's rights.
    // With only the first and third ticked, sum is rights::products + rights::stockReports.
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        if (rights_[size_t(i)]->isChecked())
            sum += kBits[i];
    // A store the database refuses is shown and the typing kept, rather than reloaded away.
    const bool stored = guarded(ctx_.prompt, [&] {
        // Leaves only the lambda. No error was raised, so stored is true and the list is still
        // reloaded.
        if (users_->current() < 0)
            return;
        stageTyping();
        // The only place that writes CODVEND, after stageTyping() has had its chance to refuse and
        // before post() stores name, password and rights together.
        users_->setValue(QStringLiteral("CODVEND"), sum);
        users_->post();
    });
    if (!stored)
        return;
    // Closing and opening reads the table again, so the grid shows what was really stored.
    guarded(ctx_.prompt, [&] {
        nav_->change([&] {
            users_->close();
            users_->open();
        });
    });
    showRow();
    // The boxes follow the first row, now current, so a second confirmation cannot hand the
    // edited user's rights to it.
    showRights();
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormManSen)
