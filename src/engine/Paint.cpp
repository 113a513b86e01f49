#include "engine/Paint.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <cmath>

namespace tavrin::report {

void ensureReportFonts()
{
    static bool done = false;
    if (done || !qGuiApp)
        return;
    done = true;
    const QStringList families = QFontDatabase::families();
    if (!families.contains(QStringLiteral("Arial"), Qt::CaseInsensitive))
        QFont::insertSubstitutions(QStringLiteral("Arial"),
                                   {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                    QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
}

QFont toQFont(const Font &f, double unitsPerMm, double deviceDpi)
{
    QFont q(f.family);
    // A point is 25.4/72 mm; QPainter turns point sizes into device pixels at the
    // device's dpi, so the size is scaled to come out at unitsPerMm.
    const double mm = f.pointSize * 25.4 / 72.0;
    q.setPointSizeF(std::max(0.1, mm * unitsPerMm * 72.0 / deviceDpi));
    q.setBold(f.bold);
    q.setItalic(f.italic);
    q.setStyleStrategy(QFont::PreferAntialias);
    q.setHintingPreference(QFont::PreferNoHinting); // same widths at every zoom
    return q;
}

QString textThatFits(const QFontMetricsF &fm, const QString &text, double width)
{
    if (fm.horizontalAdvance(text) <= width + 0.01)
        return text;
    // Whole characters only: the cut may fall after any grapheme, never inside one.
    std::vector<qsizetype> ends;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = graphemes.toNextBoundary(); at > 0; at = graphemes.toNextBoundary())
        ends.push_back(at);
    size_t lo = 0, hi = ends.size(); // the first `lo` graphemes fit; `hi` and beyond do not
    while (lo < hi) {
        const size_t mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(text.left(ends[mid - 1])) <= width + 0.01)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo == 0 ? QString() : text.left(ends[lo - 1]);
}

void paintPage(QPainter &p, const Document &doc, int page, double upm, QPointF origin)
{
    if (page < 0 || page >= doc.pageCount())
        return;
    ensureReportFonts();
    const double dpi = p.device() ? p.device()->logicalDpiY() : 96.0;

    std::vector<QFont> fonts;
    std::vector<QFontMetricsF> metrics;
    fonts.reserve(doc.fonts.size());
    for (const Font &f : doc.fonts) {
        fonts.push_back(toQFont(f, upm, dpi));
        metrics.emplace_back(fonts.back(), p.device());
    }

    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.setBrush(Qt::NoBrush);
    int currentFont = -1;
    auto toUnits = [&](const QRectF &mm) {
        return QRectF(origin.x() + mm.x() * upm, origin.y() + mm.y() * upm, mm.width() * upm, mm.height() * upm);
    };

    for (const DocItem &it : doc.pages[static_cast<size_t>(page)].items) {
        switch (it.kind) {
        case DocItem::Kind::Text: {
            if (it.text.isEmpty())
                break;
            const int fi = it.font < fonts.size() ? it.font : 0;
            if (fi != currentFont) {
                p.setFont(fonts[static_cast<size_t>(fi)]);
                currentFont = fi;
            }
            p.setPen(Qt::black);
            const QRectF r = toUnits(it.rect);
            const QFontMetricsF &fm = metrics[static_cast<size_t>(fi)];
            // Single-line text at a computed baseline: much cheaper than the rectangle
            // form of drawText, which lays the text out each time.
            const double advance = fm.horizontalAdvance(it.text);
            double x = r.left();
            if (it.align == Align::Right)
                x = r.right() - advance;
            else if (it.align == Align::Center)
                x = r.center().x() - advance / 2;
            const double baseline = r.center().y() + (fm.ascent() - fm.descent()) / 2;
            if (advance <= r.width() + 0.01) {
                p.drawText(QPointF(x, baseline), it.text);
            } else if (it.align != Align::Right) {
                // Wider than its rectangle: cut after the last whole character that fits,
                // from the rectangle's left edge.
                const QString shown = textThatFits(fm, it.text, r.width());
                if (!shown.isEmpty())
                    p.drawText(QPointF(r.left(), baseline), shown);
            } else {
                // A right-aligned figure too wide for its column keeps its last digits, clipped
                // to the rectangle (vertically to the font's line box).
                const double lineH = std::max(fm.height(), r.height());
                p.save();
                p.setClipRect(QRectF(r.left(), r.center().y() - lineH / 2, r.width(), lineH), Qt::IntersectClip);
                p.drawText(QPointF(x, baseline), it.text);
                p.restore(); // back to the same font and pen
            }
            break;
        }
        case DocItem::Kind::Line: {
            QPen pen(Qt::black, std::max(0.0, it.penWidth * upm));
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            const QRectF r = toUnits(it.rect);
            p.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
            break;
        }
        case DocItem::Kind::Box: {
            QPen pen(Qt::black, std::max(0.0, it.penWidth * upm));
            pen.setJoinStyle(Qt::MiterJoin);
            p.setPen(pen);
            p.drawRect(toUnits(it.rect));
            break;
        }
        case DocItem::Kind::Picture: {
            if (it.image < 0 || it.image >= static_cast<int>(doc.images.size()))
                break;
            const QImage &img = doc.images[static_cast<size_t>(it.image)];
            const QRectF r = toUnits(it.rect);
            // Fit inside the rectangle keeping the picture's proportions.
            QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
            QRectF target(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(),
                          s.height());
            p.drawImage(target, img);
            break;
        }
        }
    }
    p.restore();
}

QImage renderPage(const Document &doc, int page, double dpi)
{
    const QSizeF mm = doc.pageSizeMm();
    const double upm = dpi / 25.4;
    QImage img(QSize(int(std::lround(mm.width() * upm)), int(std::lround(mm.height() * upm))), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    paintPage(p, doc, page, upm);
    p.end();
    return img;
}

} // namespace tavrin::report
