/*
 * Turns a laid-out document into a PDF, plain text, RTF or an .xlsx workbook. The PDF is painted
 * at the items' own positions and can then be rewritten with its Flate streams inflated. The other
 * three formats first group a page's items into printed lines by height; text and RTF map
 * millimetres to character columns, while the workbook takes its columns from the left edges of
 * the texts. PDF, text and RTF are built whole in memory and saved in one step; the workbook goes
 * straight to its path through libxlsxwriter. The writers return false on failure and fill `error`
 * when the caller passed one.
 */
#include "engine/Export.h"

#include "data/Regional.h"
#include "engine/Paint.h"

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSaveFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace tavrin::report {

namespace {

bool saveBytes(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failure on
    // the way leaves an existing file at `path` as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

// ---- PDF stream inflation ----------------------------------------------------------

bool isSpace(char c)
{
    // The six white-space characters of PDF syntax, the null byte among them.
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// Reads an unsigned integer at `pos`, skipping leading blanks; -1 if none.
qint64 readInt(const QByteArray &b, qsizetype &pos)
{
    // The blanks are consumed even when no digit follows, so a caller that needs its old position
    // back must save it.
    while (pos < b.size() && isSpace(b[pos]))
        ++pos;
    qint64 v = -1;
    while (pos < b.size() && b[pos] >= '0' && b[pos] <= '9') {
        // The first digit replaces the -1 marker instead of being added to it: "17" goes -1, 1,
        // 17. That keeps a real 0 apart from "no number".
        v = (v < 0 ? 0 : v * 10) + (b[pos] - '0');
        ++pos;
    }
    return v;
}

// Inflates zlib data by retrying with a size guess four times larger each round, four rounds at
// most: 1000 bytes start at 6000, then 24000, 96000 and 384000. Small inputs start at 4096. An
// empty result means failure unless the input itself was empty.
QByteArray inflate(const QByteArray &zdata)
{
    // qUncompress wants the expected size in front, big-endian; it grows its buffer
    // when the guess is short, but a generous guess saves rounds.
    for (quint32 guess = quint32(std::max<qsizetype>(zdata.size() * 6, 4096)), round = 0; round < 4;
         ++round, guess *= 4) {
        QByteArray in;
        in.reserve(zdata.size() + 4);
        // The four size bytes, highest first: a guess of 6000 is 0x1770 and goes in as 00 00 17
        // 70.
        in.append(char((guess >> 24) & 0xff));
        in.append(char((guess >> 16) & 0xff));
        in.append(char((guess >> 8) & 0xff));
        in.append(char(guess & 0xff));
        in.append(zdata);
        QByteArray out = qUncompress(in);
        if (!out.isEmpty() || zdata.isEmpty())
            return out;
    }
    return QByteArray();
}

// One indirect object as the byte range from `offset` up to, but not including, `end`. The range
// covers its "n g obj" header as well as its body.
struct PdfObject {
    int number = 0;
    qsizetype offset = 0;
    qsizetype end = 0;
};

} // namespace

// Rewrites a PDF with its plain Flate streams inflated and a new cross-reference table, because
// every object after a grown stream moves. Object numbers stay the same, so references between
// objects remain valid. Returns an empty array as soon as the structure is not what it expects;
// writePdf then keeps the compressed bytes.
QByteArray inflatePdfStreams(const QByteArray &pdf)
{
    if (!pdf.startsWith("%PDF"))
        return QByteArray();
    // The search runs from the end, since the closing startxref is the one that counts and the
    // same word could occur inside a stream. The 9 added below is the length of the keyword.
    const qsizetype sx = pdf.lastIndexOf("startxref");
    if (sx < 0)
        return QByteArray();
    qsizetype pos = sx + 9;
    const qint64 xrefOffset = readInt(pdf, pos);
    // Only a plain table begins with "xref" at this offset; a PDF that keeps its cross-references
    // in a stream is turned away here.
    if (xrefOffset <= 0 || xrefOffset >= pdf.size() || pdf.mid(xrefOffset, 4) != "xref")
        return QByteArray();

    // The classic cross-reference table Qt writes: subsections of 20-byte entries.
    std::vector<PdfObject> objects;
    pos = xrefOffset + 4;
    // Each subsection starts with its first object number and its entry count. The word "trailer"
    // yields no number, which ends the loop; the position goes back so that the search for
    // "trailer" below starts before it.
    for (;;) {
        const qsizetype save = pos;
        const qint64 first = readInt(pdf, pos);
        const qint64 count = readInt(pdf, pos);
        if (first < 0 || count < 0) {
            pos = save;
            break;
        }
        for (qint64 i = 0; i < count; ++i) {
            const qint64 off = readInt(pdf, pos);
            readInt(pdf, pos); // generation
            while (pos < pdf.size() && isSpace(pdf[pos]))
                ++pos;
            if (pos >= pdf.size())
                return QByteArray();
            const char kind = pdf[pos++];
            // 'n' marks an object in use; free entries ('f') hold no bytes in the file and are
            // left out.
            if (kind == 'n' && off > 0)
                objects.push_back({int(first + i), qsizetype(off), 0});
        }
    }
    const qsizetype trailer = pdf.indexOf("trailer", pos);
    if (trailer < 0 || objects.empty())
        return QByteArray();
    // The table gives only where objects start. In file order, an object ends where the next one
    // starts, and the last one ends at the table itself.
    std::sort(objects.begin(), objects.end(),
              [](const PdfObject &a, const PdfObject &b) { return a.offset < b.offset; });
    for (size_t i = 0; i < objects.size(); ++i)
        objects[i].end = i + 1 < objects.size() ? objects[i + 1].offset : qsizetype(xrefOffset);

    // The map points into `objects`, so the vector must not be sorted or grown from here on.
    std::map<int, const PdfObject *> byNumber;
    for (const PdfObject &o : objects)
        byNumber[o.number] = &o;
    // Reads the value of an object that holds just an integer: "12 0 obj 345 endobj" gives 345.
    // Returns -1 when the object is absent or has no number, which the length check below refuses.
    auto intObject = [&](int number) -> qint64 {
        auto it = byNumber.find(number);
        if (it == byNumber.end())
            return -1;
        qsizetype p = pdf.indexOf("obj", it->second->offset);
        if (p < 0 || p >= it->second->end)
            return -1;
        p += 3;
        return readInt(pdf, p);
    };

    QByteArray out;
    out.reserve(pdf.size() * 3);
    // Whatever precedes the first object, the %PDF line included, is kept as it is.
    out.append(pdf.left(objects.front().offset));
    std::map<int, qsizetype> newOffsets;
    // Group 1 is either the length or an object number; group 2 tells which. "/Length 345" is 345
    // bytes, while "/Length 12 0 R" says that object 12 holds the length.
    static const QRegularExpression lengthRe(QStringLiteral("/Length\\s+(\\d+)(\\s+(\\d+)\\s+R)?"));

    for (const PdfObject &o : objects) {
        const QByteArray raw = pdf.mid(o.offset, o.end - o.offset);
        // Taken before this object is appended, so it is the object's position in the new file.
        newOffsets[o.number] = out.size();
        // The stream keyword follows the dictionary's closing ">>".
        qsizetype sk = -1;
        // The word may also occur in "endstream" or in a text. It counts only after a blank or
        // '>', before a line end, and with a ">>" somewhere earlier; in "endstream" the preceding
        // 'd' rules it out.
        for (qsizetype from = 0;;) {
            const qsizetype k = raw.indexOf("stream", from);
            if (k < 0)
                break;
            const bool before = k > 0 && (isSpace(raw[k - 1]) || raw[k - 1] == '>');
            const bool after = k + 6 < raw.size() && (raw[k + 6] == '\n' || raw[k + 6] == '\r');
            if (before && after && raw.lastIndexOf(">>", k) >= 0) {
                sk = k;
                break;
            }
            from = k + 6;
        }
        const QByteArray dictPart = sk >= 0 ? raw.left(sk) : QByteArray();
        // Objects without a stream, with another filter, with a filter array or with decode
        // parameters are copied unchanged. Decode parameters can call for a further step after
        // inflation, which is not done here.
        if (sk < 0 || !dictPart.contains("/FlateDecode") || dictPart.contains("/DecodeParms") ||
            dictPart.contains("/Filter [")) {
            out.append(raw);
            if (!raw.endsWith('\n'))
                out.append('\n');
            continue;
        }
        const QString dictText = QString::fromLatin1(dictPart);
        const auto m = lengthRe.match(dictText);
        if (!m.hasMatch())
            return QByteArray();
        qint64 length = m.captured(1).toLongLong();
        if (m.capturedLength(2) > 0)
            length = intObject(int(length));
        // Skips the line end after the keyword, CR LF or LF alone, which is not part of the data.
        // Reading this byte is in range because the search required one to follow the keyword.
        qsizetype dataStart = sk + 6;
        if (raw[dataStart] == '\r')
            ++dataStart;
        if (dataStart < raw.size() && raw[dataStart] == '\n')
            ++dataStart;
        if (length < 0 || dataStart + length > raw.size())
            return QByteArray();
        const QByteArray data = inflate(raw.mid(dataStart, length));
        // One stream that does not inflate gives up the whole rewrite, so the result is never a
        // mix with a damaged object.
        if (data.isEmpty() && length > 0)
            return QByteArray();

        QString dict = dictText;
        // The length must be replaced before the filter is removed: the match positions belong to
        // the unchanged text, and a removal ahead of them would shift them. Latin-1 maps one byte
        // to one character, so the rest of the dictionary comes back byte for byte.
        dict.replace(m.capturedStart(0), m.capturedLength(0), QStringLiteral("/Length %1").arg(data.size()));
        static const QRegularExpression filterRe(QStringLiteral("/Filter\\s*/FlateDecode"));
        dict.remove(filterRe);
        // The dictionary part still carries the "n g obj" header, so only the end of the object
        // has to be added. The line end before "endstream" is not counted in /Length.
        out.append(dict.toLatin1());
        out.append("stream\n");
        out.append(data);
        out.append("\nendstream\nendobj\n");
    }

    const int maxObject = byNumber.rbegin()->first;
    const qsizetype newXref = out.size();
    out.append("xref\n0 " + QByteArray::number(maxObject + 1) + "\n");
    out.append("0000000000 65535 f \n");
    // The table is written as one run from 0 to the highest number, with gaps marked free. An
    // entry must be exactly 20 bytes: ten digits, a blank, five digits, a blank, the letter, a
    // blank and the line feed.
    for (int n = 1; n <= maxObject; ++n) {
        auto it = newOffsets.find(n);
        if (it == newOffsets.end())
            out.append("0000000000 00000 f \n");
        else
            out.append(QByteArray::number(qlonglong(it->second)).rightJustified(10, '0') + " 00000 n \n");
    }
    // The trailer refers to objects by number, so its dictionary can be copied; only the table's
    // own position after startxref is new.
    out.append(pdf.mid(trailer, sx - trailer));
    out.append("startxref\n" + QByteArray::number(qlonglong(newXref)) + "\n%%EOF\n");
    return out;
}

// Paints the pages into memory first, so that the streams can still be inflated before anything
// reaches the disk.
bool writePdf(const Document &doc, const QString &path, const PdfOptions &options, QString *error)
{
    QByteArray bytes;
    {
        // The block ends the writer and the buffer before `bytes` is read or replaced below, as
        // the buffer works directly on that array.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(options.resolution);
        writer.setCreator(QStringLiteral("Tavrin"));
        writer.setTitle(doc.title);
        const QPageSize size = doc.setup.pageSize();
        // The margins are zero because item coordinates start at the paper's corner and already
        // contain them; page margins here would shift everything a second time.
        writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter p;
        if (!p.begin(&writer)) {
            if (error)
                *error = QStringLiteral("Não foi possível gerar o PDF");
            return false;
        }
        // Device units per millimetre: a resolution of 254 dots per inch gives 10.
        const double upm = options.resolution / 25.4;
        for (int i = 0; i < doc.pageCount(); ++i) {
            // The writer opens with a first page, so a new one is needed only from the second on.
            if (i > 0)
                writer.newPage();
            paintPage(p, doc, i, upm);
        }
        p.end();
    }
    if (!options.compress) {
        const QByteArray plain = inflatePdfStreams(bytes);
        if (!plain.isEmpty())
            bytes = plain; // otherwise the compressed file is still a good PDF
    }
    return saveBytes(path, bytes, error);
}

// ---- the text grid -----------------------------------------------------------------

namespace {

// Items of one printed line. `y` is that of the first item put in: the vertical centre for texts,
// the top edge for rules. The items point into the page, which must outlive the line.
struct GridLine {
    double y = 0;
    bool rule = false;
    std::vector<const DocItem *> items;
};

// Groups a page's items into lines from top to bottom, each ordered from left to right. Blank
// texts and rules without width are dropped, and texts and rules never share a line.
std::vector<GridLine> gridLines(const DocPage &page, bool texts, bool rules)
{
    std::vector<std::pair<double, const DocItem *>> sorted;
    sorted.reserve(page.items.size());
    for (const DocItem &it : page.items) {
        if (texts && it.kind == DocItem::Kind::Text && !it.text.trimmed().isEmpty())
            sorted.emplace_back(it.rect.center().y(), &it);
        else if (rules && it.kind == DocItem::Kind::Line && it.rect.width() > 0)
            sorted.emplace_back(it.rect.top(), &it);
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return a.first < b.first || (a.first == b.first && a.second->rect.left() < b.second->rect.left());
    });
    constexpr double tolerance = 1.4; // mm: texts of one printed line differ less than this
    std::vector<GridLine> lines;
    for (const auto &[y, it] : sorted) {
        const bool rule = it->kind == DocItem::Kind::Line;
        // The distance is measured from the line's first item, not the latest, so a line cannot
        // creep downwards: centres at 10.0, 11.0 and 12.0 mm make two lines, since 12.0 is 2.0
        // away from 10.0.
        if (!lines.empty() && lines.back().rule == rule && y - lines.back().y <= (rule ? 0.3 : tolerance))
            lines.back().items.push_back(it);
        else
            lines.push_back(GridLine{y, rule, {it}});
    }
    // Items joined a line in order of height, so a text slightly higher but further right may have
    // come first; this restores the order across the page.
    for (GridLine &l : lines)
        std::stable_sort(l.items.begin(), l.items.end(),
                         [](const DocItem *a, const DocItem *b) { return a->rect.left() < b->rect.left(); });
    return lines;
}

// Lays one line out in fixed-width characters. Texts are placed from left to right, and one that
// would touch an earlier text is moved behind everything written so far.
QString renderGridLine(const GridLine &line, double marginLeft, const TextGrid &g)
{
    QString s;
    std::vector<bool> taken; // the columns a text was written to, its inner blanks included
    // With a 10 mm margin and characters 2.5 mm wide, x = 35 mm is column 10. An item inside the
    // margin gives a negative column, which is raised to 0 before use.
    auto col = [&](double x) { return int(std::lround((x - marginLeft) / g.charWidthMm)); };
    for (const DocItem *it : line.items) {
        if (line.rule) {
            // A rule shorter than one character still gets a single dash.
            const int a = std::max(0, col(it->rect.left())), b = std::max(a + 1, col(it->rect.right()));
            if (s.size() < b)
                s = s.leftJustified(b, u' ');
            for (int i = a; i < b; ++i)
                s[i] = u'-';
            continue;
        }
        const QString text = it->text.trimmed();
        const int len = int(text.size());
        int c = 0;
        switch (it->align) {
        case Align::Left:
            c = col(it->rect.left());
            break;
        case Align::Right:
            // A right edge at column 20 puts a text of six characters in columns 14 to 19.
            c = col(it->rect.right()) - len;
            break;
        case Align::Center:
            c = col(it->rect.center().x()) - len / 2;
            break;
        }
        c = std::max(c, 0);
        // Never write over (or into the blanks of) what is already on the line, nor right
        // against it: texts of different columns keep at least one blank between them.
        int used = int(taken.size());
        while (used > 0 && !taken[size_t(used - 1)])
            --used;
        bool clash = false;
        // Checks one column more on either side, which is what keeps the blank between neighbours.
        // With "Total" in columns 0 to 4, a text wanting column 4 clashes and moves to 6, leaving
        // 5 blank.
        for (int i = std::max(0, c - 1); i < std::min(used, c + len + 1); ++i)
            if (taken[size_t(i)])
                clash = true;
        if (clash)
            c = used + 1;
        if (s.size() < c + len)
            s = s.leftJustified(c + len, u' ');
        s.replace(c, len, text);
        if (taken.size() < size_t(c + len))
            taken.resize(size_t(c + len), false);
        // The whole span is marked, so a blank inside a text does not look like free room.
        std::fill(taken.begin() + c, taken.begin() + c + len, true);
    }
    while (s.endsWith(u' '))
        s.chop(1);
    return s;
}

} // namespace

// The page as lines of text, with empty ones where the layout leaves vertical space. A page number
// out of range gives an empty list.
QStringList pageLines(const Document &doc, int page, const TextGrid &grid)
{
    QStringList out;
    if (page < 0 || page >= doc.pageCount())
        return out;
    const auto lines = gridLines(doc.pages[static_cast<size_t>(page)], true, grid.rules);
    double lastY = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            // A step of 12 mm at 4 mm per line is three lines, so two are blank. Lines closer than
            // the grid's height would give a negative count, hence the lower limit; the upper one
            // cuts large gaps to four.
            const int blanks = int(std::lround((lines[i].y - lastY) / grid.lineHeightMm)) - 1;
            for (int b = 0; b < std::clamp(blanks, 0, 4); ++b)
                out << QString();
        }
        out << renderGridLine(lines[i], doc.setup.marginLeft, grid);
        lastY = lines[i].y;
    }
    return out;
}

