#include "catalogue/import/SheetFile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <QXmlStreamReader>

#include <csv.h>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>

namespace tavrin {

namespace {

// What a workbook part may unpack to: a sheet of 100,000 products is a few tens of MB; past
// this the file is no spreadsheet of products (or a compressed bomb).
constexpr zip_uint64_t kMaxPartBytes = 512u * 1024u * 1024u;

QString fileName(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).fileName());
}

// Windows-1252 places these characters at 0x80-0x9F; the five unused codes stay controls.
constexpr char16_t kWin1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                       0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeWin1252(const QByteArray &bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out.append(b >= 0x80 && b < 0xA0 ? QChar(kWin1252High[b - 0x80]) : QChar(char16_t(b)));
    }
    return out;
}

// The separator is the one of ";", tab and "," the header line holds most often, outside
// quotes; ";" when there is a tie or none (one column).
char detectSeparator(const QString &text)
{
    int semicolons = 0, tabs = 0, commas = 0;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && (c == u'\n' || c == u'\r'))
            break;
        else if (!quoted && c == u';')
            ++semicolons;
        else if (!quoted && c == u'\t')
            ++tabs;
        else if (!quoted && c == u',')
            ++commas;
    }
    if (tabs > semicolons && tabs >= commas)
        return '\t';
    if (commas > semicolons && commas > tabs)
        return ',';
    return ';';
}

struct CsvCollector {
    Sheet *sheet = nullptr;
    std::vector<SheetCell> cells;
    int line = 0;
    bool headerDone = false;
};

void csvField(void *data, size_t len, void *user)
{
    auto *c = static_cast<CsvCollector *>(user);
    c->cells.push_back({QString::fromUtf8(static_cast<const char *>(data), qsizetype(len)), std::nullopt});
}

bool blank(const std::vector<SheetCell> &cells)
{
    for (const SheetCell &c : cells)
        if (!c.text.trimmed().isEmpty())
            return false;
    return true;
}

void keepRow(Sheet &sheet, std::vector<SheetCell> &&cells, int line, bool &headerDone)
{
    if (!headerDone) {
        for (const SheetCell &c : cells)
            sheet.header << c.text.trimmed();
        headerDone = true;
        return;
    }
    if (blank(cells))
        return;
    sheet.rows.push_back({line, std::move(cells)});
}

void csvRow(int, void *user)
{
    auto *c = static_cast<CsvCollector *>(user);
    ++c->line;
    keepRow(*c->sheet, std::move(c->cells), c->line, c->headerDone);
    c->cells.clear();
}

int onlyBlank(unsigned char c)
{
    return c == ' ' ? 1 : 0;
}

// ---- .xlsx ----

struct ZipCloser {
    void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

ZipHandle openWorkbook(const QString &path)
{
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        throw SheetError(QStringLiteral("O arquivo %1 não é uma planilha .xlsx que se possa ler.").arg(fileName(path)));
    return ZipHandle(z);
}

// One part of the workbook, empty when it is missing and `required` is false.
QByteArray readPart(zip_t *z, const QString &name, const QString &path, bool required)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, name.toUtf8().constData(), 0, &st) != 0) {
        if (required)
            throw SheetError(QStringLiteral("A planilha %1 está incompleta (falta %2).").arg(fileName(path), name));
        return {};
    }
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartBytes)
        throw SheetError(QStringLiteral("A planilha %1 é grande demais para ser lida.").arg(fileName(path)));
    zip_file_t *f = zip_fopen(z, name.toUtf8().constData(), 0);
    if (!f)
        throw SheetError(QStringLiteral("A planilha %1 está danificada (%2).").arg(fileName(path), name));
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    if (got < 0 || zip_uint64_t(got) != st.size)
        throw SheetError(QStringLiteral("A planilha %1 está danificada (%2).").arg(fileName(path), name));
    return bytes;
}

void refuseDtd(QXmlStreamReader &xml, const QString &path)
{
    if (xml.tokenType() == QXmlStreamReader::DTD)
        throw SheetError(
            QStringLiteral("A planilha %1 traz uma declaração de documento e foi recusada.").arg(fileName(path)));
}

void checkXml(const QXmlStreamReader &xml, const QString &path, const QString &part)
{
    if (xml.hasError())
        throw SheetError(
            QStringLiteral("A planilha %1 está danificada (%2: %3).").arg(fileName(path), part, xml.errorString()));
}

struct WorkbookSheet {
    QString name;
    QString part; // "xl/worksheets/sheet1.xml"
};

struct Workbook {
    std::vector<WorkbookSheet> sheets;
    bool date1904 = false;
};

