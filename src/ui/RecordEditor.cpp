#include "ui/RecordEditor.h"

#include "data/TableDataset.h"
#include "ui/ErrorHandler.h"
#include "ui/FieldBinding.h"
#include "ui/RecordNavigator.h"
#include "ui/UserPrompt.h"

namespace tavrin {

RecordEditor::RecordEditor(UserPrompt &prompt, TableDataset &ds, FieldBinding &fields, RecordNavigator &nav,
                           QObject *parent)
    : QObject(parent), prompt_(prompt), ds_(ds), fields_(fields), nav_(nav)
{
    nav_.leaving = [this] { fields_.stage(ds_); };
    nav_.arrived = [this](RecordNavigator::Via) { show(); };
}

void RecordEditor::show()
{
    fields_.show(ds_);
    if (shown)
        shown();
}

bool RecordEditor::insert()
{
    return guarded(prompt_, [this] {
        fields_.stage(ds_);
        nav_.change([this] { ds_.insert(); });
        show();
    });
}

bool RecordEditor::confirm()
{
    return guarded(prompt_, [this] {
        // The typing is read whole first; if the store fails it is still on screen.
        const QVariantMap typed = fields_.changes();
        if (ds_.current() < 0)
            return;
        // A refused store leaves the row pending with the typing, to be corrected and
        // confirmed again (moving away tries the store again too).
        for (auto it = typed.begin(); it != typed.end(); ++it)
            ds_.setValue(it.key(), it.value());
        ds_.post();
        fields_.markShown();
        nav_.sync();
        if (shown)
            shown();
    });
}

bool RecordEditor::remove()
{
    if (ds_.current() < 0 || !confirmDelete(prompt_))
        return false;
    return guarded(prompt_, [this] {
        nav_.change([this] { ds_.remove(); });
        show();
    });
}

} // namespace tavrin
