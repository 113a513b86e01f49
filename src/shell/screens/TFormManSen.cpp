#include "shell/screens/TFormManSen.h"

#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/Passwords.h"
#include "data/TableDataset.h"
#include "shell/OperatorSession.h"
#include "shell/Users.h"
#include "ui/AppContext.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/PasswordField.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace tavrin {

namespace {
constexpr int kBits[7] = {1, 2, 4, 8, 16, 32, 64};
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
    users_->setDisplayColumns({QStringLiteral("NOME"), QStringLiteral("MASTER")});

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grade"));
    grid_->setGeometry(10, 10, 260, 300);
    makeReadOnlyGrid(grid_);
    grid_->setModel(users_);

    auto label = [&](const QString &text, int x, int y) {
        auto *l = new QLabel(text, this);
        l->setGeometry(x, y, 200, 20);
    };
    label(QStringLiteral("Nome"), 285, 10);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("nome"));
    name_->setGeometry(285, 30, 160, 24);
    name_->setMaxLength(15);
    makeUpperCase(name_);
    label(QStringLiteral("Senha"), 455, 10);
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("senha"));
    password_->setGeometry(455, 30, 120, 24);
    makePasswordField(password_);
    password_->setMaxLength(10);
    makeUpperCase(password_);
    label(QStringLiteral("Tipo Master"), 585, 10);
    master_ = new QLineEdit(this);
    master_->setObjectName(QStringLiteral("master"));
    master_->setGeometry(585, 30, 40, 24);
    master_->setMaxLength(1);
    makeUpperCase(master_);

    for (int i = 0; i < 7; ++i) {
        rights_[size_t(i)] = new QCheckBox(QString::fromUtf8(kRightNames[i]), this);
        rights_[size_t(i)]->setObjectName(QStringLiteral("direito%1").arg(kBits[i]));
        rights_[size_t(i)]->setGeometry(285, 70 + i * 26, 300, 22);
    }
    auto *note = new QLabel(
        QStringLiteral("Para que as alterações sejam reconhecidas pelo sistema. fazer novo Logon ao programa"), this);
    note->setWordWrap(true);
    note->setGeometry(285, 255, 420, 40);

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

    new_ = new QPushButton(QStringLiteral("&Novo"), this);
    new_->setObjectName(QStringLiteral("novo"));
    auto *del = new QPushButton(QStringLiteral("&Excluir"), this);
    del->setObjectName(QStringLiteral("excluir"));
    auto *ok = new QPushButton(QStringLiteral("&Confirmar"), this);
    ok->setObjectName(QStringLiteral("confirmar"));
    auto *back = new QPushButton(QStringLiteral("&Retornar"), this);
    back->setObjectName(QStringLiteral("retornar"));
    int x = 10;
    for (QPushButton *b : {new_, del, ok, back}) {
        b->setGeometry(x, 455, 110, 32);
        b->setAutoDefault(false);
        x += 120;
    }

    new EnterChain(this, {name_, password_, master_});
    new_->installEventFilter(this);

    // The fields edit the current row, as the system's bound fields did.
    // The box's text, not the signal's: the upper-case filter has already rewritten it.
    connect(name_, &QLineEdit::textEdited, this, [this] {
        if (!filling_)
            guarded(ctx_.prompt, [&] { users_->setValue(QStringLiteral("NOME"), name_->text()); });
    });
    connect(master_, &QLineEdit::textEdited, this, [this] {
        if (!filling_)
            guarded(ctx_.prompt, [&] { users_->setValue(QStringLiteral("MASTER"), master_->text()); });
    });
    connect(users_, &TableDataset::currentChanged, this, [this] { showRow(); });
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex &i) { rowClicked(i.row()); });
    // The arrow keys move the grid's row too: the fields and boxes must follow it, or the
    // next confirmation would store them on a row other than the one highlighted.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) { rowClicked(i.row()); });
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex &i) { rowClicked(i.row()); });
    connect(new_, &QPushButton::clicked, this, &TFormManSen::newUser);
    connect(del, &QPushButton::clicked, this, &TFormManSen::removeUser);
    connect(ok, &QPushButton::clicked, this, &TFormManSen::confirm);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);

    const Busy busy(busy_);
    guarded(ctx_.prompt, [&] { users_->open(); });
    showRow();
    showRights();
}