Workbook readWorkbook(zip_t *z, const QString &path)
{
    QHash<QString, QString> targets;
    {
        QXmlStreamReader xml(readPart(z, QStringLiteral("xl/_rels/workbook.xml.rels"), path, true));
        while (!xml.atEnd()) {
            xml.readNext();
            refuseDtd(xml, path);
            if (xml.isStartElement() && xml.name() == u"Relationship") {
                QString target = xml.attributes().value(QLatin1String("Target")).toString();
                if (target.startsWith(u'/'))
                    target = target.mid(1);
                else
                    target = QStringLiteral("xl/") + target;
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(), QDir::cleanPath(target));
            }
        }
        checkXml(xml, path, QStringLiteral("workbook.xml.rels"));
    }
    Workbook wb;
    QXmlStreamReader xml(readPart(z, QStringLiteral("xl/workbook.xml"), path, true));
    while (!xml.atEnd()) {
        xml.readNext();
        refuseDtd(xml, path);
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"workbookPr") {
            const auto v = xml.attributes().value(QLatin1String("date1904"));
            wb.date1904 = v == u"1" || v == u"true";
        } else if (xml.name() == u"sheet") {
            QString rid;
            for (const QXmlStreamAttribute &a : xml.attributes())
                if (a.name() == u"id")
                    rid = a.value().toString();
            wb.sheets.push_back({xml.attributes().value(QLatin1String("name")).toString(), targets.value(rid)});
        }
    }
    checkXml(xml, path, QStringLiteral("workbook.xml"));
    if (wb.sheets.empty())
        throw SheetError(QStringLiteral("A planilha %1 não tem nenhuma folha.").arg(fileName(path)));
    return wb;
}

// The text of <si> or <is>: its <t> runs joined, phonetic runs left out.
QString richText(QXmlStreamReader &xml, QStringView end)
{
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"rPh") {
            xml.skipCurrentElement();
        } else if (xml.isStartElement() && xml.name() == u"t") {
            text += xml.readElementText();
        } else if (xml.isEndElement() && xml.name() == end) {
            break;
        }
    }
    return text;
}

QStringList parseSharedStrings(const QByteArray &part, const QString &path)
{
    QStringList strings;
    if (part.isEmpty())
        return strings;
    QXmlStreamReader xml(part);
    while (!xml.atEnd()) {
        xml.readNext();
        refuseDtd(xml, path);
        if (xml.isStartElement() && xml.name() == u"si")
            strings << richText(xml, u"si");
    }
    checkXml(xml, path, QStringLiteral("sharedStrings.xml"));
    return strings;
}

bool isDateFormatCode(const QString &code)
{
    QString plain = code;
    plain.remove(QRegularExpression(QStringLiteral("\"[^\"]*\"|\\[[^\\]]*\\]|\\\\.")));
    plain = plain.toLower();
    return plain.contains(u'd') || plain.contains(u'y');
}

// Which cell styles show a date: the built-in date formats and custom ones with days or years.
std::vector<bool> readDateStyles(zip_t *z, const QString &path)
{
    QHash<int, bool> customDate;
    std::vector<bool> styles;
    const QByteArray part = readPart(z, QStringLiteral("xl/styles.xml"), path, false);
    if (part.isEmpty())
        return styles;
    QXmlStreamReader xml(part);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        refuseDtd(xml, path);
        if (xml.isStartElement() && xml.name() == u"numFmt") {
            customDate.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                              isDateFormatCode(xml.attributes().value(QLatin1String("formatCode")).toString()));
        } else if (xml.isStartElement() && xml.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        } else if (inCellXfs && xml.isStartElement() && xml.name() == u"xf") {
            const int id = xml.attributes().value(QLatin1String("numFmtId")).toInt();
            const bool builtinDate = (id >= 14 && id <= 22) || (id >= 45 && id <= 47);
            styles.push_back(builtinDate || customDate.value(id, false));
        }
    }
    checkXml(xml, path, QStringLiteral("styles.xml"));
    return styles;
}

// "C12" → 2 (columns from 0).
int columnOf(QStringView ref)
{
    int col = 0;
    for (const QChar c : ref) {
        if (c < u'A' || c > u'Z')
            break;
        col = col * 26 + (c.unicode() - u'A' + 1);
    }
    return col - 1;
}

QString serialDate(double serial, bool date1904)
{
    const qint64 days = qint64(std::floor(serial));
    QDate d;
    if (date1904)
        d = QDate(1904, 1, 1).addDays(days);
    else if (days >= 61)
        d = QDate(1899, 12, 30).addDays(days);
    else
        d = QDate(1899, 12, 31).addDays(days); // the 1900 system counts a 29 February 1900
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString numberText(double v, const QString &raw)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    QString t = raw.trimmed();
    t.replace(u'.', u',');
    return t;
}

