/*
 * Shows a laid-out report on screen one page at a time and hands the same document to the file
 * writers and the printer. The dialog keeps the current page 0-based; a page change goes through
 * setPage(), which clamps it, and then updateControls(), which brings label, buttons and page view
 * into step. paintPage() draws both on screen and on paper, with only the scale and the origin
 * differing, so the two agree. Printing counts pages from 1 and ends in printDocument(), whether
 * the printer came from the print dialog or is the default one.
 */
#include "ui/report/ReportPreview.h"

#include "engine/Export.h"
#include "engine/Paint.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Layout.h"
#include "ui/UserPrompt.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace tavrin::report {

// One page, drawn at the width the scroll area gives it (the page width zoom).
class PageView : public QWidget {
public:
    PageView(const Document &doc, QWidget *parent) : QWidget(parent), doc_(doc)
    {
        setObjectName(QStringLiteral("pageView"));
        // Qt skips erasing the background, so paintEvent() has to cover the whole widget itself;
        // its white fill does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Takes the index as given: ReportPreview::setPage() has already clamped it.
    void setPage(int page)
    {
        page_ = page;
        update();
    }

    // Fits the page to `width` pixels, keeping the paper's proportions.
    void fitWidth(int width)
    {
        const QSizeF mm = doc_.pageSizeMm();
        const int w = std::max(100, width);
        // The height follows from the width: a 210 x 297 mm page at 840 pixels becomes 840 * 297 /
        // 210 = 1188 pixels high. The floor of 100 keeps a tiny or negative viewport width from
        // giving an unusable size.
        setFixedSize(w, int(std::lround(w * mm.height() / mm.width())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // Pixels per millimetre, taken from the actual width so that drawing follows the zoom: 840
        // pixels for 210 mm gives 4.
        const double upm = width() / doc_.pageSizeMm().width();
        paintPage(p, doc_, page_, upm);
        p.setPen(QColor(160, 160, 160));
        // A one-pixel outline is drawn just past the right and bottom of its rectangle; without
        // the -1 those two sides would fall outside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    const Document &doc_;
    int page_ = 0;
};

ReportPreview::ReportPreview(const Document &doc, UserPrompt &prompt, QWidget *parent)
    : ReportPreview(doc, prompt, Options(), parent)
{
}

ReportPreview::ReportPreview(const Document &doc, UserPrompt &prompt, Options options, QWidget *parent)
    : QDialog(parent), doc_(doc), prompt_(prompt), options_(options)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(doc.title.isEmpty() ? QStringLiteral("Visualização")
                                       : QStringLiteral("Visualização - %1").arg(doc.title));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setWindowState(windowState() | Qt::WindowMaximized);
    setModal(true);

    // Creates the buttons and the page label, which updateControls() uses without a null check, so
    // it has to come before that call.
    QLayout *bar = buildBar();
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pageScroll"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn); // the width stays put when it turns on
    view_ = new PageView(doc_, scroll_);
    scroll_->setWidget(view_);
    // The page view keeps the fixed size set by fitWidth(); a resizable widget would be stretched
    // by the scroll area instead.
    scroll_->setWidgetResizable(false);
    // Installed only once view_ exists, because eventFilter() uses it on every resize of the
    // viewport.
    scroll_->viewport()->installEventFilter(this);
    layout::column(this, {bar, {scroll_, 1}});

    resize(900, 700);
    // Comes last: it needs the bar, the scroll area and the view, and gives the page its first
    // size.
    updateControls();
}

QLayout *ReportPreview::buildBar()
{
    const ButtonStyle byTab{.tabFocusOnly = true};
    first_ = commandButton(this, QStringLiteral("|< Primeira"), QStringLiteral("firstPageButton"), {}, byTab);
    previous_ = commandButton(this, QStringLiteral("< Anterior"), QStringLiteral("previousPageButton"), {}, byTab);
    next_ = commandButton(this, QStringLiteral("Próxima >"), QStringLiteral("nextPageButton"), {}, byTab);
    last_ = commandButton(this, QStringLiteral("Última >|"), QStringLiteral("lastPageButton"), {}, byTab);
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    pageLabel_->setMinimumWidth(140);
    pageLabel_->setAlignment(Qt::AlignCenter);
    auto *printButton = commandButton(this, QStringLiteral("&Imprimir"), QStringLiteral("printButton"), {}, byTab);
    auto *saveButton = commandButton(this, QStringLiteral("&Salvar"), QStringLiteral("saveButton"), {}, byTab);
    auto *closeButton = commandButton(this, QStringLiteral("&Fechar"), QStringLiteral("closeButton"), {}, byTab);

    // These slots may ask for a page outside the document; setPage() brings it back into range.
    connect(first_, &QPushButton::clicked, this, [this] { setPage(0); });
    connect(previous_, &QPushButton::clicked, this, [this] { setPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { setPage(page_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { setPage(pageCount() - 1); });
    connect(printButton, &QPushButton::clicked, this, guardedSlot(prompt_, this, &ReportPreview::print));
    connect(saveButton, &QPushButton::clicked, this, guardedSlot(prompt_, this, &ReportPreview::save));
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    using namespace layout;
    return row(
        {first_, previous_, pageLabel_, next_, last_, space(24), printButton, saveButton, stretch(), closeButton});
}

ReportPreview::~ReportPreview() = default;

int ReportPreview::pageCount() const
{
    return doc_.pageCount();
}

void ReportPreview::setPage(int page)
{
    // With 5 pages, a request for 5 becomes 4 and -1 becomes 0. The inner max keeps the upper
    // bound at 0 for an empty document, since std::clamp must not get an upper bound below the
    // lower one.
    page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    // Only a real change of page returns to the top, so Page Down on the last page leaves the
    // reading position alone.
    if (page != page_) {
        page_ = page;
        scroll_->verticalScrollBar()->setValue(0);
    }
    updateControls();
}

void ReportPreview::updateControls()
{
    const int n = pageCount();
    // The label counts from 1, so index 2 of 5 pages reads "Página 3 de 5"; an empty document
    // reads "Página 0 de 0".
    pageLabel_->setText(QStringLiteral("Página %1 de %2").arg(n == 0 ? 0 : page_ + 1).arg(n));
    first_->setEnabled(page_ > 0);
    previous_->setEnabled(page_ > 0);
    // Written as page_ + 1 < n so that an empty document disables both buttons too: 1 < 0 is
    // false.
    next_->setEnabled(page_ + 1 < n);
    last_->setEnabled(page_ + 1 < n);
    view_->setPage(page_);
    // Zoom to the page width: the viewport's width less a small border.
    view_->fitWidth(scroll_->viewport()->width() - 16);
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        setPage(page_ + 1);
        return;
    case Qt::Key_PageUp:
        setPage(page_ - 1);
        return;
    case Qt::Key_Home:
        // Home and End change the page only together with Ctrl; alone they fall through to the
        // default handling.
        if (event->modifiers() & Qt::ControlModifier) {
            setPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            setPage(pageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    // Keys not used here must still reach QDialog, which closes the preview on Escape.
    QDialog::keyPressEvent(event);
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Refits the page whenever the viewport changes size, for example on maximising. The 16 pixels
    // must match updateControls(), or the page would change width on the next page turn.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        view_->fitWidth(scroll_->viewport()->width() - 16);
    return QDialog::eventFilter(watched, event);
}

QString ReportPreview::saveFilter(bool allowPdf)
{
    QStringList f;
    if (allowPdf)
        f << QStringLiteral("Arquivo PDF (*.pdf)");
    // The order puts PDF first when it is allowed and text first otherwise, matching the extension
    // that save() suggests.
    f << QStringLiteral("Texto (*.txt)") << QStringLiteral("Rich Text Format (*.rtf)")
      << QStringLiteral("Planilha Excel (*.xlsx)");
    return f.join(QStringLiteral(";;"));
}

bool ReportPreview::saveTo(const QString &path, QString *error) const
{
    // Lower-casing lets "Lista.TXT" match as txt. Only the part after the last dot counts.
    const QString ext = QFileInfo(path).suffix().toLower();
    // When PDF is not allowed, a typed .pdf name matches none of the branches and ends in the
    // unsupported format error.
    if (ext == QLatin1String("pdf") && options_.allowPdf)
        return writePdf(doc_, path, PdfOptions(), error);
    if (ext == QLatin1String("txt"))
        return writeText(doc_, path, TextGrid(), error);
    if (ext == QLatin1String("rtf"))
        return writeRtf(doc_, path, TextGrid(), error);
    if (ext == QLatin1String("xlsx") || ext == QLatin1String("xls"))
        return writeXlsx(doc_, path, error);
    if (error)
        *error = QStringLiteral("Formato de arquivo não suportado: %1").arg(QFileInfo(path).fileName());
    return false;
}

void ReportPreview::save()
{
    QString base = doc_.title.isEmpty() ? QStringLiteral("relatorio") : doc_.title;
    // A slash in the title would be read as a folder separator: "Vendas 01/02" is suggested as
    // "Vendas 01-02".
    base.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString suggested = base + (options_.allowPdf ? QStringLiteral(".pdf") : QStringLiteral(".txt"));
    QString path = prompt_.saveFile(QStringLiteral("Salvar relatório"), saveFilter(options_.allowPdf), suggested);
    if (path.isEmpty())
        return;
    // saveTo() chooses the format by extension and would refuse a bare name, so the default one is
    // added: "vendas" becomes "vendas.pdf", or "vendas.txt" without PDF.
    if (QFileInfo(path).suffix().isEmpty())
        path += options_.allowPdf ? QStringLiteral(".pdf") : QStringLiteral(".txt");
    QString error;
    if (!saveTo(path, &error))
        prompt_.message(QStringLiteral("Não foi possível salvar o relatório.\n%1").arg(error));
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    const QPageSize size = doc_.setup.pageSize();
    // Zero margins, because the document's coordinates already count from the corner of the sheet.
    printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setFullPage(true);
    printer.setDocName(doc_.title.isEmpty() ? QStringLiteral("Relatório") : doc_.title);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("printDialog"));
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    // The upper limit stays at 1 or more, so an empty document still gives the dialog a valid
    // range.
    dialog.setMinMax(1, std::max(1, pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Zeros mean the whole document to printDocument(), and they stay unless the operator chose a
    // range or the current page.
    int from = 0, to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        // page_ counts from 0 and the printer's pages from 1, so index 2 is printed as page 3.
        from = to = page_ + 1;
    }
    QString error;
    if (!printDocument(doc_, printer, from, to, &error))
        prompt_.message(error);
}

bool printDocument(const Document &doc, QPrinter &printer, int fromPage, int toPage, QString *error)
{
    const int n = doc.pageCount();
    // Bounds beyond the end are cut to the page count: with 5 pages, 3 to 9 prints 3 to 5, and 0
    // to 0 prints 1 to 5.
    const int first = fromPage > 0 ? std::min(fromPage, n) : 1;
    const int last = toPage > 0 ? std::min(toPage, n) : n;
    printer.setFullPage(true); // coordinates from the paper's corner, as the layout has them
    QPainter p;
    if (!p.begin(&printer)) {
        if (error)
            *error = QStringLiteral("Não foi possível imprimir: verifique a impressora.");
        return false;
    }
    // Device pixels per millimetre; the paper rectangle's origin is the sheet's corner.
    const double upm = printer.resolution() / 25.4;
    // Cancels any offset of the printable area: if it starts 50 pixels inside a sheet whose corner
    // is at 0, the origin is -50 and drawing begins at the corner again. Without an offset it is
    // zero.
    const QPointF origin =
        printer.paperRect(QPrinter::DevicePixel).topLeft() - printer.pageRect(QPrinter::DevicePixel).topLeft();
    for (int i = first; i <= last; ++i) {
        // begin() has already opened the first page, so a new one is needed only between pages;
        // otherwise a blank sheet would come out first.
        if (i > first)
            printer.newPage();
        // paintPage() takes a 0-based index, while this loop counts from 1.
        paintPage(p, doc, i - 1, upm, origin);
    }
    p.end();
    return true;
}

bool printNow(const Document &doc, QString *error)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // Checked before the QPrinter is made, so that a machine with no default printer gets its own
    // message.
    if (info.isNull()) {
        if (error)
            *error = QStringLiteral("Nenhuma impressora padrão está instalada.");
        return false;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    const QPageSize size = doc.setup.pageSize();
    printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    printer.setDocName(doc.title.isEmpty() ? QStringLiteral("Relatório") : doc.title);
    return printDocument(doc, printer, 0, 0, error);
}

} // namespace tavrin::report
