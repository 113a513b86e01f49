#pragma once
#include "data/CompanyRow.h"
#include "engine/Document.h"
#include "invoices/Invoice.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tavrin {

class Database;

// The goods-entry sheet ("ORDEM DE ENTRADA DE MERCADORIA"), A4 portrait: one line per item
// (code, name, quantity) and two boxes for handwriting, "Observação" and "Encarregado".
report::Document entrySheet(const std::vector<InvoiceItem> &items, const CompanyRow &company);

// What the goods-exit sheet shows beside the items.
struct ExitSheetHeader {
    QString ccustoCode, ccustoName; // the cost-centre box and the name shown beside it
    QString clienteCode;
    std::optional<QString> clienteNome; // a known client
    QString historico, documento, pedido;
    QDateTime madeAt = QDateTime::currentDateTime();
};

// The goods-exit sheet ("ORDEM DE SAIDA DE MERCADORIA"), A4 portrait: cost centre, client,
// the moment it was made, one line per item (code, name, quantity, cost, total), the
// observation line, the total and the two signatures.
report::Document exitSheet(const std::vector<InvoiceItem> &items, const CompanyRow &company,
                           const ExitSheetHeader &header);

} // namespace tavrin
