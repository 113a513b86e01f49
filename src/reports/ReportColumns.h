#pragma once
// Column placement shared by the report documents: captions, bound fields and computed
// cells laid out along one list of columns.
#include "reports/engine/Report.h"

#include <QString>

#include <initializer_list>
#include <utility>

namespace tavrin::report {

struct Column {
    double x = 0, width = 0;
    Align align = Align::Left;
};

inline Font smallFont()
{
    return Font{.pointSize = 8};
}
inline Font boldFont()
{
    return Font{.pointSize = 8, .bold = true};
}

inline void addCaptions(Band &band, std::initializer_list<std::pair<QString, Column>> captions, double y,
                        const Font &font = boldFont(), double height = 4)
{
    for (const auto &[text, c] : captions)
        band.addLabel(text, {c.x, y, c.width, height}, c.align, font);
}
inline Item &addCell(Band &band, const Column &c, double y, const Font &font = smallFont(), double height = 4)
{
    return band.addLabel(QString(), {c.x, y, c.width, height}, c.align, font);
}
inline Item &addFieldCell(Band &band, const QString &field, const Column &c, double y, const Font &font = smallFont(),
                          double height = 4)
{
    return band.addField(field, {c.x, y, c.width, height}, c.align, font);
}

// A one-line column header between two rules, `width` wide.
inline void addRuledCaptions(Band &band, double width, std::initializer_list<std::pair<QString, Column>> captions)
{
    band.height = 6.5;
    band.addLine(0, 0.3, width, 0.3);
    addCaptions(band, captions, 1.2);
    band.addLine(0, 5.8, width, 0.3);
}

} // namespace tavrin::report
