/*
 * Runs the new, confirm and delete commands of a master screen as replaceable steps, each under
 * the guarded error handler. The constructor fills in the default steps and takes over the
 * navigator's callbacks, so moving stages the typing before the row changes and shows the new row
 * afterwards. Row changes started here go through the navigator's change(), which runs neither
 * callback, so the steps stage and show for themselves.
 */
#include "ui/RecordEditor.h"

#include "data/TableDataset.h"
#include "ui/ErrorHandler.h"
#include "ui/FieldBinding.h"
#include "ui/UserPrompt.h"

#include <QAbstractButton>

namespace tavrin {

RecordEditor::RecordEditor(UserPrompt &prompt, TableDataset &ds, FieldBinding &fields, RecordNavigator &nav,
                           QObject *parent)
    : QObject(parent), prompt_(prompt), ds_(ds), fields_(fields), nav_(nav)
{
    staging = [this] { stageFields(); };
    showing = [this](Via) { showFields(); };
    creating = [this] { createRow(); };
    storing = [this] { storeRow(); };
    removalAgreed = [this] { return agreedByDefault(); };
    removing = [this] { removeRow(); };

    // The step is looked up at each move, so a screen can replace or clear it after construction.
    nav_.leaving = [this] {
        if (staging)
            staging();
    };
    nav_.arrived = [this](RecordNavigator::Via via) {
        show(via == RecordNavigator::Via::Button ? Via::Button : Via::List);
    };
}

void RecordEditor::attach(QAbstractButton *novo, QAbstractButton *confirme, QAbstractButton *excluir)
{
    if (novo)
        connect(novo, &QAbstractButton::clicked, this, [this] { insert(); });
    if (confirme)
        connect(confirme, &QAbstractButton::clicked, this, [this] { confirm(); });
    if (excluir)
        connect(excluir, &QAbstractButton::clicked, this, [this] { remove(); });
}

bool RecordEditor::open()
{
    return guarded(prompt_, [this] {
        nav_.change([this] { ds_.open(); });
        show();
    });
}

void RecordEditor::show(Via via)
{
    if (showing)
        showing(via);
    if (shown)
        shown();
}

bool RecordEditor::insert()
{
    return guarded(prompt_, [this] {
        if (creating)
            creating();
    });
}

bool RecordEditor::confirm()
{
    return guarded(prompt_, [this] {
        if (storing)
            storing();
    });
}

bool RecordEditor::remove()
{
    // A declined deletion throws nothing, so the answer is kept apart from guarded's result and
    // both must be true.
    bool agreed = false;
    const bool ok = guarded(prompt_, [&] {
        // An empty removalAgreed counts as a yes: the row is deleted without asking.
        agreed = !removalAgreed || removalAgreed();
        if (agreed && removing)
            removing();
    });
    return ok && agreed;
}

void RecordEditor::reopenAt(int row)
{
    nav_.change([&] {
        ds_.open();
        ds_.setCurrent(row);
    });
}

void RecordEditor::reopenOn(const QString &column, const QVariant &value)
{
    nav_.change([&] {
        ds_.open();
        ds_.locate(column, value);
    });
}

void RecordEditor::stageFields()
{
    fields_.stage(ds_);
}

void RecordEditor::showFields()
{
    fields_.show(ds_);
}

void RecordEditor::createRow()
{
    // Staging comes first, so that typing it refuses by throwing stops the command before a row is
    // inserted.
    if (staging)
        staging();
    nav_.change([this] { ds_.insert(); });
    show();
}

void RecordEditor::storeRow()
{
    // The typing is read whole first; if the store fails it is still on screen.
    const QVariantMap typed = fields_.changes();
    if (ds_.current() < 0)
        return;
    // A refused store leaves the row pending with the typing, to be corrected and confirmed
    // again (moving away tries the store again too).
    for (auto it = typed.begin(); it != typed.end(); ++it)
        ds_.setValue(it.key(), it.value());
    ds_.post();
    // Reached only when post() did not throw, so a refused store never marks the typing as shown.
    fields_.markShown();
    nav_.sync();
    // Only `shown` runs here, not `showing`: the fields already hold what was just stored.
    if (shown)
        shown();
}

bool RecordEditor::agreedByDefault()
{
    // Without a current row the test ends here, and the operator is not asked.
    return ds_.current() >= 0 && confirmDelete(prompt_);
}

void RecordEditor::removeRow()
{
    nav_.change([this] { ds_.remove(); });
    show();
}

} // namespace tavrin
