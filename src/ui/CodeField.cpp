/*
 * Turns Enter, a real focus-out or a code chosen in the search screen into one `left` signal. All
 * three go through fire(), which writes the normalised code back before emitting, so the handler
 * reads the final text. `typed_` follows the operator's edits between firings.
 */
#include "ui/CodeField.h"

#include "data/Helpers.h"

#include "shell/OperatorSession.h"
#include "ui/ScreenRegistry.h"
#include "ui/TextFilter.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScopedValueRollback>

namespace tavrin {

bool isRealFocusOut(const QFocusEvent *event)
{
    const Qt::FocusReason r = event->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && r != Qt::MenuBarFocusReason;
}

CodeField::CodeField(QWidget *parent, const QString &objectName, Form form, bool upperCase)
    : QLineEdit(parent), form_(form)
{
    setObjectName(objectName);
    makeTextField(this, upperCase);
    connect(this, &QLineEdit::textEdited, this, [this] { typed_ = true; });
}

QString CodeField::normalise(const QString &typed, Form form)
{
    if (form == Trimmed)
        return typed.trimmed();
    const QString code = normaliseProductCode(typed);
    bool whole = false;
    const qlonglong n = code.toLongLong(&whole);
    // "000045" becomes "45" here; text that is not a whole number falls through as
    // normaliseProductCode() left it.
    if (form == Plain && whole) // a whole number without its leading zeros
        return QString::number(n);
    return code;
}

void CodeField::setCode(const QString &code, bool asTyped)
{
    setText(code);
    setCursorPosition(0);
    typed_ = asTyped;
}

void CodeField::setSearch(AppContext &ctx, const QString &screenClass)
{
    ctx_ = &ctx;
    searchClass_ = screenClass;
}

bool CodeField::search()
{
    if (!ctx_ || searchClass_.isEmpty())
        return false;
    // The selection is shared between screens: without clearing it, a code left by an earlier
    // search would pass for a choice when this one is cancelled.
    CodigoSelecionado().clear();
    openScreen(*ctx_, searchClass_, this);
    const QString chosen = CodigoSelecionado().trimmed();
    if (chosen.isEmpty())
        return false;
    setText(chosen);
    // setText() does not emit textEdited, so the mark is set by hand.
    typed_ = true;
    fire();
    return true;
}

void CodeField::fire()
{
    // A handler of `left` that moves the focus or opens a window can bring focusOutEvent() back
    // here; the nested call is dropped.
    if (firing_)
        return;
    QScopedValueRollback hold(firing_, true);
    const QString normalised = code();
    if (normalised != text())
        setText(normalised);
    // Reset before the signal, so that a handler calling setCode() with `asTyped` keeps its mark.
    typed_ = false;
    emit left();
}

void CodeField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        fire();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CodeField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (!isRealFocusOut(event) || !window()->isVisible())
        return;
    if (firesOnlyWhenTyped && !typed_)
        return;
    fire();
}

} // namespace tavrin