TFormManSen::~TFormManSen()
{
    // Typing not yet stored is discarded.
    users_->close();
}

bool TFormManSen::eventFilter(QObject *watched, QEvent *event)
{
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
    filling_ = true;
    name_->setText(users_->value(QStringLiteral("NOME")).toString());
    master_->setText(users_->value(QStringLiteral("MASTER")).toString());
    // The stored password is never read back into the box.
    password_->clear();
    if (users_->current() >= 0)
        grid_->selectRow(users_->current());
    filling_ = false;
}

void TFormManSen::showRights()
{
    const int rights = intOr0(users_->value(QStringLiteral("CODVEND")));
    for (int i = 0; i < 7; ++i)
        rights_[size_t(i)]->setChecked(HasRight(rights, kBits[i]) == QLatin1String("S"));
}

void TFormManSen::stagePassword()
{
    if (users_->current() < 0)
        return;
    const QString typed = password_->text();
    const bool isNew = users_->state() == TableDataset::State::Insert;
    if (users_->state() == TableDataset::State::Browse && typed.isEmpty())
        return; // nothing typed: nothing to check or store
    if (isNew && typed.isEmpty() && name_->text().trimmed().isEmpty() && master_->text().trimmed().isEmpty())
        return; // a new row nobody typed into is dropped, not stored
    // Refused before anything is stored: a new user with no password, or the last master
    // made an ordinary user.
    const QString refusal = userStoreRefusal(ctx_.db, users_->value(QStringLiteral("ID")), isNew, typed,
                                             users_->value(QStringLiteral("MASTER")));
    if (!refusal.isEmpty())
        throw Error(refusal);
    if (!typed.isEmpty())
        users_->setValue(QStringLiteral("SENHA"), protectPassword(typed));
}

void TFormManSen::rowClicked(int row)
{
    // Only the operator's own moves: the grid also moves while rows are inserted, deleted
    // or reloaded, and the dataset must not change rows under those operations.
    if (row < 0 || filling_ || busy_)
        return;
    if (row != users_->current()) {
        // Moving to another row stores the typing of the current one, its rights untouched.
        const bool moved = guarded(ctx_.prompt, [&] {
            stagePassword();
            users_->setCurrent(row);
        });
        showRow(); // back on the current row when the store was refused
        if (!moved)
            return;
    }
    // The same row again keeps what was typed (a password typed is not yet stored).
    showRights();
}

void TFormManSen::newUser()
{
    const Busy busy(busy_);
    guarded(ctx_.prompt, [&] {
        stagePassword();
        users_->insert();
    });
    showRow();
    name_->setFocus();
    showRights();
}

void TFormManSen::removeUser()
{
    const Busy busy(busy_);
    QString refusal;
    if (!guarded(ctx_.prompt, [&] { refusal = userDeleteRefusal(ctx_.db, users_->value(QStringLiteral("ID"))); }))
        return;
    if (!refusal.isEmpty())
        ctx_.prompt.message(refusal);
    else if (ctx_.prompt.question(QStringLiteral("Excluir Usuario?"), QStringLiteral("Confirma")))
        guarded(ctx_.prompt, [&] { users_->remove(); });
    showRow();
    showRights();
}

void TFormManSen::confirm()
{
    int sum = 0;
    for (int i = 0; i < 7; ++i)
        if (rights_[size_t(i)]->isChecked())
            sum += kBits[i];
    const Busy busy(busy_);
    // A store the database refuses is shown and the typing kept, rather than reloaded away.
    const bool stored = guarded(ctx_.prompt, [&] {
        if (users_->current() < 0)
            return;
        stagePassword();
        users_->setValue(QStringLiteral("CODVEND"), sum);
        users_->post();
    });
    if (!stored)
        return;
    guarded(ctx_.prompt, [&] {
        users_->close();
        users_->open();
    });
    showRow();
    // The boxes follow the first row, now current, so a second confirmation cannot hand the
    // edited user's rights to it.
    showRights();
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormManSen)
