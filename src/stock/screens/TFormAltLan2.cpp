#include "stock/screens/TFormAltLan2.h"

#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/RowsModel.h"
#include "ui/AppContext.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/ScreenRegistry.h"
#include "ui/TextFilter.h"
#include "ui/UserPrompt.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace tavrin {

namespace {
QString numberShown(const QVariant &v)
{
    return v.isNull() ? QString() : formatGeneral(v.toDouble());
}
} // namespace

TFormAltLan2::TFormAltLan2(AppContext &ctx, QWidget *parent, const QString &codigo)
    : QDialog(parent), ctx_(ctx), codigo_(codigo)
{
    setObjectName(QStringLiteral("FormAltLan2"));
    setWindowTitle(QStringLiteral("Altera Lancamento"));
    model_ = new RowsModel({QStringLiteral("CODIGO"), QStringLiteral("DATA"), QStringLiteral("CCUSTO"),
                            QStringLiteral("HISTORICO"), QStringLiteral("ENTRADA"), QStringLiteral("SAIDA")},
                           this);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("GridLancamentos"));
    grid_->setModel(model_);
    makeReadOnlyGrid(grid_);
    grid_->setMinimumHeight(200);

    auto edit = [this](const char *name, int width) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        makeTextField(e, true);
        e->setMaximumWidth(width);
        return e;
    };
    codigoEdit_ = edit("EditCodigo", 150);
    codigoEdit_->setReadOnly(true);
    codigoEdit_->setEnabled(false);
    data_ = edit("EditData", 90);
    historico_ = edit("EditHistorico", 280);
    historico_->setMaxLength(30);
    entrada_ = edit("EditEntrada", 110);
    saida_ = edit("EditSaida", 110);
    ccusto_ = edit("EditCCusto", 80);

    const char *navNames[] = {"BtnPrimeiro", "BtnAnterior", "BtnProximo", "BtnUltimo"};
    const QString navTexts[] = {QStringLiteral("|<"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(">|")};
    auto *nav = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        auto *b = new QPushButton(navTexts[i], this);
        b->setObjectName(QString::fromLatin1(navNames[i]));
        b->setAutoDefault(false);
        b->setFixedWidth(36);
        b->installEventFilter(this);
        nav->addWidget(b);
        navigation_ << b;
    }
    nav->addStretch();
    connect(navigation_[0], &QPushButton::clicked, this, [this] { moveTo(0); });
    connect(navigation_[1], &QPushButton::clicked, this, [this] { moveTo(current_ - 1); });
    connect(navigation_[2], &QPushButton::clicked, this, [this] { moveTo(current_ + 1); });
    connect(navigation_[3], &QPushButton::clicked, this, [this] { moveTo(rowCount() - 1); });

    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    QPushButton *btnAlterar = button(QStringLiteral("&Alterar Lanc."), "BtnAlterar");
    QPushButton *btnConfirma = button(QStringLiteral("&Confirma"), "BtnConfirma");
    QPushButton *btnExcluir = button(QStringLiteral("&Excluir"), "BtnExcluir");
    QPushButton *btnRetornar = button(QStringLiteral("&Retornar"), "BtnRetornar");

    auto *fields = new QGridLayout;
    const std::pair<QString, QLineEdit *> captions[] = {
        {QStringLiteral("Codigo"), codigoEdit_},   {QStringLiteral("Data"), data_},
        {QStringLiteral("Historico"), historico_}, {QStringLiteral("Entrada"), entrada_},
        {QStringLiteral("Saida"), saida_},         {QStringLiteral("C. Custo"), ccusto_}};
    int column = 0;
    for (const auto &[caption, e] : captions) {
        fields->addWidget(new QLabel(caption, this), 0, column);
        fields->addWidget(e, 1, column++);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btnAlterar, btnConfirma, btnExcluir, btnRetornar})
        buttons->addWidget(b);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(grid_, 1);
    outer->addLayout(nav);
    outer->addLayout(fields);
    outer->addLayout(buttons);

    new EnterChain(this, {data_, historico_, entrada_, saida_, ccusto_, btnConfirma});
    grid_->installEventFilter(this);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.row() != current_)
            moveTo(index.row());
    });
    connect(btnAlterar, &QPushButton::clicked, this, &TFormAltLan2::alterar);
    connect(btnConfirma, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { confirma(); }); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { guarded(ctx_.prompt, [this] { excluir(); }); });
    connect(btnRetornar, &QPushButton::clicked, this, &QDialog::reject);

    guarded(ctx_.prompt, [this] { reload(); });
    moveTo(0);
    setEditing(false);
    resize(720, 460);
}

