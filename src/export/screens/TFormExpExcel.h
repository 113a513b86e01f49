#pragma once
#include "export/SpreadsheetExport.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QRadioButton;

namespace tavrin {

struct AppContext;
class ProgressBox;

// "Exporta para Excel": the product and supplier registers written to a spreadsheet file
// the operator names, then opened with the desktop's spreadsheet program.
class TFormExpExcel : public QDialog {
    Q_OBJECT
public:
    explicit TFormExpExcel(AppContext &ctx, QWidget *parent = nullptr);

    // One export: asks where to write, writes the cells with the progress bar moving, opens
    // the file. False when nothing was written (cancelled or failed, with its message).
    bool runExport(ExportKind kind);
    StockFilter stockFilter() const;

    // Opens the written file in the desktop's program for it (replaceable for tests, which
    // launch nothing). False when no program could open it.
    std::function<bool(const QString &path)> openDocument;

private:
    AppContext &ctx_;
    QList<QPushButton *> buttons_;
    QRadioButton *filters_[3] = {};
    ProgressBox *progress_;
};

} // namespace tavrin