// A number in C form ("2.5", "1E-3"). std::from_chars first: it is several times faster
// than QString::toDouble, which stays for what it does not take (blanks, a leading +).
std::optional<double> cNumber(const QString &text)
{
    char buffer[64];
    if (text.size() < qsizetype(sizeof buffer)) {
        const qsizetype n = text.size();
        bool ascii = true;
        for (qsizetype i = 0; i < n && ascii; ++i) {
            const char16_t c = text.at(i).unicode();
            ascii = c > 0x20 && c < 0x7F;
            buffer[i] = char(c);
        }
        double v = 0;
        if (ascii && n > 0) {
            const auto [end, error] = std::from_chars(buffer, buffer + n, v);
            if (error == std::errc() && end == buffer + n)
                return v;
        }
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

struct CellReader {
    const std::vector<bool> &dateStyles;
    bool date1904;
};

// A cell that names a shared string, filled in once the shared strings are read (they are
// read beside the sheet, on a thread of their own).
struct SharedRef {
    size_t row; // index in the rows read
    int col;
    int index;
};

// A cell of type `type` (the attribute t), style `style` (s), its <v> and <is> texts; a
// shared string comes back empty, with its index in `shared`.
SheetCell cellOf(QStringView type, int style, const QString &value, const QString &inlineText, const CellReader &r,
                 const QString &path, int &shared)
{
    shared = -1;
    if (type == u"s") {
        bool ok = false;
        const int i = value.toInt(&ok);
        if (!ok || i < 0)
            throw SheetError(
                QStringLiteral("A planilha %1 está danificada (texto %2 inexistente).").arg(fileName(path), value));
        shared = i;
        return {};
    }
    if (type == u"inlineStr")
        return {inlineText, std::nullopt};
    if (type == u"str" || type == u"e")
        return {value, std::nullopt};
    if (type == u"b")
        return {value == u"1" ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO"), std::nullopt};
    if (value.isEmpty())
        return {};
    const std::optional<double> number = cNumber(value); // the workbook writes numbers in C form
    if (!number)
        return {value, std::nullopt};
    const double v = *number;
    if (style >= 0 && size_t(style) < r.dateStyles.size() && r.dateStyles[size_t(style)])
        return {serialDate(v, r.date1904), std::nullopt};
    return {numberText(v, value), v};
}

// The cell at the reader; a shared string comes back empty, with its index in `shared`.
SheetCell readCell(QXmlStreamReader &xml, const QXmlStreamAttributes &attributes, const CellReader &r,
                   const QString &path, int &shared)
{
    QString value;
    QString inlineText;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"v")
            value = xml.readElementText();
        else if (xml.isStartElement() && xml.name() == u"is")
            inlineText = richText(xml, u"is");
        else if (xml.isStartElement())
            xml.skipCurrentElement(); // <f>: the cached value is what counts
        else if (xml.isEndElement() && xml.name() == u"c")
            break;
    }
    return cellOf(attributes.value(QLatin1String("t")), attributes.value(QLatin1String("s")).toInt(), value, inlineText,
                  r, path, shared);
}

} // namespace

QString decodeText(const QByteArray &bytes, QString *encoding)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        if (encoding)
            *encoding = QStringLiteral("UTF-8");
        return QString::fromUtf8(bytes.mid(3));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError()) {
        if (encoding)
            *encoding = QStringLiteral("UTF-8");
        return text;
    }
    if (encoding)
        *encoding = QStringLiteral("Windows-1252");
    return decodeWin1252(bytes);
}

Sheet readCsv(const QByteArray &bytes)
{
    Sheet sheet;
    const QString text = decodeText(bytes, &sheet.encoding);
    sheet.separator = detectSeparator(text);
    sheet.sheetNames << QStringLiteral("CSV");
    const QByteArray utf8 = text.toUtf8();

    csv_parser parser;
    if (csv_init(&parser, CSV_APPEND_NULL) != 0)
        throw SheetError(QStringLiteral("Memória insuficiente para ler a planilha."));
    csv_set_delim(&parser, static_cast<unsigned char>(sheet.separator));
    csv_set_space_func(&parser, onlyBlank);
    CsvCollector collector;
    collector.sheet = &sheet;
    const size_t parsed = csv_parse(&parser, utf8.constData(), size_t(utf8.size()), csvField, csvRow, &collector);
    const bool ok = parsed == size_t(utf8.size()) && csv_fini(&parser, csvField, csvRow, &collector) == 0;
    csv_free(&parser);
    if (!ok)
        throw SheetError(QStringLiteral("A planilha não pôde ser lida perto da linha %1.").arg(collector.line + 1));
    return sheet;
}

QStringList xlsxSheetNames(const QString &path)
{
    const ZipHandle z = openWorkbook(path);
    QStringList names;
    for (const WorkbookSheet &s : readWorkbook(z.get(), path).sheets)
        names << s.name;
    return names;
}

// The <row> elements of (a piece of) a sheet part, in file order.
struct SheetRows {
    std::vector<SheetRow> rows; // line 0: the row did not say its number
    std::vector<SharedRef> refs;
    bool endedAfterRow = false; // the last thing read was a row's end
};

