#pragma once
#include "data/TableDataset.h"

namespace tavrin {

class Database;

// The table datasets that live for the whole run and that several screens share. Their
// position and sort persist from one screen to the next; the module itself opens nothing.
//  - TabProd: the products; after a post it reloads and stands on the first product again.
//  - TabSenha: the users; an insert draws its ID from the SENHA generator at once.
//  - TabEmpresa: the single company row.
//  - TabkitMaster (sorted by code) and TabKitProd (table order, filtered by kit code): no
//    identifier is drawn for them; the database numbers their rows.
class SharedDatasets {
public:
    explicit SharedDatasets(Database &db);

    // Shows in TabKitProd only the components of the kit `kitCode` (trimmed); a component
    // inserted there belongs to that kit. TabKitProd.clearFilter() shows every kit again.
    void filterKitComponents(const QString &kitCode);

    TableDataset TabProd;
    TableDataset TabSenha;
    TableDataset TabEmpresa;
    TableDataset TabkitMaster;
    TableDataset TabKitProd;
};

} // namespace tavrin
