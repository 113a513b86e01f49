/*
 * Reads, checks and writes the files of label positions, in which a value is known by its line
 * number alone. adjustmentLines gives the order and the defaults the rest relies on. For the
 * report, the file goes through reportAdjustments to a setup's from(), with defaults in place of
 * unusable lines; for the screen the text is kept as found. writeAdjustments does not call
 * adjustmentError, so a caller has to check the values before writing them.
 */
#include "labels/LabelAdjustments.h"

#include "data/Settings.h"

#include <QFile>
#include <QSaveFile>

#include <optional>

namespace tavrin {

namespace {

// A file that cannot be opened counts as not existing. The text "71\r\n8\r\n" splits into 71, 8
// and an empty tail, which is dropped; an empty file gives no lines but does exist.
QStringList fileLines(const QString &path, bool *exists)
{
    QFile f(path);
    *exists = f.open(QIODevice::ReadOnly);
    if (!*exists)
        return {};
    QString text = QString::fromLatin1(f.readAll());
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) // the line break that ends the last line
        lines.removeLast();
    return lines;
}

} // namespace

// An entry's position is its line number in the file and the index that from() reads, so entries
// cannot be moved or inserted here alone. The lists are static, so the returned reference stays
// valid.
const std::vector<AdjustmentLine> &adjustmentLines(LabelSheet sheet)
{
    static const std::vector<AdjustmentLine> large = {
        {"Distância de uma etiqueta para outra (Vertical)", 71, "69"},
        {"Distância da Etiqueta margem para 1 (Horizontal)", 8, "10"},
        {"Distância da Etiqueta 1 para a 2 (Horizontal)", 184, "180"},
        {"Distância da Etiqueta 2 para a 3 (Horizontal)", 360, "360"},
        {"Distância da Etiqueta 3 para a 4 (Horizontal)", 536, "536"},
        {"Alinhamento do top da Etiqueta (Vertical)", 7, "7"},
        {"Tamanho da fonte Codigo de Barra", 16, "20"},
        {"Tamanho da fonte dos Caracteres", 7, "6"},
    };
    // Lines 7 and 8 are kept for the screen; the report does not read them.
    static const std::vector<AdjustmentLine> small = {
        {"Distância de uma etiqueta para outra (Vertical)", 57, "57"},
        {"Distância da Etiqueta margem para 1 (Horizontal)", 4, "4"},
        {"Distância da Etiqueta 1 para a 2 (Horizontal)", 157, "109"},
        {"Distância da Etiqueta 2 para a 3 (Horizontal)", 309, "213"},
        {"Distância da Etiqueta 3 para a 4 (Horizontal)", 450, "322"},
        {"Distância da Etiqueta 4 para a 5 (Horizontal)", 588, "428"},
        {"Distância da Etiqueta 5 para a 6 (Horizontal)", 0, "534"},
        {"Distância da Etiqueta 6 para a 7 (Horizontal)", 0, "640"},
        {"Alinhamento do top da Etiqueta (Vertical)", 12, "12"},
    };
    return sheet == LabelSheet::Large ? large : small;
}

QString adjustmentFileName(LabelSheet sheet)
{
    return sheet == LabelSheet::Large ? QStringLiteral("etiqueta1.INI") : QStringLiteral("etiqueta2.INI");
}

QString adjustmentFilePath(const Settings &settings, LabelSheet sheet)
{
    return settings.filePath(adjustmentFileName(sheet));
}

