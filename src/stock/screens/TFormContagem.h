#pragma once
#include "stock/Counting.h"

#include <QDialog>

#include <map>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tavrin {

struct AppContext;
class FamilyChooser;
class RowsModel;

// "Contagem de Estoque": the reader types a code and Enter for every piece; the list shows
// what was counted beside the card balance at the count's date, and "Ajustar estoque" posts
// the differences.
class TFormContagem : public QDialog {
    Q_OBJECT
public:
    explicit TFormContagem(AppContext &ctx, QWidget *parent = nullptr);

    // The count shown, if any.
    const std::optional<CountHeader> &count() const { return count_; }
    // Opens a stored count (as "Abrir" does).
    bool openCount(int id);

private:
    void makeWidgets();
    void layOut();
    void connectCommands();
    void newCount();
    void openTyped();
    void read();
    void undo();
    void adjust();
    void reload();
    void applyFilters();
    void showLine(const CountLine &line);
    void showCount();
    bool passes(const CountLine &line) const;
    QVariantList lineRow(const CountLine &line) const;
    void showReads();
    void warn(const QString &text);

    AppContext &ctx_;
    std::optional<CountHeader> count_;
    QLineEdit *numero_, *data_, *descricao_, *quantidade_, *codigo_;
    FamilyChooser *familias_;
    QPushButton *abrir_, *nova_, *desfazer_, *ajustar_, *imprimir_, *atualizar_, *retorna_;
    QCheckBox *soDiferencas_, *naoContados_, *zerar_;
    QLabel *aviso_, *totais_;
    RowsModel *lines_, *reads_;
    QTableView *gridLines_, *gridReads_;
    std::map<QString, CountLine> all_; // every line of the count, by code
    std::vector<QString> shown_;       // codes of the grid's rows, in code order
    std::vector<CountRead> recent_;    // newest first
};

} // namespace tavrin
