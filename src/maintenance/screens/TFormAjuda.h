#pragma once
#include "maintenance/HelpTopics.h"

#include <QDialog>

#include <vector>

class QPlainTextEdit;
class QTableWidget;

namespace tavrin {

struct AppContext;

// "Ajuda do Sistema": the help topics of this program, their titles in a list and the
// chosen topic's text beside it.
class TFormAjuda : public QDialog {
    Q_OBJECT
public:
    explicit TFormAjuda(AppContext &ctx, QWidget *parent = nullptr);

private:
    void showTopic(int row);

    std::vector<HelpTopic> topics_;
    QTableWidget *list_;
    QPlainTextEdit *text_;
};

} // namespace tavrin
