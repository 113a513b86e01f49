#pragma once
#include "engine/Document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tavrin::report {

struct PdfOptions {
    // Reports are saved as uncompressed PDF. Qt's PDF engine always deflates its streams
    // (compression is a build-time switch of Qt), so writePdf inflates them afterwards.
    bool compress = false;
    int resolution = 600; // dpi of the PDF's user space inside Qt
};

// Every writer returns false (with `error` set when given) when the file cannot be written.
bool writePdf(const Document &doc, const QString &path, const PdfOptions &options = {}, QString *error = nullptr);

// Rewrites a PDF with every FlateDecode stream inflated and a fresh cross-reference table.
// Returns an empty array when the input is not a PDF this routine understands.
QByteArray inflatePdfStreams(const QByteArray &pdf);

// The fixed character grid of the text and RTF exports: a text's column is its position
// divided by charWidthMm; lines follow the items' vertical positions.
struct TextGrid {
    double charWidthMm = 1.9;
    double lineHeightMm = 4.2;
    bool rules = true; // horizontal lines become rows of '-'
};

// The lines of one page laid out on the grid.
QStringList pageLines(const Document &doc, int page, const TextGrid &grid = {});
// Every page's lines, pages separated by a form feed.
QString documentText(const Document &doc, const TextGrid &grid = {});

bool writeText(const Document &doc, const QString &path, const TextGrid &grid = {}, QString *error = nullptr);
// RTF: the text grid in a fixed-pitch font sized to the grid, one \page per page.
QByteArray documentRtf(const Document &doc, const TextGrid &grid = {});
bool writeRtf(const Document &doc, const QString &path, const TextGrid &grid = {}, QString *error = nullptr);

// .xlsx: one row per printed line, one column per distinct left edge of the texts.
// Right-aligned texts that read as regional numbers ("1.234,5") are written as numbers.
bool writeXlsx(const Document &doc, const QString &path, QString *error = nullptr);

} // namespace tavrin::report
