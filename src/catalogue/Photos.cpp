#include "catalogue/Photos.h"

#include "data/Database.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace tavrin {

QRect photoPlacement(const QSize &picture)
{
    const qint64 w = picture.width(), h = picture.height();
    if (w <= 0 || h <= 0)
        return {};
    if (w * kPhotoFrameHeight >= h * kPhotoFrameWidth) // wider than the frame: width fills it
        return {0, kPhotoTop, kPhotoFrameWidth, int(h * kPhotoFrameWidth / w)};
    return {0, kPhotoTop, int(w * kPhotoFrameHeight / h), kPhotoFrameHeight};
}

QImage makePhotoBitmap(const QImage &picture, const QColor &background)
{
    QImage out(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
    out.fill(background);
    const QRect place = photoPlacement(picture.size());
    if (!place.isEmpty()) {
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(place, picture);
    }
    return out;
}

void deletePhoto(Database &db, const QString &codigo)
{
    db.exec(QStringLiteral("DELETE FROM FOTOS WHERE CODIGO = ?"), {codigo.trimmed()});
}

bool storePhotoFromFile(Database &db, const QString &codigo, const QString &pictureFile, const QString &workFile,
                        const QColor &background)
{
    QImageReader reader(pictureFile);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    if (!makePhotoBitmap(picture, background).save(workFile, "BMP"))
        return false;
    QFile f(workFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    // Only a picture replaces the stored photo, and in one transaction: the old one is never
    // lost to a file that fails, and the row is written whole, never without its picture.
    db.unit([&](Tx &tx) {
        tx.exec(QStringLiteral("DELETE FROM FOTOS WHERE CODIGO = ?"), {codigo.trimmed()});
        tx.insert(QStringLiteral("FOTOS"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("Foto"))},
                                            {QStringLiteral("CODIGO"), codigo.trimmed()},
                                            {QStringLiteral("FOTO"), bytes}});
    });
    return true;
}

} // namespace tavrin