bool TFormAltLan2::eventFilter(QObject *watched, QEvent *event)
{
    // Entering the list or a navigation button drops the changes not confirmed.
    if (event->type() == QEvent::FocusIn && (watched == grid_ || navigation_.contains(watched))) {
        setEditing(false);
        showCurrent();
    }
    return QDialog::eventFilter(watched, event);
}

void TFormAltLan2::reload()
{
    lines_ = cardLinesOf(ctx_.db, codigo_);
    QVector<QVariantList> rows;
    for (const CardLine &l : lines_)
        rows.push_back({l.codigo, l.data, l.ccusto, l.historico, numberShown(l.entrada), numberShown(l.saida)});
    model_->setRows(rows);
    fitColumnsToText(grid_, 3);
    current_ = std::min(current_, rowCount() - 1);
}

void TFormAltLan2::moveTo(int row)
{
    setEditing(false);
    if (row >= 0 && row < rowCount())
        current_ = row;
    if (current_ >= 0)
        grid_->selectRow(current_);
    showCurrent();
}

void TFormAltLan2::showCurrent()
{
    if (current_ < 0 || current_ >= rowCount()) {
        for (QLineEdit *e : {codigoEdit_, data_, historico_, entrada_, saida_, ccusto_})
            e->clear();
        return;
    }
    const CardLine &l = lines_[current_];
    codigoEdit_->setText(l.codigo);
    data_->setText(formatDate(l.data.toDate()));
    historico_->setText(l.historico);
    entrada_->setText(numberShown(l.entrada));
    saida_->setText(numberShown(l.saida));
    ccusto_->setText(l.ccusto.isNull() ? QString() : l.ccusto.toString());
}

void TFormAltLan2::setEditing(bool on)
{
    for (QLineEdit *e : {data_, historico_, entrada_, saida_, ccusto_})
        e->setEnabled(on);
}

void TFormAltLan2::alterar()
{
    if (current_ < 0)
        return;
    oldEntrada_ = lines_[current_].entrada;
    oldSaida_ = lines_[current_].saida;
    setEditing(true);
    data_->setFocus(Qt::OtherFocusReason);
    data_->selectAll();
}

void TFormAltLan2::confirma()
{
    if (nothingToChange(oldEntrada_, oldSaida_, entrada_->text(), saida_->text())) {
        ctx_.prompt.message(kNothingToChange);
        return;
    }
    if (current_ < 0)
        return;
    updateCardLine(ctx_.db, lines_[current_].id,
                   {data_->text(), historico_->text(), entrada_->text(), saida_->text(), ccusto_->text()});
    setEditing(false);
    oldEntrada_ = 0.0;
    oldSaida_ = 0.0;
    reload();
    moveTo(current_);
}

void TFormAltLan2::excluir()
{
    if (current_ >= 0 && confirmDelete(ctx_.prompt)) {
        deleteCardLine(ctx_.db, lines_[current_].id);
        ctx_.prompt.message(kRowDeleted);
        oldEntrada_ = 0.0;
        oldSaida_ = 0.0;
        reload();
        moveTo(current_ < 0 ? 0 : current_);
    }
    setEditing(false);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormAltLan2)
