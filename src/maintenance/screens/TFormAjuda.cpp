/*
 * Shows the help topics as a list of titles with the chosen text beside it. The topics are read
 * once, when the dialog is built, and kept in topics_; no later step goes back to the database. A
 * row number in the list is also the index into topics_, so the list must not be sorted or
 * filtered on its own. A change of the current cell leads to showTopic, which fills the text box.
 */
#include "maintenance/screens/TFormAjuda.h"

#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/ScreenRegistry.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

namespace tavrin {

namespace {
// The white heading band, the picture at its right.
QWidget *headingBand(QWidget *parent)
{
    auto *band = new QWidget(parent);
    band->setObjectName(QStringLiteral("PanelTitulo"));
    // A plain child widget does not paint its own background by default; without this the white
    // set below would not show.
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    auto *maker = new QLabel(QStringLiteral("Brenvik Informática"), band);
    QFont bold = maker->font();
    bold.setBold(true);
    // Relative to the font in use: 10 points become 14.
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    maker->setFont(bold);
    auto *system = new QLabel(QStringLiteral("Sistema Brenvik"), band);
    auto *picture = new QLabel(band);
    picture->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(48, 48));
    layout::row(band, {layout::column({maker, system}), layout::stretch(), picture});
    return band;
}
} // namespace

// topics_ is filled before the body runs, because the number of rows in the table is taken from
// it.
TFormAjuda::TFormAjuda(AppContext &ctx, QWidget *parent) : QDialog(parent), topics_(helpTopics(ctx.db))
{
    setObjectName(QStringLiteral("FormAjuda"));
    setWindowTitle(QStringLiteral("Ajuda do Sistema"));

    QWidget *band = headingBand(this);

    list_ = new QTableWidget(int(topics_.size()), 1, this);
    list_->setObjectName(QStringLiteral("GridTopicos"));
    list_->setHorizontalHeaderLabels({QStringLiteral("Topico")});
    list_->horizontalHeader()->setStretchLastSection(true);
    makeReadOnlyGrid(list_);
    // The table takes ownership of each item, so nothing here deletes them.
    for (int i = 0; i < int(topics_.size()); ++i)
        list_->setItem(i, 0, new QTableWidgetItem(topics_[size_t(i)].topico));
    list_->setMaximumWidth(240);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("MemoTexto"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // With the bar always present, the width for wrapping is the same for short and long topics.
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto *close =
        commandButton(this, QStringLiteral("Fechar"), QStringLiteral("BtnFechar"), {}, {.enterPresses = true});
    using namespace layout;
    column(this, {band, {row({list_, {text_, 1}}), 1}, row({stretch(), close})});

    connect(list_, &QTableWidget::currentCellChanged, this, [this](int row) { showTopic(row); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Must come after the connection above: the move from no current cell to row 0 sends the
    // signal that fills the text box. With no topics the box stays empty.
    if (!topics_.empty())
        list_->setCurrentCell(0, 0);
    resize(760, 480);
}

void TFormAjuda::showTopic(int row)
{
    // The signal gives row -1 when no cell is current. The test comes before the cast to size_t,
    // which would turn -1 into a huge index; such a row clears the text.
    text_->setPlainText(row >= 0 && row < int(topics_.size()) ? topics_[size_t(row)].historico : QString());
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormAjuda)
