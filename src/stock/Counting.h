#pragma once
// The physical count with a bar-code reader: a count (CONTAGEM) gathers reads
// (CONTAGEMITEM, one row per read, so that stations counting the same count at once never
// lose one), compares what was counted with each product's card balance at the count's
// date, and posts the differences once as entries and exits of the card.
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace tavrin {

class Database;
class Tx;

struct CountHeader {
    int id = 0;
    QDate data;
    QString descricao;
    QString classe; // the family counted; empty: every family
    bool ajustada = false;
};

// Starts a count; returns its number. `classe` empty (or "000000") counts every family.
int createCount(Database &db, const QDate &data, const QString &descricao, const QString &classe,
                const QString &usuario);
std::optional<CountHeader> readCount(Database &db, int id);
// Every count, newest first, for carrying one on.
std::vector<CountHeader> listCounts(Database &db);

// The product a read names: the code normalised as the registry stores it; an EAN-13 read
// whose product is stored without its check digit is found too. None when no product has it.
struct CountedProduct {
    QString codigo, nome;
};
std::optional<CountedProduct> findReadProduct(Tx &tx, const QString &read);

struct CountRead {
    int id = 0; // CONTAGEMITEM.ID, to undo it
    QString codigo, nome;
    double quantidade = 0;
};
// Stores one read of `quantidade` of the product the code names. Throws an Error with
// "Produto não cadastrado: CODIGO" for a code no product has (nothing stored), and refuses
// reads on a count already adjusted.
CountRead registerRead(Database &db, int contagem, const QString &read, double quantidade, const QString &usuario);
// Removes one read; false when it was already gone.
bool undoRead(Database &db, int readId);
// The last `limit` reads of a count, newest first.
std::vector<CountRead> recentReads(Database &db, int contagem, int limit);

// One product of the count: what was counted beside its card balance at the count's date.
struct CountLine {
    QString codigo, nome, classe;
    double contado = 0;
    double saldo = 0;
    double medio = 0;
    bool lido = false; // at least one read (undone reads do not count)
    double diferenca() const;
};
// The counted products and the products of the count's family with a balance and no read, in
// code order.
std::vector<CountLine> countLines(Database &db, const CountHeader &count);
std::vector<CountLine> countLines(Tx &tx, const CountHeader &count);
// The line of one product after a read: its counted sum over every station's reads and its
// balance at the count's date.
CountLine countLine(Database &db, const CountHeader &count, const QString &codigo);

struct AdjustResult {
    bool alreadyAdjusted = false;
    int entradas = 0, saidas = 0;
};
// The text of the adjustment's card rows: "AJUSTE CONTAGEM n".
QString adjustmentHistory(int contagem);
// Posts, in one transaction, one card row per product whose difference is not 0: an entry or
// an exit of the difference dated on the count's date, valued at the product's MEDIO,
// through the posting rules (ESTGERAL follows, MEDIO and CUSTO stay), with an activity-log
// row each; and marks the count adjusted. Products without a read are left alone unless
// `zerarNaoContados`. A count already adjusted posts nothing. A refused posting leaves
// nothing at all.
AdjustResult adjustCount(Database &db, int contagem, bool zerarNaoContados, const QString &usuario);

} // namespace tavrin
