#pragma once
// Record editor: the commands of a master screen (new, confirm, delete) over a dataset, its
// field binding and its record navigator, wired the one way every master screen works:
// moving stages the typing, arriving shows the row, confirm stores, a refusal keeps the typing,
// delete asks first. Each command runs under the general error handler, so its buttons are
// connected straight to it.
//
//     ds_ = new TableDataset(ctx.db, "FORNECEDOR", "Fornecedor", "CODIGO", this);
//     binding_ = new FieldBinding(ctx.db, "FORNECEDOR", this);
//     binding_->layOut(grid, kSupplierFields);
//     nav_ = new RecordNavigator(ctx.prompt, *ds_, list, this);
//     editor_ = new RecordEditor(ctx.prompt, *ds_, *binding_, *nav_, this);
//     editor_->shown = [this] { refreshTotals(); };          // optional: the screen's own labels
//     editor_->attach(novo, confirme, excluir);
//     editor_->open();
//
// A screen whose commands do more than store its fields replaces the step it does its own
// way (`staging`, `showing`, `creating`, `storing`, `removalAgreed`, `removing`); the
// others keep the editor's. The editor takes over the navigator's `leaving` and `arrived`.
#include "ui/RecordNavigator.h"

#include <QObject>
#include <QVariant>

#include <functional>

class QAbstractButton;

namespace tavrin {

class FieldBinding;
class TableDataset;
class UserPrompt;

class RecordEditor : public QObject {
    Q_OBJECT
public:
    // How a row came to be shown: the navigator's buttons or list, or a command or reload
    // of the screen itself.
    enum class Via { Button, List, Command };

    RecordEditor(UserPrompt &prompt, TableDataset &ds, FieldBinding &fields, RecordNavigator &nav,
                 QObject *parent = nullptr);

    // The steps. Each is set to the editor's own in the constructor; a screen assigns its own
    // (or null, where nothing is to be done).

    // Before the navigator moves off a row and before a new one: the typing into the current
    // row (FieldBinding::stage). Throwing refuses the move, with the message shown.
    std::function<void()> staging;
    // Shows the current row (FieldBinding::show).
    std::function<void(Via)> showing;
    // "Novo": stages the typing, appends a new row (its ID drawn) and shows it empty.
    std::function<void()> creating;
    // "Confirme": stores the typing into the current row. A value that does not convert, or a
    // store the database refuses, shows its message and keeps the typing.
    std::function<void()> storing;
    // "Excluir", before anything is deleted: true to go on. The editor's: a row is current and
    // "Deseja Excluir Este Registro ?" was answered Yes.
    std::function<bool()> removalAgreed;
    // "Excluir" agreed: deletes the current row and shows the one now current.
    std::function<void()> removing;

    // Called after every row shown, for what the screen shows beside the fields.
    std::function<void()> shown;

    // Connects the command buttons (any may be null) to insert, confirm and remove.
    void attach(QAbstractButton *novo, QAbstractButton *confirme, QAbstractButton *excluir);

    // Reads the rows, stands on the first and shows it; false (with the message shown) when
    // the rows cannot be read.
    bool open();
    // Shows the current row in the fields (`showing`, then `shown`).
    void show(Via via = Via::Command);
    // The commands: each runs its step under the general error handler; false when it failed.
    bool insert();
    bool confirm();
    // False also when the deletion was not agreed.
    bool remove();

    // The screen's own rereading of the rows, with the list kept quiet and put on the row
    // stood on afterwards; neither shows the row. The row at `row` (the last one when fewer
    // are left), or the row whose `column` holds `value` (the first when none does).
    void reopenAt(int row);
    void reopenOn(const QString &column, const QVariant &value);

    // The editor's own steps, for a screen's step that adds to them.
    void stageFields();
    void showFields();

private:
    void createRow();
    void storeRow();
    bool agreedByDefault();
    void removeRow();

    UserPrompt &prompt_;
    TableDataset &ds_;
    FieldBinding &fields_;
    RecordNavigator &nav_;
};

} // namespace tavrin
