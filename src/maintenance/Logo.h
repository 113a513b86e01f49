#pragma once
// The company logo of the main window, made by the logo screen from a picture the operator
// chooses: the picture as the screen shows it, fitted into the picture area and centred,
// with the margins around it.
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace tavrin {

class Settings;

// "Tamanho do video": the entries and the window size each gives ("1 - 800 x 600" is
// 800 × 500, the size on opening).
QStringList logoScreenSizes();
QSize logoWindowSize(int entry); // entry 0..3

// The picture area of a window of `window` size: its width, and its height less the
// 20 pixels of the menu bar.
QSize logoPictureArea(const QSize &window);

// `picture` scaled to fit `area` keeping its proportions and centred on `background`.
QImage renderLogo(const QImage &picture, const QSize &area, const QColor &background);

// The logo file the main window shows ("TempLogo.bmp" in the installation folder; the
// main window's spelling, so that both name the same file where names are case-sensitive).
QString logoFilePath(const Settings &settings);

// Saves the logo as a Windows bitmap, whole or not at all. False, with `error` set, when it
// cannot be written; the earlier logo is then kept.
bool saveLogo(const QImage &logo, const QString &path, QString *error = nullptr);

// The file dialog's choice of pictures: every format the program reads.
QString pictureFileFilter();

} // namespace tavrin
