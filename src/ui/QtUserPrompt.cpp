#include "ui/QtUserPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace tavrin {

namespace {
QWidget *parentOr(QWidget *p) { return p ? p : QApplication::activeWindow(); }
} // namespace

void QtUserPrompt::message(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? QApplication::applicationDisplayName() : title, text,
                    QMessageBox::Ok, parentOr(parent_));
    box.setObjectName(QStringLiteral("mensagem"));
    box.exec();
}

bool QtUserPrompt::question(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parentOr(parent_));
    box.setObjectName(QStringLiteral("pergunta"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

bool QtUserPrompt::input(const QString &title, const QString &label, QString &value)
{
    bool ok = false;
    const QString v = QInputDialog::getText(parentOr(parent_), title, label, QLineEdit::Normal, value, &ok);
    if (ok)
        value = v;
    return ok;
}

QString QtUserPrompt::openFile(const QString &title, const QString &filter)
{
    return QFileDialog::getOpenFileName(parentOr(parent_), title, QString(), filter);
}

QString QtUserPrompt::saveFile(const QString &title, const QString &filter, const QString &suggestedName)
{
    return QFileDialog::getSaveFileName(parentOr(parent_), title, suggestedName, filter);
}

} // namespace tavrin
