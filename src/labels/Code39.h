#pragma once
// Code 39 symbols for the labels, encoded by zint. The start and stop characters ("*")
// are the encoder's own: pass the code without them.
#include <QImage>
#include <QSizeF>
#include <QString>

namespace tavrin {

// The modules of the symbol of `text` with its start and stop characters, "1" a dark
// module (narrow elements one module, wide ones two). Empty when the text is empty or
// holds a character Code 39 cannot carry; lower-case letters are carried as capitals.
QString code39Modules(const QString &text);

// A symbol ready to be placed on a label.
struct BarSymbol {
    static constexpr int kPixelsPerModule = 4;
    QImage image;  // black on white, kPixelsPerModule pixels per module, no quiet zone
    QSizeF sizeMm; // its printed size, in the image's proportions
    double moduleMm = 0;
    bool isNull() const { return image.isNull(); }
};

// The symbol at the size a bar-code font of `pointSize` points gives it: bars as tall as
// the point size, the narrow module a twentieth of that height, narrowed when needed so
// that the symbol and the quiet zone of ten modules a scanner needs after it fit in
// `spaceMm` (0: no limit). Null for text that code39Modules refuses.
BarSymbol code39Symbol(const QString &text, double pointSize, double spaceMm = 0);
inline constexpr int kCode39QuietModules = 10;

// The image of a module pattern, `pixelsPerModule` wide per module and `height` tall.
QImage modulesImage(const QString &modules, int pixelsPerModule, int height);

} // namespace tavrin
