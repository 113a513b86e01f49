// A workbook's sheet part and shared strings from outside: whatever the bytes, reading the
// workbook gives rows or a SheetError, never a crash or a read out of bounds, and the same
// answer every time. The input is the sheet part; after a line "--sst--" comes the shared
// strings part. A large part goes through the threaded readers as well.
#include "FuzzSupport.h"

#include "catalogue/import/SheetFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <zip.h>

using namespace tavrin;

namespace {

bool addPart(zip_t *z, const char *name, const QByteArray &bytes)
{
    zip_source_t *src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    return src && zip_file_add(z, name, src, ZIP_FL_OVERWRITE) >= 0;
}

QString writeWorkbook(const QByteArray &sheet, const QByteArray &shared)
{
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz-sheet-%1.xlsx").arg(getpid()));
    QFile::remove(path);
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        ::tavrin::fuzz::fail("zip_open", path);
    const QByteArray rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                            "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
                            "Id=\"rId1\" Type=\"worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const QByteArray book = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook "
                            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                            "<sheets><sheet name=\"Produtos\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
    bool ok = addPart(z, "xl/_rels/workbook.xml.rels", rels) && addPart(z, "xl/workbook.xml", book) &&
              addPart(z, "xl/worksheets/sheet1.xml", sheet);
    if (ok && !shared.isEmpty())
        ok = addPart(z, "xl/sharedStrings.xml", shared);
    if (!ok || zip_close(z) != 0)
        ::tavrin::fuzz::fail("zip_close", path);
    return path;
}

QString outcome(const QString &path)
{
    try {
        const Sheet s = readXlsx(path);
        QString all = s.header.join(u'|');
        for (const SheetRow &row : s.rows) {
            all += QStringLiteral("\n%1:").arg(row.line);
            for (const SheetCell &c : row.cells)
                all += c.text + (c.number ? QStringLiteral("#%1").arg(*c.number) : QString()) + u'|';
        }
        return all;
    } catch (const SheetError &e) {
        return QStringLiteral("error: ") + e.text;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray shared;
    const qsizetype cut = input.indexOf("\n--sst--\n");
    if (cut >= 0) {
        shared = input.mid(cut + 9);
        input.truncate(cut);
    }
    const QString path = writeWorkbook(input, shared);
    const QString first = outcome(path);
    FUZZ_CHECK(outcome(path) == first, first.left(200));
    // The same rows repeated past the size at which the part is read in pieces on threads.
    const qsizetype rows = input.indexOf("<row");
    const qsizetype end = input.lastIndexOf("</sheetData>");
    if (rows > 0 && end > rows && end - rows < 4096) {
        QByteArray big = input.left(rows);
        const QByteArray body = input.mid(rows, end - rows);
        while (big.size() < (1 << 20) + 4096)
            big += body;
        big += input.mid(end);
        outcome(writeWorkbook(big, shared));
    }
    return 0;
}
