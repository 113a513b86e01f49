/*
 * Turns text into a Code 39 symbol in three stages: zint encodes it as a string of 1s (bars) and
 * 0s (spaces), that string becomes a two-colour image, and the image gets a size in millimetres.
 * Failure travels as an empty value: no modules give a null image and an empty symbol, so callers
 * test for emptiness.
 */
#include "labels/Code39.h"

#include <zint.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace tavrin {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;
// Bars are 20 modules high unless the symbol has to be narrowed to fit.
constexpr double kModulesPerHeight = 20.0;

struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

} // namespace

QString code39Modules(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const QByteArray data = text.toLatin1();
    if (QString::fromLatin1(data) != text) // a character outside Latin-1 is no Code 39 character either
        return QString();
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return QString();
    symbol->symbology = BARCODE_CODE39;
    const int rc =
        ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
    // Codes below ZINT_ERROR are warnings, and the symbol is still usable.
    if (rc >= ZINT_ERROR || symbol->rows < 1)
        return QString();
    QString out;
    out.reserve(symbol->width);
    // Modules are packed eight to a byte, lowest bit first: module 10 is bit 2 of byte 1.
    for (int x = 0; x < symbol->width; ++x)
        out += ((symbol->encoded_data[0][x >> 3] >> (x & 7)) & 1) ? u'1' : u'0';
    return out;
}

QImage modulesImage(const QString &modules, int pixelsPerModule, int height)
{
    if (modules.isEmpty() || pixelsPerModule < 1 || height < 1)
        return QImage();
    QImage img(int(modules.size()) * pixelsPerModule, height, QImage::Format_Mono);
    img.setColorCount(2);
    img.setColor(0, qRgb(255, 255, 255));
    img.setColor(1, qRgb(0, 0, 0));
    img.fill(0);
    for (int k = 0; k < modules.size(); ++k)
        if (modules.at(k) == u'1')
            for (int x = k * pixelsPerModule; x < (k + 1) * pixelsPerModule; ++x)
                img.setPixel(x, 0, 1);
    // Every row is the first one.
    for (int y = 1; y < height; ++y)
        std::memcpy(img.scanLine(y), img.constScanLine(0), size_t(img.bytesPerLine()));
    return img;
}

BarSymbol code39Symbol(const QString &text, double pointSize, double spaceMm)
{
    BarSymbol s;
    const QString modules = code39Modules(text);
    if (modules.isEmpty() || pointSize <= 0)
        return s;
    const double height = pointSize * kMmPerPoint;
    double module = height / kModulesPerHeight;
    // The quiet modules count towards the fit but are in neither the image nor sizeMm, so the
    // margins are left to whoever places the symbol.
    const double needed = double(modules.size() + kCode39QuietModules);
    // Only the width shrinks. At 36 points the height is 12.7 mm and the module 0.635 mm; 120
    // needed modules take 76.2 mm, so in 60 mm the module becomes 0.5 mm. A spaceMm of 0 or less
    // sets no limit.
    if (spaceMm > 0 && module * needed > spaceMm)
        module = spaceMm / needed;
    // The image's height in pixels follows the module, so that painting it into sizeMm
    // scales both directions alike; sizeMm's height is then the rounded height.
    const int pixelsHigh = std::max(1, int(std::lround(height / module * BarSymbol::kPixelsPerModule)));
    s.image = modulesImage(modules, BarSymbol::kPixelsPerModule, pixelsHigh);
    s.moduleMm = module;
    s.sizeMm = QSizeF(module * modules.size(), pixelsHigh * module / BarSymbol::kPixelsPerModule);
    return s;
}

} // namespace tavrin