// Joins the pages with a form feed between them and none after the last.
QString documentText(const Document &doc, const TextGrid &grid)
{
    QString text;
    for (int p = 0; p < doc.pageCount(); ++p) {
        if (p > 0)
            text += u'\f';
        for (const QString &l : pageLines(doc, p, grid)) {
            text += l;
            text += u'\n';
        }
    }
    return text;
}

bool writeText(const Document &doc, const QString &path, const TextGrid &grid, QString *error)
{
    return saveBytes(path, documentText(doc, grid).toUtf8(), error);
}

namespace {
QByteArray rtfEscape(const QString &s)
{
    QByteArray out;
    out.reserve(s.size() + 8);
    for (QChar ch : s) {
        const ushort u = ch.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out.append('\\');
            out.append(char(u));
        } else if (u >= 32 && u < 128) {
            out.append(char(u));
        } else if (u >= 128) {
            out.append("\\u" + QByteArray::number(qint16(u)) + "?");
        }
    }
    return out;
}
} // namespace

// Writes the same lines as the text export, in a fixed-width font sized so that the character
// columns keep their width on paper.
QByteArray documentRtf(const Document &doc, const TextGrid &grid)
{
    constexpr double twipsPerMm = 1440.0 / 25.4;
    // \fs counts half points: characters 2.54 mm wide give 24, a 12 point font.
    const QSizeF size = doc.pageSizeMm();
    // Courier's advance is 0.6 em: the font size that makes one character charWidthMm wide.
    const int halfPoints = int(std::lround(2 * grid.charWidthMm / 0.6 / 25.4 * 72.0));
    const int lineTwips = int(std::lround(grid.lineHeightMm * 0.95 * twipsPerMm));
    auto tw = [&](double mm) { return QByteArray::number(int(std::lround(mm * twipsPerMm))); };
    QByteArray r;
    r += "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset0 Courier New;}}\n";
    r += "\\paperw" + tw(size.width()) + "\\paperh" + tw(size.height()) + "\\margl" + tw(doc.setup.marginLeft) +
         "\\margr" + tw(doc.setup.marginRight) + "\\margt" + tw(doc.setup.marginTop) + "\\margb" +
         tw(doc.setup.marginBottom) + "\n";
    // A negative \sl sets an exact line height rather than a minimum. \plain resets the character
    // format, so the font and size are repeated for each paragraph. The final blank ends the last
    // control word and is not printed.
    const QByteArray para = "\\pard\\plain\\f0\\fs" + QByteArray::number(halfPoints) + "\\sl-" +
                            QByteArray::number(lineTwips) + "\\slmult0 ";
    for (int p = 0; p < doc.pageCount(); ++p) {
        if (p > 0)
            r += "\\page\n";
        for (const QString &l : pageLines(doc, p, grid))
            r += para + rtfEscape(l) + "\\par\n";
    }
    r += "}\n";
    return r;
}

