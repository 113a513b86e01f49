#include "data/DatabaseFile.h"

#include <QFile>
#include <QFileInfo>

namespace tavrin {

namespace {
// The first page of a Firebird database is its header page: page type 1, then at offset 16
// the page size and at 18 the on-disk structure version (with the Firebird flag 0x8000).
constexpr int kHeaderType = 1;
constexpr int kPageSizeOffset = 16;
constexpr int kOdsOffset = 18;

// The page inventory pages: the first is page 1, each next one the last page of the range
// the one before covers (n × pages per inventory − 1). After a 28-byte head, one bit per page
// of the range, set while the page is free.
constexpr int kInventoryType = 2;
constexpr int kInventoryBits = 28;

int littleEndian16(const QByteArray &bytes, int offset)
{
    return static_cast<unsigned char>(bytes[offset]) | (static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

// The highest page number the database has in use, as its page inventory says; an inventory
// page that lies past the end of the file counts as in use (the file was cut before it).
// -1 when an inventory page within the file is not one.
qint64 highestPageInUse(QFile &file, int pageSize)
{
    const qint64 perInventory = qint64(pageSize - kInventoryBits) * 8;
    const qint64 pages = file.size() / pageSize;
    qint64 highest = 0;
    for (qint64 n = 0;; ++n) {
        const qint64 at = n == 0 ? 1 : n * perInventory - 1;
        if (at >= pages)
            return at;
        QByteArray page;
        if (file.seek(at * pageSize))
            page = file.read(pageSize);
        if (page.size() != pageSize || page[0] != kInventoryType)
            return -1;
        const auto free = [&](qint64 i) {
            return ((static_cast<unsigned char>(page[kInventoryBits + i / 8]) >> (i % 8)) & 1) != 0;
        };
        qint64 last = perInventory - 1;
        while (last >= 0 && static_cast<unsigned char>(page[kInventoryBits + last / 8]) == 0xFF)
            last = last / 8 * 8 - 1; // a whole byte of free pages
        while (last >= 0 && free(last))
            --last;
        if (last >= 0)
            highest = n * perInventory + last;
        // The range's last page is the next inventory page; while it is free there is none.
        if (free(perInventory - 1))
            return highest;
    }
}
} // namespace

QString databaseFileProblem(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("o arquivo não existe");
    if (info.isDir())
        return QStringLiteral("o caminho é uma pasta, não um arquivo");
    QFile file(path);
    if (!info.isReadable() || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("não há permissão para ler o arquivo");
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!info.isWritable() || !(info.permissions() & anyWrite))
        return QStringLiteral("o arquivo está somente para leitura (o programa precisa gravar nele)");
    const QByteArray header = file.read(1024);
    if (header.size() < kOdsOffset + 2 || header[0] != kHeaderType)
        return header.isEmpty() ? QStringLiteral("o arquivo está vazio")
                                : QStringLiteral("o arquivo não é um banco de dados Firebird");
    const int pageSize = littleEndian16(header, kPageSizeOffset);
    const int ods = littleEndian16(header, kOdsOffset);
    const bool knownSize = pageSize >= 1024 && pageSize <= 32768 && (pageSize & (pageSize - 1)) == 0;
    if (!knownSize || (ods & 0x8000) == 0)
        return QStringLiteral("o arquivo não é um banco de dados Firebird");
    // A database holds at least its header, page inventory, pointer and index root pages.
    const QString cut = QStringLiteral("o arquivo está danificado: está incompleto (cortado)");
    if (info.size() % pageSize != 0 || info.size() < 4LL * pageSize)
        return cut;
    // A file cut on a page boundary opens, and fails only when a missing page is read (or
    // written over): every page in use must be in the file.
    const qint64 highest = highestPageInUse(file, pageSize);
    if (highest < 0)
        return QStringLiteral("o arquivo está danificado (o inventário de páginas não confere)");
    if (highest >= info.size() / pageSize)
        return cut;
    return QString();
}

} // namespace tavrin
