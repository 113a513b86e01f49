#include "catalogue/CodeTables.h"

#include "data/Helpers.h"
#include "data/TableDataset.h"

namespace tavrin {

CodeTable CodeTable::families()
{
    return {QStringLiteral("TIPOS"), QStringLiteral("NOME"), QStringLiteral("Tipo"), true};
}

CodeTable CodeTable::costCentres()
{
    return {QStringLiteral("GENERO"), QStringLiteral("GENERO"), QStringLiteral("Genero"), false};
}

QString showCode(const CodeTable &t, int code)
{
    return t.padded ? QStringLiteral("%1").arg(code, 6, 10, QChar(u'0')) : QString::number(code);
}

QString proposeCode(const CodeTable &t, const TableDataset &ds)
{
    const int last = ds.isEmpty() ? 0 : intOr0(ds.valueAt(ds.count() - 1, QStringLiteral("CODIGO")));
    return showCode(t, last + 1);
}

int typedCode(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool saveCode(const CodeTable &t, TableDataset &ds, const QString &codeText, const QString &name)
{
    const int code = typedCode(codeText);
    if (code == 0)
        return false;
    if (!ds.locate(QStringLiteral("CODIGO"), code))
        ds.insert();
    ds.setValue(QStringLiteral("CODIGO"), code);
    ds.setValue(t.nameColumn, name);
    try {
        ds.post();
    } catch (...) {
        ds.cancel();
        throw;
    }
    return true;
}

} // namespace tavrin
