#include "catalogue/CodeTables.h"

#include "data/Database.h"
#include "data/Errors.h"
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

QString codeEntryError(const QString &codeText, const QString &name)
{
    if (typedCode(codeText) < 0)
        return QStringLiteral("O código deve ser um número inteiro positivo.");
    if (typedCode(codeText) > 0 && name.trimmed().isEmpty())
        return QStringLiteral("Informe o nome.");
    return QString();
}

int productsInFamily(Database &db, int code)
{
    int n = 0;
    // One row per distinct CLASSE: the codes are compared as numbers, as the reports read them.
    for (const auto &r : db.select(QStringLiteral("SELECT CLASSE, COUNT(*) FROM PRODUTOS GROUP BY CLASSE"))) {
        bool ok = false;
        if (r.value(0).toString().trimmed().toInt(&ok) == code && ok)
            n += r.value(1).toInt();
    }
    return n;
}

bool saveCode(Database &db, const CodeTable &t, TableDataset &ds, const QString &codeText, const QString &name)
{
    if (const QString why = codeEntryError(codeText, name); !why.isEmpty())
        throw Error(why);
    const int code = typedCode(codeText);
    if (code == 0)
        return false;
    const QString codigo = QStringLiteral("CODIGO");
    const bool listed = ds.locate(codigo, code);
    bool taken = false;
    try {
        db.unit([&](Tx &tx) {
            if (!listed) {
                // Writing the one GeraId row makes the insert of a new code one station at a
                // time: a second station waits here, then reruns the unit after the update
                // conflict and sees the code the first one stored. (A lock alone would not do:
                // a lock whose holder commits without a change is no conflict to a snapshot.)
                tx.exec(QStringLiteral("UPDATE GERAID SET ID = ID"));
                taken =
                    tx.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + t.table + QStringLiteral(" WHERE CODIGO = ?"),
                              {code})
                        .toInt() > 0;
                if (taken)
                    return;
                if (ds.state() != TableDataset::State::Insert)
                    ds.insert();
            }
            ds.setValue(codigo, code);
            ds.setValue(t.nameColumn, name);
            ds.post();
        });
    } catch (...) {
        ds.cancel();
        throw;
    }
    if (taken) {
        ds.open();
        ds.locate(codigo, code);
        throw Error(QStringLiteral("O código %1 já foi cadastrado em outra estação.").arg(code));
    }
    return true;
}

} // namespace tavrin
