#pragma once
// The parts every report parameter screen shares: the family chooser, the valuation and
// output choices, the print and close buttons, the period boxes, the progress box, and
// showing a laid-out report.
#include "engine/Document.h"
#include "engine/ReportFrame.h"

#include <QComboBox>
#include <QGroupBox>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace tavrin {

struct AppContext;
class Database;
class UserPrompt;

// The family chooser, filled from TIPOS; the first item ("all families") is selected.
class FamilyChooser : public QComboBox {
    Q_OBJECT
public:
    FamilyChooser(FamilyForm form, QWidget *parent = nullptr);
    void load(Database &db);
    QString selection() const { return familySelection(currentText()); } // "000000": all

private:
    FamilyForm form_;
};

// "| Usar valores |": "Valor de custo", "Valor de venda", "Cusro medio".
class ValuationChoice : public QGroupBox {
    Q_OBJECT
public:
    explicit ValuationChoice(Valuation initial = Valuation::Custo, QWidget *parent = nullptr);
    Valuation value() const;
    void setValue(Valuation v);
    QRadioButton *button(Valuation v) const;

private:
    QRadioButton *buttons_[3] = {};
};

// "Opção" (or "| Opção |"): "Impressora" prints at once, "Video/Impressora" (the default)
// shows the preview first.
class OutputChoice : public QGroupBox {
    Q_OBJECT
public:
    explicit OutputChoice(bool framedCaption = false, QWidget *parent = nullptr);
    bool printAtOnce() const;
    void setPrintAtOnce(bool atOnce);

private:
    QRadioButton *printer_;
    QRadioButton *video_;
};

// The progress bar in a box captioned "Progresso", 0 to 100.
class ProgressBox : public QGroupBox {
    Q_OBJECT
public:
    explicit ProgressBox(QWidget *parent = nullptr);
    // After source row `row` (0-based) of `rows`: the share done, redrawn at once. With a
    // single row the bar stays as it is.
    void step(int row, int rows);
    QProgressBar *bar() const { return bar_; }

private:
    QProgressBar *bar_;
};

// The four-line tooltip of the print buttons, and the three-line one of the period boxes.
QString printTooltip();
QString periodTooltip();

// "&Imprimir", optionally with the print tooltip; objectName "BtnImprimir".
QPushButton *makePrintButton(QWidget *parent, bool withTooltip = true);
// The close button ("&Retorna", "&Retornar", "&Sair"); objectName "BtnSair"; closes `screen`.
QPushButton *makeCloseButton(QWidget *screen, const QString &text, const QString &tooltip = QString());
// A date box of a period: the date mask and, when asked, the period tooltip.
void makePeriodField(QLineEdit *edit, bool withTooltip = true);

// Checks the two period boxes (`end` null: a single date box) and answers nothing on
// failure, after the reaction `how`: its message, if any, and for NamedError the cursor
// back in the first box. Re-enabling a disabled print button is the caller's.
std::optional<PeriodCheck> checkPeriodFields(UserPrompt &prompt, QLineEdit *start, QLineEdit *end,
                                             DateFailure how = DateFailure::NamedError);

// Shows a laid-out report in the modal preview (through the context's opener) and waits
// for it to close. With `printAtOnce` it goes straight to the default printer instead; a
// printing failure is shown.
void showReport(AppContext &ctx, const report::Document &doc, QWidget *parent, bool printAtOnce = false,
                bool allowPdf = true);

// Report runner: what the print button of every report screen does around building the
// report. It disables the button, runs the build step under the general error handler
// (a database failure or a conversion is shown, nothing else happens), drives the progress
// bar, then shows the preview or prints at once as the output choice says, and gives the
// button back, with the focus when it had it (unless the step moved the focus itself).
//
//     runner_ = new ReportRunner(ctx, this, makePrintButton(this));
//     runner_->output = outputChoice;   // optional: without it the preview is shown
//     runner_->progress = progressBox;  // optional
//     runner_->allowPdf = false;        // reports that offer no PDF
//     runner_->build = [this](const ReportRunner::Progress &progress) -> std::optional<report::Document> {
//         const auto period = checkPeriodFields(ctx_.prompt, inicio_, fim_);
//         if (!period)
//             return std::nullopt;      // nothing to show; the step said why
//         fillTable(ctx_.db, *period, table_, progress);
//         return MyReport(table_).layout();
//     };
// The button's click runs it; run() does the same for a caller of its own.
class ReportRunner : public QObject {
    Q_OBJECT
public:
    // (row, rows): source row `row` (0-based) of `rows` is done.
    using Progress = std::function<void(int row, int rows)>;
    using Build = std::function<std::optional<report::Document>(const Progress &progress)>;

    ReportRunner(AppContext &ctx, QWidget *screen, QPushButton *printButton);
    QPushButton *printButton() const { return button_; }

    Build build;
    OutputChoice *output = nullptr;
    ProgressBox *progress = nullptr;
    bool allowPdf = true;
    // Optional: runs once the button is given back, told whether the report was shown (the
    // screens that close after printing close here).
    std::function<void(bool shown)> finished;

    // Builds and shows the report; false when the build failed or showed nothing.
    bool run();

    // For `build`: runs its long part, the reading of the database into the report's table,
    // on a thread of its own in the progress window, whose "Cancelar" stops the database's
    // work; the progress box follows too. `work` must not touch widgets. Cancelled, it throws
    // CancelledError ("Operação cancelada."): the runner shows it and no report.
    void fetch(const std::function<void(const Progress &progress)> &work);

private:
    AppContext &ctx_;
    QWidget *screen_;
    QPushButton *button_;
    bool running_ = false;
};

} // namespace tavrin
