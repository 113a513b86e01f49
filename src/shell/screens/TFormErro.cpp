/*
 * Shows a failed server connection and records in choice_ whether the user wants to connect again
 * or abort. The owner fills it through setServerAddress and setCause. One special address swaps
 * the ordinary advice for a panel on setting up the network, which leaves "Conectar" as the only
 * button in view.
 */
#include "shell/screens/TFormErro.h"

#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ScreenRegistry.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin {

TFormErro::TFormErro(AppContext &, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormErro"));
    setWindowTitle(QStringLiteral(".: Problema da Conexão :."));
    setFixedSize(520, 290); // room for the cause under the address

    auto *texts = new QWidget(this);
    texts->setGeometry(10, 5, 380, 235);
    auto *v = new QVBoxLayout(texts);
    auto *title = new QLabel(QStringLiteral("Erro ao Conectar com o servidor"), texts);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    title->setFont(f);
    v->addWidget(title);
    address_ = new QLabel(QStringLiteral("IP do servidor : "), texts);
    address_->setObjectName(QStringLiteral("enderecoServidor"));
    v->addWidget(address_);
    cause_ = new QLabel(texts);
    cause_->setObjectName(QStringLiteral("causa"));
    cause_->setWordWrap(true);
    // Hidden until setCause brings a text; a hidden label takes no room in the layout.
    cause_->hide();
    v->addWidget(cause_);
    for (const char *line : {"Verificar se o computador esta conectado a rede local ",
                             "Se esse computador for o servidor click em Conectar",
                             "Se for um terminal aborte e verifique as conexão /hub e tente novamente"}) {
        auto *l = new QLabel(QString::fromUtf8(line), texts);
        l->setWordWrap(true);
        v->addWidget(l);
    }

    // The local names abort and connect hide the functions of those names, which is why the
    // connections below are written as QObject::connect.
    auto *abort = commandButton(this, QStringLiteral("Abortar"), QStringLiteral("abortar"), {}, {.enterPresses = true});
    abort->setGeometry(10, 245, 120, 32);
    auto *connect =
        commandButton(this, QStringLiteral("Conectar"), QStringLiteral("conectar"), {}, {.enterPresses = true});
    connect->setGeometry(400, 245, 110, 32);

    // Covers the texts and "Abortar", leaving "Conectar" in view.
    networkPanel_ = new QFrame(this);
    networkPanel_->setObjectName(QStringLiteral("painelRede"));
    networkPanel_->setFrameShape(QFrame::Box);
    networkPanel_->setAutoFillBackground(true);
    // Spans x 5 to 392 and y 5 to 284. That covers the texts and "Abortar", which ends at y 276,
    // while "Conectar" starts at x 400 and stays free.
    networkPanel_->setGeometry(5, 5, 388, 280);
    auto *pv = new QVBoxLayout(networkPanel_);
    for (const char *line : {"Para configurar a sua Rede", "No menu superior, na tela principal do programa,  ",
                             "Acesse o menu Setup", "Acesso IP do Servidor", "e digite o IP fixo do Servidor",
                             "faça isso em todos os computadores da rede,", "para colocar o sistema em rede"})
        pv->addWidget(new QLabel(QString::fromUtf8(line), networkPanel_));
    networkPanel_->hide();

    // choice_ is set before reject() or accept(), so it is ready when the dialog ends. Closing the
    // box by other means, such as Esc, leaves choice_ untouched.
    QObject::connect(abort, &QPushButton::clicked, this, [this] {
        choice_ = Session::FailureChoice::Abort;
        reject();
    });
    QObject::connect(connect, &QPushButton::clicked, this, [this] {
        choice_ = Session::FailureChoice::Connect;
        accept();
    });
}

// Spaces around the address are ignored for the comparison but kept in the label. The match is
// case-sensitive: " REDE " shows the panel, "rede" does not.
void TFormErro::setServerAddress(const QString &address)
{
    address_->setText(QStringLiteral("IP do servidor : ") + address);
    networkPanel_->setVisible(address.trimmed() == QLatin1String("REDE"));
    // isVisibleTo asks whether the panel would show along with the dialog; isVisible would still
    // say no if the address is set before the dialog is shown.
    if (networkPanel_->isVisibleTo(this))
        networkPanel_->raise();
}

// An empty cause hides the label again, so an earlier text does not linger when the box is used
// once more.
void TFormErro::setCause(const QString &cause)
{
    cause_->setText(cause);
    cause_->setVisible(!cause.isEmpty());
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormErro)
