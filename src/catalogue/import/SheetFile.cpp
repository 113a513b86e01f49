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

// The cell at the reader; a shared string comes back empty, with its index in `shared`.
SheetCell readCell(QXmlStreamReader &xml, const QXmlStreamAttributes &attributes, const CellReader &r,
                   const QString &path, int &shared)
{
    shared = -1;
    const QStringView type = attributes.value(QLatin1String("t"));
    const int style = attributes.value(QLatin1String("s")).toInt();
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
    std::future<QStringList> sharedStrings =
        std::async(std::launch::async, [&] { return parseSharedStrings(sharedPart, path); });
    const std::vector<bool> dateStyles = readDateStyles(z.get(), path);
    const CellReader reader{dateStyles, wb.date1904};

    const QByteArray part = readPart(z.get(), chosen->part, path, true);
    std::optional<SheetRows> read = readRowsInPieces(part, reader, path);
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