void readRows(QXmlStreamReader &xml, const CellReader &reader, const QString &path, SheetRows &out)
{
    while (!xml.atEnd()) {
        xml.readNext();
        refuseDtd(xml, path);
        if (xml.tokenType() == QXmlStreamReader::Invalid)
            break;
        if (xml.isWhitespace())
            continue;
        out.endedAfterRow = false;
        if (!(xml.isStartElement() && xml.name() == u"row"))
            continue;
        SheetRow row;
        row.line = xml.attributes().value(QLatin1String("r")).toInt();
        std::vector<SheetCell> &cells = row.cells;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"c") {
                const QXmlStreamAttributes attributes = xml.attributes();
                const QStringView ref = attributes.value(QLatin1String("r"));
                const int col = ref.isEmpty() ? int(cells.size()) : columnOf(ref);
                int shared = -1;
                SheetCell cell = readCell(xml, attributes, reader, path, shared);
                if (col < 0 || col > 16383)
                    continue;
                if (size_t(col) >= cells.size())
                    cells.resize(size_t(col) + 1);
                cells[size_t(col)] = std::move(cell);
                if (shared >= 0)
                    out.refs.push_back({out.rows.size(), col, shared});
            } else if (xml.isEndElement() && xml.name() == u"row") {
                out.endedAfterRow = true;
                break;
            }
        }
        out.rows.push_back(std::move(row));
    }
}

// The rows of the pieces of a part, in order, as one.
SheetRows joinPieces(std::vector<SheetRows> &&read)
{
    SheetRows all = std::move(read[0]);
    for (size_t i = 1; i < read.size(); ++i) {
        const size_t offset = all.rows.size();
        for (SharedRef r : read[i].refs) {
            r.row += offset;
            all.refs.push_back(r);
        }
        std::move(read[i].rows.begin(), read[i].rows.end(), std::back_inserter(all.rows));
    }
    return all;
}

// A large sheet is read in pieces on several threads, each piece from one "<row" to the
// next. A piece that does not read as whole rows (a split inside a comment or a CDATA
// section, prefixed element names, any error) sends the whole part to the single reader.
std::optional<SheetRows> readRowsInPieces(const QByteArray &part, const CellReader &reader, const QString &path)
{
    constexpr qsizetype kPieceBytes = 1 << 20;
    const int pieces = int(std::min<qsizetype>(std::max(1, QThread::idealThreadCount()), part.size() / kPieceBytes));
    if (pieces < 2)
        return std::nullopt;
    const qsizetype lastRowEnd = part.lastIndexOf("</row>");
    if (lastRowEnd < 0)
        return std::nullopt;
    std::vector<qsizetype> starts{0};
    for (int i = 1; i < pieces; ++i) {
        const qsizetype at = part.indexOf("<row", part.size() / pieces * i);
        if (at < 0 || at <= starts.back() || at > lastRowEnd)
            return std::nullopt;
        starts.push_back(at);
    }
    std::vector<SheetRows> read(starts.size());
    std::vector<char> whole(starts.size(), 0); // not vector<bool>: each thread writes its own element
    auto readPiece = [&](size_t i) {
        if (i == 0) {
            // The part's start: its prolog and root; it ends where the next piece starts.
            QXmlStreamReader xml(part.left(starts[1]));
            readRows(xml, reader, path, read[0]);
            whole[0] = read[0].endedAfterRow && xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
            return;
        }
        const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : lastRowEnd + qsizetype(sizeof "</row>") - 1;
        QXmlStreamReader xml(QByteArrayLiteral("<p>") + part.mid(starts[i], end - starts[i]) +
                             QByteArrayLiteral("</p>"));
        readRows(xml, reader, path, read[i]);
        whole[i] = !xml.hasError() && !read[i].rows.empty();
    };
    std::vector<std::future<void>> others;
    for (size_t i = 1; i < starts.size(); ++i)
        others.push_back(std::async(std::launch::async, readPiece, i));
    try {
        readPiece(0);
    } catch (const SheetError &) {
        whole[0] = 0; // the single reader says what is wrong
    }
    for (size_t i = 0; i < others.size(); ++i) {
        try {
            others[i].get();
        } catch (const SheetError &) {
            whole[i + 1] = 0;
        }
    }
    if (std::find(whole.begin(), whole.end(), 0) != whole.end())
        return std::nullopt;
    return joinPieces(std::move(read));
}

// ---- the rows read straight from the bytes ----

namespace {

// A part's bytes read as the sheets spreadsheet programs write them: UTF-8, rows of cells
// with their values (a formula's cached value), names without prefixes. Whatever else turns
// up (a comment, CDATA, an inline string, an unknown entity, anything the XML reader would
// refuse or read otherwise) makes it give up, and the XML reader reads the part.
class PartScanner {
public:
    PartScanner(const char *begin, const char *end, const CellReader &reader, const QString &path)
        : p_(begin), end_(end), reader_(reader), path_(path)
    {
    }

    // The rows from here to the end; false when the bytes are not of the simple form.
    bool rows(SheetRows &out)
    {
        for (;;) {
            blanks();
            if (p_ == end_)
                return true;
            if (!row(out))
                return false;
        }
    }

