// Shared by the label tests: products in a fresh database, and reading the bar codes of a
// laid-out label page back from its rendered image.
#pragma once
#include "BarcodeReading.h"

#include "support/FixtureRows.h"
#include "support/TestDatabase.h"

#include "engine/Document.h"
#include "engine/Paint.h"

#include <QStringList>

namespace tavrin::test {

inline void labelProduct(Database &db, const QString &code, const QString &name, const QVariant &price = QVariant())
{
    insertProduct(db, code, {{QStringLiteral("NOME"), name}, {QStringLiteral("VALOR"), price}});
}

// Every picture of a page, rendered at 300 dpi and read back one label at a time, as a
// scanner reads the label in front of it: the symbol's rectangle and 3 mm around it.
inline QStringList decodePage(const report::Document &doc, int page)
{
    constexpr double dpi = 300, upm = dpi / 25.4;
    const QImage sheet = report::renderPage(doc, page, dpi);
    QStringList out;
    for (const report::DocItem &it : doc.pages[size_t(page)].items) {
        if (it.kind != report::DocItem::Kind::Picture)
            continue;
        const QRectF mm = it.rect.adjusted(-3, -3, 3, 3);
        const QRect px(int(mm.left() * upm), int(mm.top() * upm), int(mm.width() * upm), int(mm.height() * upm));
        out << decodeOne(sheet.copy(px), ZXing::BarcodeFormat::Code39);
    }
    return out;
}

// The texts of a page's text items in placing order, empty ones left out.
inline QStringList pageTexts(const report::Document &doc, int page)
{
    QStringList out;
    for (const report::DocItem &it : doc.pages[size_t(page)].items)
        if (it.kind == report::DocItem::Kind::Text && !it.text.isEmpty())
            out << it.text;
    return out;
}

} // namespace tavrin::test
