#pragma once
#include "engine/Document.h"

#include <QFont>
#include <QPointF>

class QFontMetricsF;
class QPainter;

namespace tavrin::report {

// Paints one page of a document with its top-left paper corner at `origin` (painter
// units) and `unitsPerMm` painter units per millimetre. Serves the preview, QPrinter,
// QPdfWriter and images alike. Texts are clipped to their rectangles.
void paintPage(QPainter &painter, const Document &doc, int page, double unitsPerMm, QPointF origin = QPointF());

// The longest start of `text` made of whole characters whose advance fits `width`.
QString textThatFits(const QFontMetricsF &metrics, const QString &text, double width);

// A page as an image at `dpi` dots per inch, on white (for checks and thumbnails).
QImage renderPage(const Document &doc, int page, double dpi = 96);

// The QFont of a report font for painting at `unitsPerMm` on a device of `deviceDpi`.
QFont toQFont(const Font &f, double unitsPerMm, double deviceDpi);

// Makes "Arial" resolve where the font is missing (to Liberation Sans, metrically the
// same). Called by paintPage; needs a QGuiApplication.
void ensureReportFonts();

} // namespace tavrin::report
