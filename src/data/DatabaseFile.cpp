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

int littleEndian16(const QByteArray &bytes, int offset)
{
    return static_cast<unsigned char>(bytes[offset]) | (static_cast<unsigned char>(bytes[offset + 1]) << 8);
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
    if (info.size() % pageSize != 0 || info.size() < 4LL * pageSize)
        return QStringLiteral("o arquivo está incompleto (cortado)");
    return QString();
}

} // namespace tavrin
