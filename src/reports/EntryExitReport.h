#pragma once
// The entries report ("Listagem de Entrada no estoque") and the exits report ("Relatorio
// de Saida"): the card rows of a period with an entry (or an exit) quantity, optionally of
// one invoice number, with each row's product name and location.
#include "engine/Report.h"
#include "engine/ReportFrame.h"
#include "engine/Source.h"

#include <QDate>
#include <QString>

#include <optional>

namespace tavrin {

class Database;

enum class CardMovement { Entries, Exits };

struct MovementListFilter {
    CardMovement kind = CardMovement::Entries;
    QDate from, to;             // both included
    std::optional<int> nfiscal; // none: every invoice
};

// The invoice number box: "0" (trimmed) means every invoice; a text that is no whole
// number counts as 0 and so means every invoice too.
std::optional<int> invoiceFilter(const QString &boxText);

// The document's source: CODIGO, DATA, ENTRADA, SAIDA, VALOR, NFISCAL, HISTORICO of every
// selected card row in DATA, then NFISCAL order (rows alike in both in ID order), and the
// product's NOME (first 30 characters) and LOCACAO, empty when no product has the code.
report::QueryResult buildMovementList(Database &db, const MovementListFilter &filter);

// TFormEntQui (entries: "PERIODO DE start a end", the total value entered) and TFormSaiQui
// (exits: "PERIODO DE start", no totals), Letter portrait.
class MovementListDocument {
public:
    MovementListDocument(CardMovement kind, const report::Source &rows, const CompanyRow &company,
                         const QString &periodText);
    MovementListDocument(const MovementListDocument &) = delete;
    MovementListDocument &operator=(const MovementListDocument &) = delete;

    report::Report &report() { return report_; }
    report::Document layout() { return report::layout(report_); }

private:
    report::Report report_;
};

// The period text each document prints after "PERIODO DE".
QString movementPeriodText(CardMovement kind, const QString &startText, const QString &endText);

} // namespace tavrin
