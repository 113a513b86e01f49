#pragma once
#include "engine/Source.h"

#include <QDialog>

namespace tavrin {

struct AppContext;
class ProgressBox;
class ReportRunner;

// "Listagem de Estoque Minimo": the products whose counter is below their minimum; its
// preview saves no PDF; closes after the preview.
class TFormEstMin : public QDialog {
    Q_OBJECT
public:
    explicit TFormEstMin(AppContext &ctx, QWidget *parent = nullptr);

private:
    AppContext &ctx_;
    ProgressBox *progresso_;
    ReportRunner *runner_;
    report::QueryResult rows_;
};

} // namespace tavrin
