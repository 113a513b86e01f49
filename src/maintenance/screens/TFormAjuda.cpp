#include "maintenance/screens/TFormAjuda.h"

#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tavrin {

TFormAjuda::TFormAjuda(AppContext &ctx, QWidget *parent) : QDialog(parent), topics_(helpTopics(ctx.db))
{
    setObjectName(QStringLiteral("FormAjuda"));
    setWindowTitle(QStringLiteral("Ajuda do Sistema"));

    // The white heading band, the picture at its right.
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("PanelTitulo"));
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    auto *bandLayout = new QHBoxLayout(band);
    auto *titles = new QVBoxLayout;
    auto *maker = new QLabel(QStringLiteral("Brenvik Informática"), band);
    QFont bold = maker->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    maker->setFont(bold);
    titles->addWidget(maker);
    titles->addWidget(new QLabel(QStringLiteral("Sistema Brenvik"), band));
    bandLayout->addLayout(titles);
    bandLayout->addStretch();
    auto *picture = new QLabel(band);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    bandLayout->addWidget(picture);

    list_ = new QTableWidget(int(topics_.size()), 1, this);
    list_->setObjectName(QStringLiteral("GridTopicos"));
    list_->setHorizontalHeaderLabels({QStringLiteral("Topico")});
    list_->horizontalHeader()->setStretchLastSection(true);
    makeReadOnlyGrid(list_);
    for (int i = 0; i < int(topics_.size()); ++i)
        list_->setItem(i, 0, new QTableWidgetItem(topics_[size_t(i)].topico));
    list_->setMaximumWidth(240);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("MemoTexto"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *close =
        commandButton(this, QStringLiteral("Fechar"), QStringLiteral("BtnFechar"), {}, {.enterPresses = true});
    auto *v = new QVBoxLayout(this);
    v->addWidget(band);
    auto *body = new QHBoxLayout;
    body->addWidget(list_);
    body->addWidget(text_, 1);
    v->addLayout(body, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    v->addLayout(buttons);

    connect(list_, &QTableWidget::currentCellChanged, this, [this](int row) { showTopic(row); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    if (!topics_.empty())
        list_->setCurrentCell(0, 0);
    resize(760, 480);
}

void TFormAjuda::showTopic(int row)
{
    text_->setPlainText(row >= 0 && row < int(topics_.size()) ? topics_[size_t(row)].historico : QString());
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormAjuda)