bool writeRtf(const Document &doc, const QString &path, const TextGrid &grid, QString *error)
{
    return saveBytes(path, documentRtf(doc, grid), error);
}

// ---- .xlsx -------------------------------------------------------------------------

namespace {

// A text read as a number, with the decimals and grouping it was printed with so that the cell can
// look the same. `ok` false means the text stays a text.
struct NumberText {
    bool ok = false;
    double value = 0;
    int decimals = 0;
    bool grouped = false;
};

// Accepts only a complete number in the regional notation. With '.' for thousands and ',' for
// decimals, "1.234,50" gives 1234.5, grouped, two decimals; "12.34" is refused because a group
// needs three digits.
NumberText readRegionalNumber(const QString &text)
{
    const Regional &reg = Regional::current();
    const QString t = QRegularExpression::escape(QString(reg.thousandsSeparator));
    const QString d = QRegularExpression::escape(QString(reg.decimalSeparator));
    // Leading zeros ("000123") mean a code, not a number. Compiled once per separators.
    static thread_local QString lastKey;
    static thread_local QRegularExpression re;
    if (lastKey != t + d) {
        lastKey = t + d;
        re = QRegularExpression(QStringLiteral("^-?(0|[1-9]\\d{0,2}(%1\\d{3})+|[1-9]\\d*)(%2(\\d+))?$").arg(t, d));
    }
    const auto m = re.match(text.trimmed());
    NumberText n;
    if (!m.hasMatch())
        return n;
    QString s = text.trimmed();
    n.grouped = s.contains(reg.thousandsSeparator);
    s.remove(reg.thousandsSeparator);
    s.replace(reg.decimalSeparator, u'.');
    n.value = s.toDouble(&n.ok);
    n.decimals = int(m.captured(4).size());
    return n;
}

} // namespace

