#pragma once
// The label position adjustments of an installation: etiqueta1.INI (large labels) and
// etiqueta2.INI (small labels), one integer a line. Positions are report pixels (1/96
// inch), the top margin millimetres.
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace tavrin {

class Settings;

enum class LabelSheet { Large, Small };

struct AdjustmentLine {
    const char *caption;    // on the adjustment screen
    int reportDefault;      // what the report takes when the line is missing or not an integer
    const char *screenText; // what the screen shows when the file is missing, and "Restaurar Padrão"
};
const std::vector<AdjustmentLine> &adjustmentLines(LabelSheet sheet);

QString adjustmentFileName(LabelSheet sheet); // etiqueta1.INI, etiqueta2.INI
QString adjustmentFilePath(const Settings &settings, LabelSheet sheet);

// What the report uses: each line's integer, or that line's report default.
std::vector<int> reportAdjustments(const QString &path, LabelSheet sheet);

// What the adjustment screen shows: the file's lines as they stand (a missing line is
// empty; on the large sheet an empty line 7 or 8 shows its report default), or the screen
// defaults when there is no file.
QStringList screenAdjustments(const QString &path, LabelSheet sheet);
QStringList screenDefaults(LabelSheet sheet);
// Why the values typed cannot be stored, empty when they can: a row height of 0 or below, or
// a label that does not stand to the right of the one before it (every row or label would
// print on top of another). The message names the field; `line` is set to its index.
QString adjustmentError(LabelSheet sheet, const QStringList &values, int *line = nullptr);
// Writes the values, trimmed, one a line. False, with `error` set, when the file cannot be
// written; an earlier file is then left as it was.
bool writeAdjustments(const QString &path, const QStringList &values, QString *error = nullptr);

// 1/96 inch to millimetres.
inline double pixelsToMm(double pixels)
{
    return pixels * 25.4 / 96.0;
}

// The large labels' values, from reportAdjustments.
struct LargeLabelSetup {
    int rowHeight = 71;                        // pixels
    std::array<int, 4> left{8, 184, 360, 536}; // pixels
    int topMm = 7;
    int barcodePoints = 16;
    int textPoints = 7;
    static LargeLabelSetup from(const std::vector<int> &lines);
};

struct SmallLabelSetup {
    int rowHeight = 57;
    std::array<int, 5> left{4, 157, 309, 450, 588};
    int topMm = 12;
    static SmallLabelSetup from(const std::vector<int> &lines);
};

} // namespace tavrin
