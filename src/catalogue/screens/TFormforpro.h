#pragma once
#include <QDialog>

class QTableView;

namespace tavrin {

struct AppContext;
class RowsModel;

// The supplier-product links: lists them all and deletes one at a time.
class TFormforpro : public QDialog {
    Q_OBJECT
public:
    explicit TFormforpro(AppContext &ctx, QWidget *parent = nullptr);

private:
    void reload(int row);
    void remove();

    AppContext &ctx_;
    RowsModel *model_;
    QTableView *grid_;
};

} // namespace tavrin
