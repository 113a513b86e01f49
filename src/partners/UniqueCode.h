#pragma once
#include "data/Errors.h"

#include <QString>
#include <QVariant>

namespace tavrin {

class Tx;

// A new code that another row already has. Its text is what the operator reads.
class CodeInUse : public Error {
public:
    using Error::Error;
};

// Codes that must stay unique (suppliers, clients, kits) are created like this, inside the
// inserting unit:
//   claimNewCode(tx, "FORNECEDOR", "CODIGO", code, message);   // throws CodeInUse
//   tx.insert(...);
// New databases also carry a unique index on each of these codes; databases made before it
// rely on this check. Under snapshot transactions a plain "is it there?" would not see a row
// another station has inserted but not yet committed, so every creation first touches the one
// GERAID row: two stations creating at the same moment collide there, the second unit is
// rerun after the first commits, and its check then sees the first station's row.
void claimNewCode(Tx &tx, const QString &table, const QString &column, const QVariant &code, const QString &inUse);

// Whether a database error is the refusal of a unique index (Firebird's SQLCODE -803).
bool isDuplicateKey(const DbError &e);

} // namespace tavrin