// Writes the report as a single sheet, its pages one below the other. The columns are worked out
// over the whole document first, so they are the same for every page.
bool writeXlsx(const Document &doc, const QString &path, QString *error)
{
    // Columns: the distinct left edges of every text, close ones merged.
    std::vector<double> edges;
    for (const DocPage &p : doc.pages)
        for (const DocItem &it : p.items)
            if (it.kind == DocItem::Kind::Text && !it.text.trimmed().isEmpty())
                edges.push_back(it.rect.left());
    std::sort(edges.begin(), edges.end());
    std::vector<double> columns;
    // An edge is compared with the one that opened the column: 10.0 and 10.6 mm share a column,
    // while 11.2 opens another, being 1.2 away from 10.0.
    for (double e : edges)
        if (columns.empty() || e - columns.back() > 1.0)
            columns.push_back(e);
    // The last column that starts at or before x, so an edge merged above finds the column it was
    // merged into.
    auto columnOf = [&](double x) {
        auto it = std::upper_bound(columns.begin(), columns.end(), x + 1e-9);
        return it == columns.begin() ? 0 : int(it - columns.begin()) - 1;
    };

    const QByteArray file = QFile::encodeName(path);
    // Rows are written in order, so the constant-memory mode keeps big reports cheap.
    lxw_workbook_options wbOptions{};
    wbOptions.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(file.constData(), &wbOptions);
    if (!wb) {
        if (error)
            *error = QStringLiteral("Não foi possível criar %1").arg(path);
        return false;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Relatorio");
    worksheet_set_paper(ws, doc.setup.paper == PageSetup::Paper::A4 ? 9 : 1);
    worksheet_set_portrait(ws);
    // Widths follow the distance to the next column, about 1.9 mm per character.
    const double right = doc.pageSizeMm().width() - doc.setup.marginRight;
    for (size_t c = 0; c < columns.size(); ++c) {
        const double next = c + 1 < columns.size() ? columns[c + 1] : right;
        // A column 38 mm from the next becomes 20 characters wide; the last one reaches to the
        // right margin, and none is narrower than 4.
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::max(4.0, (next - columns[c]) / 1.9), nullptr);
    }

    std::map<std::pair<int, QString>, lxw_format *> formats; // (bold/align bits, number format)
    // Cells that look alike share one format, instead of adding one to the workbook per cell. The
    // workbook owns the formats and frees them when it is closed.
    auto formatFor = [&](const DocItem &it, const QString &numFormat) {
        const bool bold = it.font < doc.fonts.size() && doc.fonts[it.font].bold;
        // The alignment takes the two low bits and bold the third: bold and right-aligned is 4 | 1
        // = 5.
        const int key = (bold ? 4 : 0) | int(it.align);
        auto found = formats.find({key, numFormat});
        if (found != formats.end())
            return found->second;
        lxw_format *f = workbook_add_format(wb);
        if (bold)
            format_set_bold(f);
        if (it.align == Align::Right)
            format_set_align(f, LXW_ALIGN_RIGHT);
        else if (it.align == Align::Center)
            format_set_align(f, LXW_ALIGN_CENTER);
        if (!numFormat.isEmpty())
            format_set_num_format(f, numFormat.toUtf8().constData());
        formats[{key, numFormat}] = f;
        return f;
    };

    lxw_row_t row = 0;
    bool ok = true;
    for (const DocPage &page : doc.pages) {
        for (const GridLine &line : gridLines(page, true, false)) {
            // The break leaves this page only; later pages stop at their first line in the same
            // way. The workbook is still closed and saved with the rows that fit.
            if (row >= LXW_ROW_MAX) {
                ok = false;
                break;
            }
            // Two texts that fall in one cell share it.
            std::map<int, std::pair<QString, const DocItem *>> cells;
            for (const DocItem *it : line.items) {
                auto &cell = cells[columnOf(it->rect.left())];
                cell.first = cell.first.isEmpty() ? it->text.trimmed() : cell.first + u' ' + it->text.trimmed();
                // The first text of a cell decides its font and alignment, also for texts joined
                // to it.
                if (!cell.second)
                    cell.second = it;
            }
            for (const auto &[c, cell] : cells) {
                const DocItem &it = *cell.second;
                // Only right-aligned cells are tried as numbers. Two numbers joined in one cell
                // are separated by a blank, which the pattern refuses unless it is the thousands
                // separator.
                const NumberText n = it.align == Align::Right ? readRegionalNumber(cell.first) : NumberText();
                if (n.ok) {
                    // Format codes use ',' and '.' whatever the region, and the spreadsheet
                    // program shows its own separators: "1.234,50" is stored as 1234.5 with
                    // "#,##0.00".
                    QString fmt = n.grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
                    if (n.decimals > 0)
                        fmt += u'.' + QString(n.decimals, u'0');
                    worksheet_write_number(ws, row, lxw_col_t(c), n.value, formatFor(it, fmt));
                } else {
                    worksheet_write_string(ws, row, lxw_col_t(c), cell.first.toUtf8().constData(),
                                           formatFor(it, QString()));
                }
            }
            ++row;
        }
    }
    // Closing is what assembles the file and frees the workbook with its sheet and formats, so
    // nothing obtained from `wb` may be used afterwards.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR) {
        if (error)
            *error = QString::fromUtf8(lxw_strerror(err));
        return false;
    }
    // A sheet cut at the row limit is reported as a failure although the file exists, so a caller
    // must not take false to mean that nothing was written.
    if (!ok && error)
        *error = QStringLiteral("A planilha foi cortada no limite de linhas");
    return ok;
}

} // namespace tavrin::report
