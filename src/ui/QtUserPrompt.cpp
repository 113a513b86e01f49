/*
 * Answers the program's prompts with modal Qt dialogs, parented to the configured widget or,
 * without one, to the active window. Messages, questions and text input hold a ReturnFocus while
 * they run, which activates the earlier window again afterwards; the file dialogs do not.
 */
#include "ui/QtUserPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace tavrin {

namespace {
QWidget *parentOr(QWidget *p)
{
    return p ? p : QApplication::activeWindow();
}
} // namespace

// The window is held by a QPointer, so one deleted while the dialog was open reads as null and is
// skipped by the destructor.
ReturnFocus::ReturnFocus() : window_(QApplication::activeWindow()) {}

ReturnFocus::~ReturnFocus()
{
    // Without a window manager nobody gives the keyboard back to the window underneath.
    if (window_ && window_->isVisible())
        window_->activateWindow();
}

void QtUserPrompt::message(const QString &text, const QString &title)
{
    // Declared before the box, so it is destroyed after it and the keyboard returns once the box
    // is gone.
    ReturnFocus focus;
    QMessageBox box(QMessageBox::NoIcon, title.isEmpty() ? defaultTitle_ : title, text, QMessageBox::Ok,
                    parentOr(parent_));
    box.setObjectName(QStringLiteral("mensagem"));
    box.exec();
}

namespace {
bool ask(QWidget *parent, const QString &text, const QString &title, QMessageBox::StandardButton preselected)
{
    ReturnFocus focus;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("pergunta"));
    box.setDefaultButton(preselected);
    // Whatever is not Yes, closing the box included, counts as No.
    return box.exec() == QMessageBox::Yes;
}
} // namespace

bool QtUserPrompt::question(const QString &text, const QString &title)
{
    return ask(parentOr(parent_), text, title, QMessageBox::No);
}

bool QtUserPrompt::questionYesPreselected(const QString &text, const QString &title)
{
    return ask(parentOr(parent_), text, title, QMessageBox::Yes);
}

bool QtUserPrompt::input(const QString &title, const QString &label, QString &value)
{
    ReturnFocus focus;
    bool ok = false;
    const QString v = QInputDialog::getText(parentOr(parent_), title, label, QLineEdit::Normal, value, &ok);
    // A cancelled input leaves the caller's value untouched, while an accepted empty text replaces
    // it.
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
    QString chosenFilter;
    QString name = QFileDialog::getSaveFileName(parentOr(parent_), title, suggestedName, filter, &chosenFilter);
    // A name typed without an extension takes the one of the chosen file type, so that the
    // caller writes the format the operator picked.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty()) {
        // The first pattern of the filter decides: with "Text (*.txt *.csv)" the name "report"
        // becomes "report.txt". "*.*" does not match, and the name stays as typed.
        static const QRegularExpression ext(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
        const QRegularExpressionMatch m = ext.match(chosenFilter);
        if (m.hasMatch())
            name += u'.' + m.captured(1);
    }
    return name;
}

} // namespace tavrin
