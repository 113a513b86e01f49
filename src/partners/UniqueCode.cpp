#include "partners/UniqueCode.h"

#include "data/Database.h"

namespace tavrin {

void claimNewCode(Tx &tx, const QString &table, const QString &column, const QVariant &code, const QString &inUse)
{
    tx.exec(QStringLiteral("UPDATE GERAID SET ID = ID"));
    // Table and column come from the callers' constants only.
    const QVariant found = tx.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {code});
    if (found.toInt() > 0)
        throw CodeInUse(inUse);
}

bool isDuplicateKey(const DbError &e)
{
    return e.sqlcode() == -803;
}

} // namespace tavrin
