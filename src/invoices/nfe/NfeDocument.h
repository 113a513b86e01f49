#pragma once
// An authorised electronic invoice (NF-e, layout 4.00 or 3.10) as the invoice screens and
// tavrin-admin import it: read from its XML, checked, and nothing else. No database here.
#include "data/Errors.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace tavrin {

// A file the import refuses; its text tells the operator why. Nothing was changed.
class NfeRefused : public Error {
public:
    using Error::Error;
};

struct NfeParty {
    QString cnpj, cpf; // digits as the layout writes them
    QString nome, ie;
    QString logradouro, numero, municipio, uf, cep, fone;
    // The CNPJ, or the CPF when there is none.
    QString document() const { return cnpj.isEmpty() ? cpf : cnpj; }
};

struct NfeItem {
    int nItem = 0;
    QString cProd, cEAN, xProd, ncm, cfop, uCom;
    double qCom = 0, vUnCom = 0, vProd = 0, vDesc = 0, vFrete = 0, vSeg = 0, vOutro = 0;
    double vIPI = 0, vICMSST = 0;

    // What the goods of the item cost delivered: products less discount, plus freight,
    // insurance, other charges, IPI and ICMS-ST.
    double landedTotal() const { return vProd - vDesc + vFrete + vSeg + vOutro + vIPI + vICMSST; }
    // The stock quantity: qCom in the product's unit (`factor` of them per supplier's unit).
    double quantity(double factor = 1) const { return qCom * factor; }
    // The unit cost of the stock entry, unrounded.
    double unitCost(double factor = 1) const { return landedTotal() / quantity(factor); }
    // The bar code when it is a GTIN (8, 12, 13 or 14 digits), "" for "SEM GTIN" or none.
    QString gtin() const;
};

struct NfeTotals {
    double vProd = 0, vIPI = 0, vDesc = 0, vFrete = 0, vNF = 0;
};

struct NfeDocument {
    QString versao;
    QString chave; // 44 digits, check digit verified
    int numero = 0;
    QString serie;
    QDate emissao;
    int tpNF = -1; // 0 entry, 1 exit, as the issuer sees it
    NfeParty emitente, destinatario;
    std::vector<NfeItem> items;
    NfeTotals totals;
    std::optional<int> cStat; // none for a bare NFe
};

// The largest file the import reads.
constexpr qint64 kNfeMaxBytes = 20LL * 1024 * 1024;

// Reads and checks an NF-e; throws NfeRefused with the reason. Numbers are read with the
// period as the decimal point whatever the regional settings. A document type declaration
// is refused, so no entity is ever expanded.
NfeDocument readNfe(const QByteArray &xml);
// The same from a file; a file larger than kNfeMaxBytes is refused before it is read.
NfeDocument readNfeFile(const QString &path);

// The check digit of the first 43 digits of an access key: modulus 11 with weights 2 to 9
// from the right; a remainder of 0 or 1 gives 0.
int accessKeyCheckDigit(const QString &first43);
bool accessKeyValid(const QString &key);

// Only the digits of a CNPJ or CPF as typed ("12.345.678/0001-90" gives "12345678000190").
QString documentDigits(const QString &text);
// A CNPJ as registers show it, 00.000.000/0000-00; a CPF as 000.000.000-00; anything else as given.
QString formatDocument(const QString &digits);

} // namespace tavrin
