#pragma once
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

namespace tavrin {

class Database;

// The stored photo: a 183 × 165 bitmap with the picture scaled proportionally into a
// 177 × 134 frame (the side that does not fill it cut to whole pixels) at column 0, row 18.
constexpr int kPhotoWidth = 183;
constexpr int kPhotoHeight = 165;
constexpr int kPhotoFrameWidth = 177;
constexpr int kPhotoFrameHeight = 134;
constexpr int kPhotoTop = 18;

// Where the picture lands in the bitmap.
QRect photoPlacement(const QSize &picture);
// The bitmap made from the picture over the background.
QImage makePhotoBitmap(const QImage &picture, const QColor &background);

// Deletes the product's photo at once.
void deletePhoto(Database &db, const QString &codigo);

// Reads the picture file, makes the bitmap, writes it to the working file `workFile`
// (overwritten each time) and stores that file's content as the product's photo, in place of
// the one it had, in one transaction. A file that is not a readable picture changes nothing
// (the stored photo stays) and answers false.
bool storePhotoFromFile(Database &db, const QString &codigo, const QString &pictureFile, const QString &workFile,
                        const QColor &background);

} // namespace tavrin
