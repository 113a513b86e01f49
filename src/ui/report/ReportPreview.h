#pragma once
#include "engine/Document.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPrinter;
class QPushButton;
class QLayout;
class QScrollArea;

namespace tavrin {
class UserPrompt;
}

namespace tavrin::report {

class PageView;

// The modal report preview: opens maximised, zoomed to the page width, with
// page navigation, "Imprimir" through the print dialog and "Salvar" as PDF, text, RTF or
// spreadsheet. It shows a Document laid out once; printing and saving use the same one.
// The Document is not copied: it must outlive the preview.
//
//   Document doc = layout(report);
//   ReportPreview preview(doc, prompt, this);
//   preview.exec();
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    struct Options {
        bool allowPdf = true; // the minimum-stock report leaves PDF out
    };

    ReportPreview(const Document &doc, UserPrompt &prompt, QWidget *parent = nullptr);
    ReportPreview(const Document &doc, UserPrompt &prompt, Options options, QWidget *parent = nullptr);
    ~ReportPreview() override;

    int pageCount() const;
    const Document &document() const { return doc_; }
    int currentPage() const { return page_; } // 0-based
    void setPage(int page);

    // "Salvar": asks for a file name; the format follows its extension.
    void save();
    // Writes the document in the format the extension names (.pdf, .txt, .rtf, .xlsx);
    // false with `error` set when the format is not offered or the file cannot be written.
    bool saveTo(const QString &path, QString *error = nullptr) const;
    // "Imprimir": the print dialog, then the chosen pages.
    void print();

    static QString saveFilter(bool allowPdf);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLayout *buildBar();
    void updateControls();

    const Document &doc_;
    UserPrompt &prompt_;
    Options options_;
    int page_ = 0;
    PageView *view_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QLabel *pageLabel_ = nullptr;
    QPushButton *first_ = nullptr, *previous_ = nullptr, *next_ = nullptr, *last_ = nullptr;
};

// Prints pages fromPage..toPage (1-based, 0 for all) of a document on a printer that the
// caller has set up (a print dialog's choice, or the default printer).
bool printDocument(const Document &doc, QPrinter &printer, int fromPage = 0, int toPage = 0, QString *error = nullptr);

// The "Impressora" output choice: the whole document at once on the default printer,
// with no dialog. False (with `error`) when there is no printer or printing fails.
bool printNow(const Document &doc, QString *error = nullptr);

} // namespace tavrin::report