    // The shared strings <si><t>text</t></si> from here to the end (several <t> are joined).
    bool strings(QStringList &out)
    {
        for (;;) {
            blanks();
            if (p_ == end_)
                return true;
            Tag si;
            if (!tag(si) || si.closing || !si.is("si"))
                return false;
            QString joined;
            const auto run = [&](const Tag &t) {
                if (!t.is("t"))
                    return false;
                if (t.empty)
                    return true;
                QString piece;
                Tag close;
                if (!text(piece) || !tag(close) || !close.closing || !close.is("t"))
                    return false;
                joined += piece;
                return true;
            };
            if (!si.empty && !children("si", run))
                return false;
            out << joined;
        }
    }

private:
    struct Attribute {
        const char *name = nullptr, *value = nullptr;
        qsizetype nameSize = 0, valueSize = 0;
        bool is(const char *n) const
        {
            return qsizetype(std::strlen(n)) == nameSize && !std::memcmp(name, n, nameSize);
        }
    };
    struct Tag {
        const char *name = nullptr;
        qsizetype nameSize = 0;
        bool closing = false, empty = false;
        Attribute r, s, t;
        bool is(const char *n) const
        {
            return qsizetype(std::strlen(n)) == nameSize && !std::memcmp(name, n, nameSize);
        }
    };

    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
    void blanks()
    {
        while (p_ < end_ && isBlank(*p_))
            ++p_;
    }

    // A start, end or empty tag at `p_`; its r, s and t attributes (the others are left).
    bool tag(Tag &t)
    {
        if (p_ >= end_ || *p_ != '<')
            return false;
        ++p_;
        t = Tag{};
        if (p_ < end_ && *p_ == '/') {
            t.closing = true;
            ++p_;
        }
        t.name = p_;
        while (p_ < end_ && ((*p_ >= 'a' && *p_ <= 'z') || (*p_ >= 'A' && *p_ <= 'Z') || (*p_ >= '0' && *p_ <= '9')))
            ++p_;
        t.nameSize = p_ - t.name;
        if (t.nameSize == 0)
            return false;
        for (;;) {
            const char *before = p_;
            blanks();
            if (p_ >= end_)
                return false;
            if (*p_ == '>') {
                ++p_;
                return true;
            }
            if (*p_ == '/' && !t.closing) {
                ++p_;
                t.empty = true;
                if (p_ >= end_ || *p_ != '>')
                    return false;
                ++p_;
                return true;
            }
            if (t.closing || p_ == before)
                return false; // an attribute must follow a blank
            Attribute a;
            a.name = p_;
            while (p_ < end_ && *p_ != '=' && !isBlank(*p_) && *p_ != '>' && *p_ != '/' && *p_ != '<')
                ++p_;
            a.nameSize = p_ - a.name;
            blanks();
            if (a.nameSize == 0 || p_ >= end_ || *p_ != '=')
                return false;
            ++p_;
            blanks();
            if (p_ >= end_ || (*p_ != '"' && *p_ != '\''))
                return false;
            const char quote = *p_++;
            a.value = p_;
            while (p_ < end_ && *p_ != quote) {
                if (*p_ == '<' || *p_ == '\r')
                    return false;
                ++p_;
            }
            if (p_ >= end_)
                return false;
            a.valueSize = p_ - a.value;
            ++p_;
            if (std::memchr(a.value, '&', size_t(a.valueSize)))
                return false;
            Attribute *kept = a.is("r") ? &t.r : a.is("s") ? &t.s : a.is("t") ? &t.t : nullptr;
            if (kept) {
                if (kept->name)
                    return false;
                *kept = a;
            }
        }
    }

    // A whole number written with digits only; `absent` when there is no attribute.
    static bool number(const Attribute &a, int absent, int &out)
    {
        if (!a.name) {
            out = absent;
            return true;
        }
        if (a.valueSize == 0 || a.valueSize > 9)
            return false;
        out = 0;
        for (qsizetype i = 0; i < a.valueSize; ++i) {
            if (a.value[i] < '0' || a.value[i] > '9')
                return false;
            out = out * 10 + (a.value[i] - '0');
        }
        return true;
    }

