#pragma once
// Record editor: the commands of a master screen (new, confirm, delete) over a dataset, its
// field binding and its record navigator, wired the one way every master screen works:
// moving stages the typing, arriving shows the row, confirm stores, a refusal keeps the typing.
//
//     ds_ = new TableDataset(ctx.db, "FORNECEDOR", "Fornecedor", "CODIGO", this);
//     binding_ = new FieldBinding(ctx.db, "FORNECEDOR", this);
//     binding_->layOut(grid, kSupplierFields);
//     nav_ = new RecordNavigator(ctx.prompt, *ds_, list, this);
//     editor_ = new RecordEditor(ctx.prompt, *ds_, *binding_, *nav_, this);
//     editor_->shown = [this] { refreshTotals(); };          // optional: the screen's own labels
//     connect(novo, &QPushButton::clicked, editor_, &RecordEditor::insert);
//     connect(confirme, &QPushButton::clicked, editor_, &RecordEditor::confirm);
//     connect(excluir, &QPushButton::clicked, editor_, &RecordEditor::remove);
//     guarded(ctx.prompt, [&] { nav_->change([&] { ds_->open(); }); editor_->show(); });
//
// Each command runs under the general error handler. It takes over the navigator's
// `leaving` and `arrived`.
#include <QObject>

#include <functional>

namespace tavrin {

class FieldBinding;
class RecordNavigator;
class TableDataset;
class UserPrompt;

class RecordEditor : public QObject {
    Q_OBJECT
public:
    RecordEditor(UserPrompt &prompt, TableDataset &ds, FieldBinding &fields, RecordNavigator &nav,
                 QObject *parent = nullptr);

    // Called after every row shown, for what the screen shows beside the fields.
    std::function<void()> shown;

    // Shows the current row in the fields.
    void show();
    // Stages the typing, appends a new row (its ID drawn) and shows it empty.
    bool insert();
    // Stages and stores the typing. A value that does not convert, or a store the database
    // refuses, shows its message and keeps the typing; nothing is half-stored.
    bool confirm();
    // Asks "Deseja Excluir Este Registro ?"; Yes deletes the row and shows the one now current.
    bool remove();

private:
    UserPrompt &prompt_;
    TableDataset &ds_;
    FieldBinding &fields_;
    RecordNavigator &nav_;
};

} // namespace tavrin
