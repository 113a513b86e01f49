/*
 * Builds a small dialog with a title, a subtitle and two buttons, and ties the confirm button to a
 * ReportRunner. There are no filters: a run loads the log from the database and lays it out under
 * the company name held in the session.
 */
#include "reports/screens/TFormLogs.h"

#include "reports/LogReport.h"
#include "shell/OperatorSession.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ScreenRegistry.h"
#include "ui/report/ReportWidgets.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin {

TFormLogs::TFormLogs(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormLogs"));
    setWindowTitle(QStringLiteral(":: Relatorio de Log do Sistema"));

    auto *lay = new QVBoxLayout(this);
    auto *label1 = new QLabel(QStringLiteral("Relatório de controle de acesso"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    // font() gives a reference to the label's own font, so a copy is changed and then set back.
    // The size is relative to the current one: 10 points become 13.
    QFont f = label1->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    label1->setFont(f);
    auto *label2 = new QLabel(QStringLiteral("Cadastro e alteração do sistema"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    lay->addWidget(label1);
    lay->addWidget(label2);
    lay->addSpacing(12);

    auto *buttons = new QHBoxLayout;
    btnConfirmar_ = commandButton(this, QStringLiteral("&Confirmar"), QStringLiteral("BtnConfirmar"));
    auto *btnRetornar = commandButton(this, QStringLiteral("&Retornar"), QStringLiteral("BtnRetornar"));
    buttons->addStretch();
    buttons->addWidget(btnConfirmar_);
    buttons->addWidget(btnRetornar);
    lay->addLayout(buttons);

    runner_ = new ReportRunner(ctx_, this, btnConfirmar_);
    runner_->build = [this](const ReportRunner::Progress &) -> std::optional<report::Document> {
        // The company name comes from the OperatorSession, which loadCompany() fills during the
        // login check, not from a fresh read of the company row as in the product listing.
        LogReport report(OperatorSession::current().companyName);
        report.load(ctx_.db);
        return report.layout();
    };
    // The return button ends the dialog with the rejected result, the same as Esc in a QDialog.
    connect(btnRetornar, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(360);
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormLogs)