    // The text up to the next tag, its entities replaced.
    bool text(QString &out)
    {
        const char *start = p_;
        bool ascii = true, entities = false;
        while (p_ < end_ && *p_ != '<') {
            const auto c = static_cast<unsigned char>(*p_);
            if (c >= 0x80)
                ascii = false;
            else if (c == '&')
                entities = true;
            else if (c < 0x20 && c != '\t' && c != '\n')
                return false;
            ++p_;
        }
        if (p_ >= end_)
            return false;
        QByteArray bytes = QByteArray::fromRawData(start, p_ - start);
        if (entities && !replaceEntities(bytes))
            return false;
        if (ascii && !entities) { // a character reference may bring letters beyond ASCII
            out = QString::fromLatin1(bytes);
            return true;
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        out = utf8(bytes);
        return !utf8.hasError();
    }

    static bool replaceEntities(QByteArray &bytes)
    {
        QByteArray plain;
        plain.reserve(bytes.size());
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (bytes[i] != '&') {
                plain += bytes[i];
                continue;
            }
            const qsizetype semicolon = bytes.indexOf(';', i);
            if (semicolon < 0)
                return false;
            const QByteArray name = bytes.mid(i + 1, semicolon - i - 1);
            static const std::pair<const char *, char> named[] = {
                {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
            bool known = false;
            for (const auto &[n, c] : named)
                if (name == n) {
                    plain += c;
                    known = true;
                }
            if (!known) {
                if (!name.startsWith('#') || name.size() < 2)
                    return false;
                bool ok = false;
                const uint code = name.at(1) == 'x' ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
                const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                                     (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
                if (!ok || !allowed)
                    return false;
                const char32_t c = code;
                plain += QString::fromUcs4(&c, 1).toUtf8();
            }
            i = semicolon;
        }
        bytes = plain;
        return true;
    }

    // The children of the element `name` just opened, each given to `child` (false: not of
    // the simple form), up to its end tag.
    template <typename F> bool children(const char *name, F &&child)
    {
        for (;;) {
            blanks();
            Tag t;
            if (!tag(t))
                return false;
            if (t.closing)
                return t.is(name);
            if (!child(t))
                return false;
        }
    }

    // <f>...</f> or <f/>: skipped, the cached value is what counts.
    bool formula(const Tag &open)
    {
        if (open.empty)
            return true;
        QString ignored;
        Tag close;
        return text(ignored) && tag(close) && close.closing && close.is("f");
    }

    bool cell(const Tag &open, std::vector<SheetCell> &cells, SheetRows &out)
    {
        int style = 0;
        if (!number(open.s, 0, style))
            return false;
        static const QString sharedType = QStringLiteral("s");
        const QString type = !open.t.name ? QString()
                             : open.t.valueSize == 1 && *open.t.value == 's'
                                 ? sharedType
                                 : QString::fromLatin1(open.t.value, open.t.valueSize);
        if (type == u"inlineStr")
            return false;
        QString value;
        const auto child = [&](const Tag &t) {
            if (t.is("v") && t.empty) {
                value.clear();
                return true;
            }
            if (t.is("v")) {
                Tag close;
                return text(value) && tag(close) && close.closing && close.is("v");
            }
            return t.is("f") && formula(t);
        };
        if (!open.empty && !children("c", child))
            return false;
        int col = int(cells.size());
        if (open.r.name) {
            // "C12": letters, then the row's digits.
            qsizetype i = 0;
            col = 0;
            while (i < open.r.valueSize && open.r.value[i] >= 'A' && open.r.value[i] <= 'Z' && col <= 16384)
                col = col * 26 + (open.r.value[i++] - 'A' + 1);
            if (i == 0 || i == open.r.valueSize)
                return false;
            for (; i < open.r.valueSize; ++i)
                if (open.r.value[i] < '0' || open.r.value[i] > '9')
                    return false;
            --col;
        }
        int shared = -1;
        SheetCell c = cellOf(type, style, value, QString(), reader_, path_, shared);
        if (col < 0 || col > 16383)
            return true;
        if (size_t(col) >= cells.size())
            cells.resize(size_t(col) + 1);
        cells[size_t(col)] = std::move(c);
        if (shared >= 0)
            out.refs.push_back({out.rows.size(), col, shared});
        return true;
    }

    bool row(SheetRows &out)
    {
        Tag open;
        if (!tag(open) || open.closing || !open.is("row"))
            return false;
        SheetRow row;
        if (!number(open.r, 0, row.line))
            return false;
        row.cells.reserve(out.rows.empty() ? 0 : out.rows.back().cells.size());
        if (!open.empty && !children("row", [&](const Tag &t) { return t.is("c") && cell(t, row.cells, out); }))
            return false;
        out.rows.push_back(std::move(row));
        return true;
    }

    const char *p_;
    const char *end_;
    const CellReader &reader_;
    const QString &path_;
};

// True when no "<!" (comment, CDATA, declaration) or "<?" (instruction) is in `bytes`.
bool onlyElements(QByteArrayView bytes)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    while ((p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p)))) != nullptr) {
        if (++p == end)
            break;
        if (*p == '!' || *p == '?')
            return false;
    }
    return true;
}

// Where the first element `open` ("<row") of `bytes` from `from` on starts.
qsizetype nextElement(const QByteArray &bytes, const char *open, qsizetype from)
{
    const qsizetype n = qsizetype(std::strlen(open));
    for (qsizetype at = bytes.indexOf(open, from); at >= 0; at = bytes.indexOf(open, at + n)) {
        const char after = at + n < bytes.size() ? bytes.at(at + n) : '\0';
        if (after == ' ' || after == '>' || after == '/' || after == '\t' || after == '\n')
            return at;
    }
    return -1;
}

