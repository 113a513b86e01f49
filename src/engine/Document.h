#pragma once
#include <QImage>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

namespace tavrin::report {

enum class Align : quint8 { Left, Right, Center };

struct Font {
    QString family = QStringLiteral("Arial");
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool operator==(const Font &) const = default;
};

struct PageSetup {
    enum class Paper { Letter, A4, Custom };
    Paper paper = Paper::Letter;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10; // mm
    QSizeF customSizeMm; // Paper::Custom: the sheet's width and height (a label printer's label)

    static PageSetup letter() { return PageSetup{}; }
    static PageSetup a4()
    {
        PageSetup s;
        s.paper = Paper::A4;
        return s;
    }
    static PageSetup custom(const QSizeF &sizeMm)
    {
        PageSetup s;
        s.paper = Paper::Custom;
        s.customSizeMm = sizeMm;
        return s;
    }
    QSizeF sizeMm() const
    {
        switch (paper) {
        case Paper::A4:
            return QSizeF(210.0, 297.0);
        case Paper::Custom:
            return customSizeMm;
        case Paper::Letter:
            break;
        }
        return QSizeF(215.9, 279.4);
    }
    // The paper as printers and PDF writers take it.
    QPageSize pageSize() const
    {
        switch (paper) {
        case Paper::A4:
            return QPageSize(QPageSize::A4);
        case Paper::Custom:
            return QPageSize(customSizeMm, QPageSize::Millimeter);
        case Paper::Letter:
            break;
        }
        return QPageSize(QPageSize::Letter);
    }
    double printableWidth() const { return sizeMm().width() - marginLeft - marginRight; }
};

// One positioned item of a laid-out page. Coordinates are millimetres from the paper's
// top-left corner. A line runs from rect.topLeft() to rect.topRight().
struct DocItem {
    enum class Kind : quint8 { Text, Line, Box, Picture };
    Kind kind = Kind::Text;
    Align align = Align::Left;
    quint16 font = 0;    // index into Document::fonts (text)
    qint32 image = -1;   // index into Document::images (picture)
    double penWidth = 0; // mm (line, box)
    QRectF rect;
    QString text;
};

struct DocPage {
    std::vector<DocItem> items;

    DocPage() = default;
    DocPage(const DocPage &) = default;
    DocPage(DocPage &&) noexcept = default;
    DocPage &operator=(const DocPage &) = default;
    DocPage &operator=(DocPage &&) noexcept = default;
    ~DocPage(); // releases the texts a few items ahead of their headers' fetch
};

// A laid-out report: computed once per run and shared by the preview and every export.
struct Document {
    PageSetup setup;
    QString title;
    std::vector<Font> fonts;
    std::vector<QImage> images;
    std::vector<DocPage> pages;

    QSizeF pageSizeMm() const { return setup.sizeMm(); }
    int pageCount() const { return static_cast<int>(pages.size()); }
    // Every text of a page in the order it was placed (for tests and searches).
    QStringList texts(int page) const;
    // The text items of a page whose text equals `text`.
    std::vector<const DocItem *> find(int page, const QString &text) const;
    int fontIndex(const Font &f); // adds the font when new
};

} // namespace tavrin::report
