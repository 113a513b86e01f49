/*
 * Builds the export dialog and runs one export from choice of file to opened spreadsheet. The
 * constructor ties three buttons to runExport, which asks for a path, has exportCells read the
 * data, hands the result to writeSheet and then calls openDocument. The export runs within the
 * click, and the buttons stay disabled until it ends. The filter buttons are read when an export
 * starts, not when they are clicked.
 */
#include "export/screens/TFormExpExcel.h"

#include "engine/ReportFrame.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"
#include "ui/report/ReportWidgets.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

namespace tavrin {

namespace {
// Falls back to the home folder when the documents folder does not exist on disk.
QString defaultFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}
} // namespace

TFormExpExcel::TFormExpExcel(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormExpExcel"));
    setWindowTitle(QStringLiteral("Exporta para Excel"));
    // Set as a default that a caller may replace after construction; runExport uses whatever is
    // stored at that moment.
    openDocument = [](const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    // The position gives the object name: the first entry becomes BtnExportar1, the third
    // BtnExportar3. Inserting an entry in the middle renames the ones after it.
    const std::pair<const char *, ExportKind> exports[] = {
        {"Exportar Arquivo de Produtos", ExportKind::Products},
        {"Exportar Arquivo de Fornecedores", ExportKind::Suppliers},
        {"Exportar Arq Prod (Cod/Nome/Referencia/Estoque", ExportKind::ProductStock},
    };
    auto *v = new QVBoxLayout(this);
    int n = 0;
    for (const auto &[caption, kind] : exports) {
        auto *b = commandButton(this, QString::fromUtf8(caption), QStringLiteral("BtnExportar%1").arg(++n));
        // A plain copy, because a structured binding cannot be captured portably by a lambda, and
        // the click comes long after the loop has ended.
        const ExportKind k = kind;
        connect(b, &QPushButton::clicked, this, [this, k] { runExport(k); });
        buttons_ << b;
        v->addWidget(b);
    }
    auto *filter = new QGroupBox(QStringLiteral("| Filtro do Estoque |"), this);
    auto *fl = new QHBoxLayout(filter);
    const QStringList choices = stockFilterChoices();
    // Index i pairs the button with its caption and with the tests in stockFilter. The shared
    // parent box makes the radio buttons exclusive.
    for (int i = 0; i < 3; ++i) {
        filters_[i] = new QRadioButton(choices.at(i), filter);
        filters_[i]->setObjectName(QStringLiteral("RadioFiltro%1").arg(i + 1));
        fl->addWidget(filters_[i]);
    }
    filters_[0]->setChecked(true);
    v->addWidget(filter);
    progress_ = new ProgressBox(this);
    v->addWidget(progress_);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(makeCloseButton(this, QStringLiteral("Retornar")));
    v->addLayout(bottom);
    setMinimumWidth(420);
}

StockFilter TFormExpExcel::stockFilter() const
{
    if (filters_[1]->isChecked())
        return StockFilter::Positive;
    if (filters_[2]->isChecked())
        return StockFilter::Negative;
    return StockFilter::All;
}

bool TFormExpExcel::runExport(ExportKind kind)
{
    QString path =
        ctx_.prompt.saveFile(QStringLiteral("Exportar para planilha"), QStringLiteral("Planilha do Excel (*.xlsx)"),
                             QDir(defaultFolder()).filePath(exportFileName(kind)));
    // An empty path means the dialog was cancelled; nothing has been changed yet.
    if (path.isEmpty())
        return false;
    // Only a name without a suffix is extended: "Lista" becomes "Lista.xlsx", while "Lista.xlsm"
    // stays as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".xlsx");

    for (QPushButton *b : buttons_)
        b->setEnabled(false);
    // Declared outside the lambda so that it stays false when reading or writing ends with an
    // exception.
    bool written = false;
    guarded(ctx_.prompt, [&] {
        // The radio buttons concern the short stock export alone, so the other kinds get All
        // whatever is selected.
        const ExportSheet sheet =
            exportCells(ctx_.db, kind, kind == ExportKind::ProductStock ? stockFilter() : StockFilter::All);
        QString error;
        // Redrawn when the share changes, not for each of many thousand rows.
        std::optional<int> shown;
        written = writeSheet(sheet, path, &error, [&](int row, int rows) {
            const auto percent = progressPercent(row, rows);
            // `shown` starts empty, so the first percentage is drawn even when it is 0.
            if (percent && percent != shown) {
                progress_->step(row, rows);
                shown = percent;
            }
        });
        if (!written)
            ctx_.prompt.message(error);
    });
    // Runs after success and failure alike, leaving the dialog ready for another export.
    progress_->bar()->setValue(0);
    for (QPushButton *b : buttons_)
        b->setEnabled(true);
    // Failing to open the file brings a message but does not change the result, since the file is
    // already written.
    if (written && !openDocument(path))
        ctx_.prompt.message(QStringLiteral("A planilha foi gravada em %1,\nmas nenhum programa de planilhas pôde "
                                           "abri-la.")
                                .arg(QDir::toNativeSeparators(path)));
    return written;
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormExpExcel)
