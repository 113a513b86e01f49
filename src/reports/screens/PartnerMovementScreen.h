#pragma once
// The screens of the movement by supplier, cost centre and client: a period, the partner
// drop-down, the valuation, the progress bar. A date box that holds no date does nothing
// and leaves the print button usable.
#include "engine/Document.h"
#include "reports/PartnerMovementReports.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;

namespace tavrin {

struct AppContext;
class ProgressBox;
class ReportRunner;
class ValuationChoice;

class PartnerMovementScreen : public QDialog {
    Q_OBJECT
public:
    const report::WorkingTable &table() const { return table_; }

protected:
    struct Setup {
        const char *objectName;
        QString caption;
        QString chooserLabel;
        const char *chooserName;
        QStringList items;
        report::WorkingTable table;
    };
    // What a print does once the period is known: fill the table, lay out the document.
    using Build = std::function<report::Document(const QDate &from, const QDate &to, const BuildProgress &progress)>;

    PartnerMovementScreen(AppContext &ctx, Setup setup, QWidget *parent);
    void setBuild(Build build, bool closesAfterPrinting);
    QString periodText() const;

    AppContext &ctx_;
    QLineEdit *editInicio_;
    QLineEdit *editFim_;
    QComboBox *chooser_;
    ValuationChoice *valuation_;
    ProgressBox *progress_;
    ReportRunner *runner_;
    report::WorkingTable table_;
};

} // namespace tavrin
