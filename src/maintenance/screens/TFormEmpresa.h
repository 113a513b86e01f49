#pragma once
#include <QDialog>

namespace tavrin {

struct AppContext;
class FieldBinding;

// "Cadastro da Empresa": the company row that heads the reports and labels.
class TFormEmpresa : public QDialog {
    Q_OBJECT
public:
    explicit TFormEmpresa(AppContext &ctx, QWidget *parent = nullptr);

    // "Retornar": stores the row, copies it into the session and closes. A row the database
    // refuses is not taken: its message is shown and the typing stays on the screen.
    void goBack();

private:
    AppContext &ctx_;
    FieldBinding *binding_;
};

} // namespace tavrin