// The elements `name` of a part in pieces for several threads, each piece from the start of
// one to the start of another, the last ending with the last one's end tag; nothing when the
// part is not of the simple form PartScanner reads. What lies before the first and after
// the last is checked by the XML reader, so that a damaged part is never taken.
std::vector<qsizetype> simplePieces(const QByteArray &part, const char *name)
{
    const QByteArray open = QByteArray("<") + name, close = QByteArray("</") + name + '>';
    const qsizetype first = nextElement(part, open.constData(), 0);
    const qsizetype lastClose = part.lastIndexOf(close);
    if (first < 0 || lastClose < first)
        return {};
    const qsizetype last = lastClose + close.size();
    const QByteArrayView head(part.constData(), first);
    const QByteArrayView inside(part.constData() + first, last - first);
    // An XML declaration may open the part; nothing else of the kind is read here.
    qsizetype declaration = 0;
    if (head.startsWith("<?xml")) {
        declaration = head.indexOf("?>");
        if (declaration < 0)
            return {};
        declaration += 2;
        const QByteArray d = head.first(declaration).toByteArray().toLower();
        if (d.contains("encoding") && !d.contains("\"utf-8\"") && !d.contains("'utf-8'"))
            return {};
    }
    if (!onlyElements(QByteArrayView(part).sliced(declaration)) || inside.indexOf('\r') >= 0 ||
        nextElement(part, open.constData(), last) >= 0)
        return {};
    QXmlStreamReader outside(head.toByteArray() + part.mid(last));
    while (!outside.atEnd())
        outside.readNext();
    if (outside.hasError())
        return {};
    constexpr qsizetype kPieceBytes = 1 << 20;
    const int pieces =
        int(std::clamp<qsizetype>(inside.size() / kPieceBytes, 1, std::max(1, QThread::idealThreadCount())));
    std::vector<qsizetype> starts{first};
    for (int i = 1; i < pieces; ++i) {
        const qsizetype at = nextElement(part, open.constData(), first + inside.size() / pieces * i);
        if (at < 0 || at >= last)
            break;
        if (at > starts.back())
            starts.push_back(at);
    }
    starts.push_back(last);
    return starts;
}

// `scan(scanner, piece)` for each piece between `starts`, on threads of their own; nothing
// when one of them is not of the simple form (or names a shared string that cannot be).
template <typename T, typename F>
std::optional<std::vector<T>> scanPieces(const QByteArray &part, const std::vector<qsizetype> &starts,
                                         const CellReader &reader, const QString &path, F scan)
{
    if (starts.size() < 2)
        return std::nullopt;
    std::vector<T> read(starts.size() - 1);
    std::vector<char> whole(read.size(), 0); // not vector<bool>: each thread writes its own element
    const auto one = [&](size_t i) {
        try {
            PartScanner s(part.constData() + starts[i], part.constData() + starts[i + 1], reader, path);
            whole[i] = scan(s, read[i]);
        } catch (const SheetError &) {
            whole[i] = 0; // the XML reader says what is wrong
        }
    };
    std::vector<std::future<void>> others;
    for (size_t i = 1; i < read.size(); ++i)
        others.push_back(std::async(std::launch::async, one, i));
    one(0);
    for (std::future<void> &f : others)
        f.get();
    if (std::find(whole.begin(), whole.end(), 0) != whole.end())
        return std::nullopt;
    return read;
}

// The rows of a sheet part read straight from its bytes; nothing when the part is not of
// the simple form (then the XML reader reads it and says what is wrong, if anything).
std::optional<SheetRows> scanRows(const QByteArray &part, const CellReader &reader, const QString &path)
{
    std::optional<std::vector<SheetRows>> read = scanPieces<SheetRows>(
        part, simplePieces(part, "row"), reader, path, [](PartScanner &s, SheetRows &out) { return s.rows(out); });
    if (!read)
        return std::nullopt;
    return joinPieces(std::move(*read));
}

// The same for the shared strings of a workbook, each of one plain text.
std::optional<QStringList> scanSharedStrings(const QByteArray &part, const QString &path)
{
    const std::vector<bool> noStyles;
    const CellReader none{noStyles, false};
    std::optional<std::vector<QStringList>> read = scanPieces<QStringList>(
        part, simplePieces(part, "si"), none, path, [](PartScanner &s, QStringList &out) { return s.strings(out); });
    if (!read)
        return std::nullopt;
    QStringList all;
    for (QStringList &piece : *read)
        all += std::move(piece);
    return all;
}

} // namespace

