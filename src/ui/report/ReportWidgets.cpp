/*
 * Supplies the controls that report screens share and the run that leads from a click on the print
 * button to a report. ReportRunner::run() calls the screen's build step, which returns a document
 * or nothing, and passes the document to showReport(), which prints it at once or opens the
 * preview. A build step can read its rows through fetch(), which adds progress and cancelling. The
 * running_ flag and the disabled button keep a second run from starting meanwhile.
 */
#include "ui/report/ReportWidgets.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/ProgressWork.h"
#include "ui/UserPrompt.h"
#include "ui/report/ReportPreview.h"

#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <atomic>

namespace tavrin {

FamilyChooser::FamilyChooser(FamilyForm form, QWidget *parent) : QComboBox(parent), form_(form)
{
    setObjectName(QStringLiteral("ComboFamilia"));
    setEditable(false);
    // The first item stands until load() reads the families.
    addItem(form == FamilyForm::Spaced ? QStringLiteral("000000 - Todos") : QStringLiteral("000000-Todos"));
    setCurrentIndex(0);
}

void FamilyChooser::load(Database &db)
{
    // Removes the placeholder and any earlier list, so loading again does not repeat entries; the
    // former selection is lost and the first item is chosen.
    clear();
    addItems(familyChoices(db, form_));
    setCurrentIndex(0);
}

ValuationChoice::ValuationChoice(Valuation initial, QWidget *parent)
    : QGroupBox(QStringLiteral("| Usar valores |"), parent)
{
    setObjectName(QStringLiteral("RadioValores"));
    auto *lay = new QVBoxLayout(this);
    const QStringList captions = valuationCaptions();
    // The order is shared by the captions, these names and the Valuation values, since button()
    // uses the enum value as the index. A change to one needs the same change in the others and in
    // value().
    const char *names[] = {"RadioCusto", "RadioVenda", "RadioMedio"};
    for (int i = 0; i < 3; ++i) {
        buttons_[i] = new QRadioButton(captions[i], this);
        buttons_[i]->setObjectName(QString::fromLatin1(names[i]));
        lay->addWidget(buttons_[i]);
    }
    setValue(initial);
}

Valuation ValuationChoice::value() const
{
    if (buttons_[1]->isChecked())
        return Valuation::Venda;
    if (buttons_[2]->isChecked())
        return Valuation::Medio;
    // Also the answer when no button is checked.
    return Valuation::Custo;
}

void ValuationChoice::setValue(Valuation v)
{
    // Radio buttons of one parent exclude each other, so checking this one clears the previous
    // choice.
    button(v)->setChecked(true);
}

QRadioButton *ValuationChoice::button(Valuation v) const
{
    return buttons_[static_cast<int>(v)];
}

OutputChoice::OutputChoice(bool framedCaption, QWidget *parent)
    : QGroupBox(framedCaption ? QStringLiteral("| Opção |") : QStringLiteral("Opção"), parent)
{
    setObjectName(QStringLiteral("RadioOpcao"));
    auto *lay = new QVBoxLayout(this);
    printer_ = new QRadioButton(QStringLiteral("Impressora"), this);
    printer_->setObjectName(QStringLiteral("RadioImpressora"));
    video_ = new QRadioButton(QStringLiteral("Video/Impressora"), this);
    video_->setObjectName(QStringLiteral("RadioVideo"));
    lay->addWidget(printer_);
    lay->addWidget(video_);
    video_->setChecked(true);
}

bool OutputChoice::printAtOnce() const
{
    return printer_->isChecked();
}

void OutputChoice::setPrintAtOnce(bool atOnce)
{
    (atOnce ? printer_ : video_)->setChecked(true);
}

ProgressBox::ProgressBox(QWidget *parent) : QGroupBox(QStringLiteral("Progresso"), parent)
{
    setObjectName(QStringLiteral("GroupProgresso"));
    auto *lay = new QVBoxLayout(this);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    lay->addWidget(bar_);
}

void ProgressBox::step(int row, int rows)
{
    const auto percent = progressPercent(row, rows);
    // Without a percentage to show, the bar keeps its last value.
    if (!percent)
        return;
    bar_->setValue(*percent);
    // Draws at once; a plain update would wait for the event loop, which a long step may be
    // holding up.
    bar_->repaint();
}

QString printTooltip()
{
    return QStringLiteral("Imprimir Relatorio\n"
                          "Caso haja problema com a impressão\n"
                          "talves seja necessario configurar a impressora\n"
                          "no menu \"Configuração da impressora\"");
}

QString periodTooltip()
{
    return QStringLiteral("Informar o periodo em que o sistema deva\n"
                          "Gerar o balancete, pode ser de qualquer\n"
                          "periodo");
}

QPushButton *makePrintButton(QWidget *parent, bool withTooltip)
{
    auto *b = commandButton(parent, QStringLiteral("&Imprimir"), QStringLiteral("BtnImprimir"));
    if (withTooltip)
        b->setToolTip(printTooltip());
    return b;
}

QPushButton *makeCloseButton(QWidget *screen, const QString &text, const QString &tooltip)
{
    auto *b = commandButton(screen, text, QStringLiteral("BtnSair"));
    if (!tooltip.isEmpty())
        b->setToolTip(tooltip);
    QObject::connect(b, &QPushButton::clicked, screen, &QWidget::close);
    return b;
}

void makePeriodField(QLineEdit *edit, bool withTooltip)
{
    makeDateField(edit);
    if (withTooltip)
        edit->setToolTip(periodTooltip());
}

std::optional<PeriodCheck> checkPeriodFields(UserPrompt &prompt, QLineEdit *start, QLineEdit *end, DateFailure how)
{
    // A null end box means the screen asks for a single date, and only the start box is checked.
    PeriodCheck c = end ? checkPeriod(dateFieldText(start), dateFieldText(end), QDate::currentDate(), how)
                        : checkDate(dateFieldText(start), how);
    if (c.ok())
        return c;
    // A refusal can come without a text; the caller then gets nullopt and no message appears.
    if (!c.error.isEmpty())
        prompt.message(c.error);
    if (how == DateFailure::NamedError) {
        start->setFocus();
        start->setCursorPosition(0);
    }
    return std::nullopt;
}

void showReport(AppContext &ctx, const report::Document &doc, QWidget *parent, bool printAtOnce, bool allowPdf)
{
    if (printAtOnce) {
        QString error;
        if (!report::printNow(doc, &error))
            ctx.prompt.message(error);
        return;
    }
    report::ReportPreview::Options options;
    options.allowPdf = allowPdf;
    // The preview refers to doc without copying it, so doc has to stay alive until open() returns.
    report::ReportPreview preview(doc, ctx.prompt, options, parent);
    ctx.opener.open(preview);
}

ReportRunner::ReportRunner(AppContext &ctx, QWidget *screen, QPushButton *printButton)
    : QObject(screen), ctx_(ctx), screen_(screen), button_(printButton)
{
    // Connected in the constructor, so handlers added to the button later run after run() has
    // returned; closeAfterPrinting() relies on this order.
    connect(button_, &QPushButton::clicked, this, [this] { run(); });
}

bool ReportRunner::run()
{
    // A call during a run, or before a build step is set, returns at once and does not call
    // finished.
    if (running_ || !build)
        return false;
    // Puts running_ back on every way out, exceptions included; otherwise the button would stay
    // without effect.
    QScopedValueRollback hold(running_, true);
    // Disabling the focused button hands the focus on (to the close button, as a rule); it
    // comes back unless the step put it somewhere on purpose (a refused date box), so that a
    // refused run or a closed preview leaves Enter on the print button.
    QWidget *window = button_->window();
    const bool hadFocus = window->focusWidget() == button_;
    button_->setEnabled(false);
    // A QPointer becomes null if the widget is deleted during the step, so the later comparison
    // never sees a stale address.
    const QPointer<QWidget> handedTo = window->focusWidget();
    std::optional<report::Document> doc;
    const Progress step = [this](int row, int rows) {
        if (progress)
            progress->step(row, rows);
    };
    const bool built = guarded(ctx_.prompt, [&] { doc = build(step); });
    // Runs only when building succeeded and gave a document, so shown stays false otherwise. A
    // screen without an output choice gets the preview.
    const bool shown = built && doc && guarded(ctx_.prompt, [&] {
                           showReport(ctx_, *doc, screen_, output && output->printAtOnce(), allowPdf);
                       });
    // Comes before setFocus(), because a disabled button cannot take the focus.
    button_->setEnabled(true);
    if (hadFocus && window->focusWidget() == handedTo)
        button_->setFocus(Qt::OtherFocusReason);
    // Called with false too, so a screen can react to a run that showed nothing.
    if (finished)
        finished(shown);
    return shown;
}

void ReportRunner::fetch(const std::function<void(const Progress &progress)> &work)
{
    // Atomic because the cancel step may set it from a different thread than the one reading rows.
    // The lambdas below hold it by reference, so they must not be called after this function
    // returns.
    std::atomic<bool> stop = false;
    Database &db = ctx_.db;
    ProgressBox *box = progress;
    runWithShare(
        screen_, screen_->windowTitle(), QStringLiteral("Lendo os dados do relatório..."),
        [&](const ProgressShare &share) {
            // Starts empty, so the first percentage is passed on even when it is 0.
            std::optional<int> shown;
            work([&](int row, int rows) {
                // Between two statements the database has nothing to stop: the next row does.
                if (stop)
                    throw CancelledError();
                // Drawn when the share changes, not for every row.
                const auto percent = progressPercent(row, rows);
                if (!percent || percent == shown)
                    return;
                shown = percent;
                share(*percent, 100);
                // The bar is a widget and may only be touched in its own thread, hence the queued
                // call. Row and rows are copied because the call runs after this callback has
                // returned.
                if (box)
                    QMetaObject::invokeMethod(
                        box, [box, row, rows] { box->step(row, rows); }, Qt::QueuedConnection);
            });
            // Catches a cancel that came after the last reported row; without it, the work would
            // count as completed.
            if (stop)
                throw CancelledError();
        },
        [&] {
            // The flag is set before the database is interrupted, so work that goes on to another
            // row after the interruption already finds it set.
            stop = true;
            db.cancel();
        });
}

} // namespace tavrin