QString adjustmentError(LabelSheet sheet, const QStringList &values, int *line)
{
    const auto &defs = adjustmentLines(sheet);
    // Gives nothing for a line that is missing or not an integer. Such a line passes the check,
    // because the report puts its default there.
    const auto number = [&](int i) {
        bool ok = false;
        const int v = values.value(i).trimmed().toInt(&ok);
        return ok ? std::optional<int>(v) : std::nullopt;
    };
    const auto refuse = [&](int i, const char *why) {
        if (line)
            *line = i;
        return QString::fromUtf8(defs[size_t(i)].caption) + QStringLiteral(": ") + QString::fromUtf8(why);
    };
    // Line 0 is the row height; lines 1.. the left edges of the places the report reads (a
    // report default of 0 marks a line kept for the screen only).
    if (const auto h = number(0); h && *h <= 0)
        return refuse(0, "o valor deve ser maior que zero.");
    // The last readable position, so an unreadable line is stepped over: with 8, blank, 184, the
    // third is compared with 8.
    std::optional<int> previous;
    for (int i = 1; i < int(defs.size()) && defs[size_t(i)].reportDefault > 0; ++i) {
        // On the large sheet this caption ends the left edges at index 5; on the small one the
        // default of 0 at index 6 does. Rewording the large sheet's caption would bring its top
        // margin into the comparison.
        if (QString::fromUtf8(defs[size_t(i)].caption).startsWith(QLatin1String("Alinhamento")))
            break;
        const auto left = number(i);
        if (left && previous && *left <= *previous)
            return refuse(i, "a etiqueta deve ficar à direita da anterior (valor maior que o da linha de cima).");
        if (left)
            previous = left;
    }
    return QString();
}

std::vector<int> reportAdjustments(const QString &path, LabelSheet sheet)
{
    bool exists = false;
    const QStringList lines = fileLines(path, &exists);
    std::vector<int> out;
    const auto &defs = adjustmentLines(sheet);
    for (size_t i = 0; i < defs.size(); ++i) {
        bool ok = false;
        // A missing line leaves ok false, so the result has one value per definition whatever the
        // file's length.
        const int v = i < size_t(lines.size()) ? lines.at(qsizetype(i)).trimmed().toInt(&ok) : 0;
        out.push_back(ok ? v : defs[i].reportDefault);
    }
    return out;
}

QStringList screenDefaults(LabelSheet sheet)
{
    QStringList out;
    for (const AdjustmentLine &l : adjustmentLines(sheet))
        out << QString::fromUtf8(l.screenText);
    return out;
}

QStringList screenAdjustments(const QString &path, LabelSheet sheet)
{
    bool exists = false;
    QStringList lines = fileLines(path, &exists);
    if (!exists)
        return screenDefaults(sheet);
    const auto &defs = adjustmentLines(sheet);
    while (lines.size() < qsizetype(defs.size()))
        lines << QString();
    lines = lines.mid(0, qsizetype(defs.size()));
    if (sheet == LabelSheet::Large)
        for (int i : {6, 7})
            if (lines.at(i).isEmpty())
                lines[i] = QString::number(defs[size_t(i)].reportDefault);
    return lines;
}

bool writeAdjustments(const QString &path, const QStringList &values, QString *error)
{
    // The bytes go to a temporary file that replaces the old one at commit; a failed or short
    // write skips the commit.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        QByteArray bytes;
        for (const QString &v : values)
            bytes += v.trimmed().toLatin1() + "\r\n";
        if (f.write(bytes) == bytes.size() && f.commit())
            return true;
    }
    if (error)
        *error = f.errorString();
    return false;
}

LargeLabelSetup LargeLabelSetup::from(const std::vector<int> &v)
{
    LargeLabelSetup s;
    // Too few values keep the member defaults, which equal the large sheet's report defaults.
    if (v.size() < 8)
        return s;
    s.rowHeight = v[0];
    s.left = {v[1], v[2], v[3], v[4]};
    s.topMm = v[5];
    s.barcodePoints = v[6];
    s.textPoints = v[7];
    return s;
}

SmallLabelSetup SmallLabelSetup::from(const std::vector<int> &v)
{
    SmallLabelSetup s;
    if (v.size() < 9)
        return s;
    s.rowHeight = v[0];
    s.left = {v[1], v[2], v[3], v[4], v[5]};
    // Values 6 and 7 are the two lines kept for the screen, so the top margin comes from 8.
    s.topMm = v[8];
    return s;
}

} // namespace tavrin