Sheet readXlsx(const QString &path, const QString &sheetName)
{
    const ZipHandle z = openWorkbook(path);
    const Workbook wb = readWorkbook(z.get(), path);
    Sheet sheet;
    const WorkbookSheet *chosen = &wb.sheets.front();
    for (const WorkbookSheet &s : wb.sheets) {
        sheet.sheetNames << s.name;
        if (!sheetName.isEmpty() && s.name == sheetName)
            chosen = &s;
    }
    if (!sheetName.isEmpty() && chosen->name != sheetName)
        throw SheetError(QStringLiteral("A planilha %1 não tem a folha %2.").arg(fileName(path), sheetName));
    const QByteArray sharedPart = readPart(z.get(), QStringLiteral("xl/sharedStrings.xml"), path, false);
    std::future<QStringList> sharedStrings = std::async(std::launch::async, [&] {
        if (std::optional<QStringList> plain = scanSharedStrings(sharedPart, path))
            return std::move(*plain);
        return parseSharedStrings(sharedPart, path);
    });
    const std::vector<bool> dateStyles = readDateStyles(z.get(), path);
    const CellReader reader{dateStyles, wb.date1904};

    const QByteArray part = readPart(z.get(), chosen->part, path, true);
    std::optional<SheetRows> read = scanRows(part, reader, path);
    if (!read)
        read = readRowsInPieces(part, reader, path);
    if (!read) {
        QXmlStreamReader xml(part);
        read.emplace();
        readRows(xml, reader, path, *read);
        checkXml(xml, path, chosen->part);
    }

    const QStringList shared = sharedStrings.get();
    for (const SharedRef &ref : read->refs) {
        if (ref.index >= shared.size())
            throw SheetError(QStringLiteral("A planilha %1 está danificada (texto %2 inexistente).")
                                 .arg(fileName(path))
                                 .arg(ref.index));
        read->rows[ref.row].cells[size_t(ref.col)].text = shared.at(ref.index);
    }
    bool headerDone = false;
    int lastLine = 0;
    for (SheetRow &row : read->rows) {
        const int line = row.line > 0 ? row.line : lastLine + 1;
        lastLine = line;
        keepRow(sheet, std::move(row.cells), line, headerDone);
    }
    return sheet;
}

Sheet readSheet(const QString &path, const QString &sheetName)
{
    const QFileInfo info(path);
    if (!info.isFile())
        throw SheetError(QStringLiteral("O arquivo %1 não existe.").arg(QDir::toNativeSeparators(path)));
    if (info.size() == 0)
        throw SheetError(QStringLiteral("O arquivo %1 está vazio.").arg(fileName(path)));
    const QString suffix = info.suffix().toLower();
    if (suffix == u"xlsx")
        return readXlsx(path, sheetName);
    if (suffix != u"csv" && suffix != u"txt")
        throw SheetError(QStringLiteral("O arquivo %1 não é uma planilha .csv ou .xlsx.").arg(fileName(path)));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("O arquivo %1 não pôde ser lido: %2").arg(fileName(path), f.errorString()));
    Sheet s = readCsv(f.readAll());
    if (s.header.isEmpty())
        throw SheetError(QStringLiteral("O arquivo %1 está vazio.").arg(fileName(path)));
    return s;
}

std::optional<double> parseSheetNumber(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(QStringLiteral("R$")))
        t = t.mid(2).trimmed();
    if (t.contains(u' ') || t.contains(QChar(0x00A0))) {
        t.remove(u' ');
        t.remove(QChar(0x00A0));
    }
    if (t.isEmpty())
        return std::nullopt;
    // Read by hand (this runs for every figure of a large file), in the forms
    //   digits                     1234
    //   thousands with periods     1.234.567
    //   one period and decimals    1234.5, .5
    //   a decimal comma            1234,5  1.234,50  12,  (periods before it group thousands)
    qsizetype i = (t.front() == u'+' || t.front() == u'-') ? 1 : 0;
    const QStringView body = QStringView(t).mid(i);
    auto isDigit = [](QChar ch) { return ch >= u'0' && ch <= u'9'; };
    auto allDigits = [&](QStringView v) { return std::all_of(v.begin(), v.end(), isDigit); };
    // \d{1,3}(\.\d{3})+
    auto groupedThousands = [&](QStringView v) {
        const auto groups = v.split(u'.');
        if (groups.size() < 2 || groups.front().isEmpty() || groups.front().size() > 3 || !allDigits(groups.front()))
            return false;
        return std::all_of(groups.begin() + 1, groups.end(),
                           [&](QStringView g) { return g.size() == 3 && allDigits(g); });
    };
    QString c;
    const qsizetype comma = body.indexOf(u',');
    if (comma >= 0) {
        const QStringView whole = body.left(comma), decimals = body.mid(comma + 1);
        const bool wholeOk = !whole.isEmpty() && (allDigits(whole) || groupedThousands(whole));
        if (!wholeOk || !allDigits(decimals))
            return std::nullopt;
        c = t.left(i) + whole.toString().remove(u'.');
        if (!decimals.isEmpty())
            c += u'.' + decimals.toString();
    } else if (!body.isEmpty() && allDigits(body)) {
        c = t;
    } else if (groupedThousands(body)) {
        c = t;
        c.remove(u'.');
    } else {
        const qsizetype period = body.indexOf(u'.');
        const QStringView decimals = body.mid(period + 1);
        if (period < 0 || body.indexOf(u'.', period + 1) >= 0 || decimals.isEmpty() || !allDigits(decimals) ||
            !allDigits(body.left(period)))
            return std::nullopt;
        c = t;
    }
    const std::optional<double> v = cNumber(c);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

} // namespace tavrin
