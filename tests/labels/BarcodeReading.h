// Reading bar codes back from images with zxing-cpp, as a scanner would.
#pragma once
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QString>
#include <QStringList>

namespace tavrin::test {

// The texts of every bar code of `format` found in the image.
inline QStringList decodeAll(const QImage &image, ZXing::BarcodeFormat format)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(format);
    hints.setTryHarder(true);
    QStringList out;
    for (const ZXing::Result &r : ZXing::ReadBarcodes(view, hints))
        if (r.isValid())
            out << QString::fromStdString(r.text());
    return out;
}

// The one bar code of `format` in the image, or "" when none is read.
inline QString decodeOne(const QImage &image, ZXing::BarcodeFormat format)
{
    const QStringList all = decodeAll(image, format);
    return all.size() == 1 ? all.front() : QString();
}

// `image` on a white field `margin` pixels wide all round: the quiet zone a scanner needs.
inline QImage withQuietZone(const QImage &image, int margin)
{
    QImage out(image.width() + 2 * margin, image.height() + 2 * margin, QImage::Format_RGB32);
    out.fill(Qt::white);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out.setPixel(x + margin, y + margin, image.pixel(x, y));
    return out;
}

} // namespace tavrin::test
