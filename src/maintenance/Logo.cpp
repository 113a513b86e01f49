/*
 * Turns a picture into the bitmap used as the logo. The window size for a menu entry gives the
 * picture area, the picture is fitted and centred in that area, and the result is written as one
 * file. The functions keep no state, so the caller passes each result on to the next.
 */
#include "maintenance/Logo.h"

#include "data/Settings.h"

#include <QImageReader>
#include <QPainter>
#include <QSaveFile>

namespace tavrin {

namespace {
constexpr int kMenuBarHeight = 20;
}

QStringList logoScreenSizes()
{
    return {QStringLiteral("1 - 800 x 600"), QStringLiteral("2 - 1024 x 768"), QStringLiteral("3 - 1280 x 768"),
            QStringLiteral("4 - 1366 x 768")};
}

QSize logoWindowSize(int entry)
{
    switch (entry) {
    case 1:
        return {1024, 700};
    case 2:
        return {1280, 700};
    case 3:
        return {1366, 700};
    // Takes entry 0 and also any number outside 1 to 3, so the caller gets a usable size for every
    // value.
    default:
        return {800, 500};
    }
}

QSize logoPictureArea(const QSize &window)
{
    // An 800 × 500 window gives 800 × 480. A window lower than the menu bar gives height 0, which
    // renderLogo answers with a null image.
    return {window.width(), std::max(0, window.height() - kMenuBarHeight)};
}

QImage renderLogo(const QImage &picture, const QSize &area, const QColor &background)
{
    if (area.isEmpty())
        return QImage();
    QImage out(area, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so without this fill the margins would show garbage.
    out.fill(background);
    if (picture.isNull())
        return out;
    // Small pictures are enlarged too. A 400 × 400 picture in 800 × 480 becomes 480 × 480 at x =
    // (800 - 480) / 2 = 160, y = 0.
    const QSize fitted = picture.size().scaled(area, Qt::KeepAspectRatio);
    const QRect target(QPoint((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, picture);
    return out;
}

QString logoFilePath(const Settings &settings)
{
    return settings.filePath(QStringLiteral("templogo.bmp"));
}

bool saveLogo(const QImage &logo, const QString &path, QString *error)
{
    QSaveFile f(path);
    // The data reaches the real path at commit(). If an earlier step fails, the QSaveFile is
    // dropped uncommitted and the old file stays.
    if (f.open(QIODevice::WriteOnly) && logo.save(&f, "BMP") && f.commit())
        return true;
    if (error)
        *error = f.errorString();
    return false;
}

QString pictureFileFilter()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("Imagens (%1);;Bitmap (*.bmp);;JPEG (*.jpg *.jpeg);;Todos os arquivos (*)")
        .arg(patterns.join(u' '));
}

} // namespace tavrin
