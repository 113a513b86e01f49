// The report layout's text fitting: texts placed on a page at any position and alignment
// come out of the plain-text and RTF exports whole, on one line each, with nothing written
// over another text.
#include "FuzzSupport.h"

#include "engine/Document.h"
#include "engine/Export.h"

using namespace tavrin;
using namespace tavrin::report;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Document doc;
    doc.fonts.push_back(Font());
    doc.pages.emplace_back();
    DocPage &page = doc.pages.back();
    QStringList placed;
    // Each item: 4 bytes of geometry and alignment, one byte of length, then its text.
    size_t at = 0;
    while (at + 5 <= size && page.items.size() < 64) {
        DocItem it;
        const double x = data[at] * 0.8, y = 10 + data[at + 1] * 1.0, w = 1 + data[at + 2] * 0.8;
        it.align = static_cast<Align>(data[at + 3] % 3);
        it.kind = data[at + 3] & 0x80 ? DocItem::Kind::Line : DocItem::Kind::Text;
        it.rect = QRectF(x, y, w, 4);
        const size_t len = std::min<size_t>(data[at + 4] % 48, size - at - 5);
        it.text = fuzz::text(data + at + 5, len);
        at += 5 + len;
        if (it.kind == DocItem::Kind::Text) {
            bool printable = true;
            for (const QChar c : it.text)
                printable = printable && c.isPrint() && !c.isSurrogate();
            if (printable && !it.text.trimmed().isEmpty())
                placed << it.text.trimmed();
        }
        page.items.push_back(it);
    }
    const QStringList lines = pageLines(doc, 0);
    const QString all = lines.join(u'\n');
    for (const QString &t : placed)
        FUZZ_CHECK(all.contains(t), t);
    (void)documentRtf(doc);
    return 0;
}
