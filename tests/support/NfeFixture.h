/*
 * Builds NF-e XML text from plain fields, so that a test changes only the values it cares about.
 * xml() writes the document in order: identification, issuer, recipient, items, totals, signature
 * and, if asked for, the protocol. The access key is computed from the fields on every call and
 * appears in the Id, the signature reference and the protocol, so the three always agree. Totals
 * are not derived from the items: whoever fills the items must set them too.
 */
#pragma once
// Small NF-e documents of invented companies, written the way an issuer writes them, for the
// import's tests and benchmark.
#include "invoices/nfe/NfeDocument.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace tavrin::test {

// Amounts are text, not numbers, so the document carries exactly the digits and decimal places
// given.
struct NfeFixtureItem {
    QString cProd, cEAN = QStringLiteral("SEM GTIN"), xProd, uCom = QStringLiteral("UN");
    QString qCom, vUnCom, vProd;                        // as the layout writes them: "12.0000", "3.50"
    QString vDesc, vFrete, vSeg, vOutro, vIPI, vICMSST; // empty: not written
};

// The defaults describe an authorized version 4.00 invoice without items and with zero totals.
struct NfeFixture {
    QString versao = QStringLiteral("4.00");
    bool withProtocol = true; // nfeProc with protNFe, or a bare NFe
    int cStat = 100;
    int numero = 4521;
    QString serie = QStringLiteral("1");
    QString dhEmi = QStringLiteral("2026-03-05T10:20:30-03:00");
    int tpNF = 1;
    QString emitCnpj = QStringLiteral("11222333000181"), emitNome = QStringLiteral("DISTRIBUIDORA AURORA LTDA");
    QString destCnpj = QStringLiteral("44555666000172"), destNome = QStringLiteral("LOJA DO EXEMPLO ME");
    QString vProd = QStringLiteral("0.00"), vIPI = QStringLiteral("0.00"), vDesc = QStringLiteral("0.00"),
            vFrete = QStringLiteral("0.00"), vNF = QStringLiteral("0.00");
    bool spoilCheckDigit = false;
    QString cNF = QStringLiteral("10293847");
    std::vector<NfeFixtureItem> items;

    // The 43 digits are 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8, and the check digit makes 44. With the
    // defaults, series 1 is padded to 001 and number 4521 to 000004521. The length holds only
    // while emitCnpj has 14 digits, cNF has 8, and series and number fit their widths. The "2603"
    // is fixed and does not follow dhEmi.
    QString key() const
    {
        const QString first43 = QStringLiteral("35") + QStringLiteral("2603") + emitCnpj + QStringLiteral("55") +
                                serie.rightJustified(3, u'0') + QString::number(numero).rightJustified(9, u'0') +
                                QStringLiteral("1") + cNF;
        int dv = accessKeyCheckDigit(first43);
        // Adding one modulo 10 always gives a different single digit (9 becomes 0), so the key
        // keeps its length and only the check fails.
        if (spoilCheckDigit)
            dv = (dv + 1) % 10;
        return first43 + QString::number(dv);
    }

    // An empty value gives no element at all, which is how optional amounts are left out. The
    // value goes in unescaped, so it must already be valid XML text.
    static QString tag(const char *name, const QString &value)
    {
        const QString n = QString::fromLatin1(name);
        return value.isEmpty() ? QString() : u'<' + n + u'>' + value + QStringLiteral("</") + n + u'>';
    }

    QByteArray xml() const
    {
        QString s;
        s.reserve(2000 + int(items.size()) * 900);
        const QString ns = QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe\"");
        s += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        if (withProtocol)
            s += QStringLiteral("<nfeProc versao=\"%1\"%2><NFe>").arg(versao, ns);
        else
            s += QStringLiteral("<NFe%1>").arg(ns);
        s += QStringLiteral("<infNFe versao=\"%1\" Id=\"NFe%2\">").arg(versao, key());
        s +=
            QStringLiteral("<ide><cUF>35</cUF><cNF>") + cNF + QStringLiteral("</cNF><natOp>VENDA</natOp><mod>55</mod>");
        s += tag("serie", serie) + tag("nNF", QString::number(numero));
        // Version 3.10 documents get dEmi with the date alone: the first ten characters of dhEmi,
        // such as 2026-03-05.
        s += versao == u"3.10" ? tag("dEmi", dhEmi.left(10)) : tag("dhEmi", dhEmi);
        s += tag("tpNF", QString::number(tpNF)) + QStringLiteral("</ide>");
        s += QStringLiteral("<emit>") + tag("CNPJ", emitCnpj) + tag("xNome", emitNome) +
             QStringLiteral("<xFant>AURORA</xFant><enderEmit><xLgr>RUA DAS PALMEIRAS</xLgr><nro>120</nro>"
                            "<xBairro>CENTRO</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF>"
                            "<CEP>01010000</CEP><fone>1133334444</fone></enderEmit><IE>111222333444</IE>"
                            "<CRT>3</CRT></emit>");
        // A recipient number of 11 digits is a person's CPF; any other length is written as CNPJ.
        s += QStringLiteral("<dest>") + (destCnpj.size() == 11 ? tag("CPF", destCnpj) : tag("CNPJ", destCnpj)) +
             tag("xNome", destNome) +
             QStringLiteral("<enderDest><xLgr>AV BRASIL</xLgr><nro>9</nro><xMun>CAMPINAS</xMun><UF>SP</UF>"
                            "<CEP>13010000</CEP></enderDest><indIEDest>9</indIEDest></dest>");
        int n = 0;
        for (const NfeFixtureItem &i : items) {
            // n is raised before use, so items are numbered from 1.
            s += QStringLiteral("<det nItem=\"%1\"><prod>").arg(++n);
            // The taxable unit, quantity and price repeat the commercial ones, so this fixture has
            // no item whose two units differ.
            s += tag("cProd", i.cProd) + tag("cEAN", i.cEAN) + tag("xProd", i.xProd) +
                 tag("NCM", QStringLiteral("39241000")) + tag("CFOP", QStringLiteral("5102")) + tag("uCom", i.uCom) +
                 tag("qCom", i.qCom) + tag("vUnCom", i.vUnCom) + tag("vProd", i.vProd) + tag("cEANTrib", i.cEAN) +
                 tag("uTrib", i.uCom) + tag("qTrib", i.qCom) + tag("vUnTrib", i.vUnCom) + tag("vFrete", i.vFrete) +
                 tag("vSeg", i.vSeg) + tag("vDesc", i.vDesc) + tag("vOutro", i.vOutro) +
                 QStringLiteral("<indTot>1</indTot></prod><imposto><ICMS>");
            // An item with ICMS-ST moves to the CST 10 group, which has room for vICMSST; without
            // it the plain CST 00 group is written.
            if (i.vICMSST.isEmpty())
                s += QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><vBC>1.00</vBC><pICMS>18.00</pICMS>"
                                    "<vICMS>0.18</vICMS></ICMS00>");
            else
                s += QStringLiteral("<ICMS10><orig>0</orig><CST>10</CST><vICMS>0.18</vICMS>") +
                     tag("vICMSST", i.vICMSST) + QStringLiteral("</ICMS10>");
            s += QStringLiteral("</ICMS><IPI><cEnq>999</cEnq>");
            // IPI follows the same pattern: an empty amount selects the non-taxed group, which has
            // no vIPI element.
            if (i.vIPI.isEmpty())
                s += QStringLiteral("<IPINT><CST>53</CST></IPINT>");
            else
                s += QStringLiteral("<IPITrib><CST>50</CST><vBC>1.00</vBC><pIPI>10.00</pIPI>") + tag("vIPI", i.vIPI) +
                     QStringLiteral("</IPITrib>");
            s += QStringLiteral("</IPI></imposto></det>");
        }
        // vST and vSeg are fixed at 0.00 whatever the items hold, so tax substitution and
        // insurance show up only in the items and in the vNF given by the caller.
        s += QStringLiteral("<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vST>0.00</vST>") + tag("vProd", vProd) +
             tag("vFrete", vFrete) + QStringLiteral("<vSeg>0.00</vSeg>") + tag("vDesc", vDesc) + tag("vIPI", vIPI) +
             tag("vNF", vNF) + QStringLiteral("</ICMSTot></total>");
        s += QStringLiteral("</infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                            "<Reference URI=\"#NFe%1\"><DigestValue>AAAA</DigestValue></Reference></SignedInfo>"
                            "<SignatureValue>BBBB</SignatureValue></Signature></NFe>")
                 .arg(key());
        // Status 100 carries the authorization text; any other cStat is described as a
        // cancellation.
        if (withProtocol)
            s += QStringLiteral("<protNFe versao=\"%1\"><infProt><tpAmb>1</tpAmb><chNFe>%2</chNFe>"
                                "<dhRecbto>2026-03-05T10:21:00-03:00</dhRecbto><nProt>135260000000001</nProt>"
                                "<cStat>%3</cStat><xMotivo>%4</xMotivo></infProt></protNFe></nfeProc>")
                     .arg(versao, key(), QString::number(cStat),
                          cStat == 100 ? QStringLiteral("Autorizado o uso da NF-e")
                                       : QStringLiteral("Cancelamento de NF-e homologado"));
        return s.toUtf8();
    }

    // True means that the file opened and the write reported no error; the file is closed when f
    // goes out of scope.
    bool writeTo(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(xml()) >= 0;
    }
};

// The three-item invoice of the tests: IPI on the first, a discount on the second, freight on
// the third and ICMS-ST on the first. Unit costs by hand:
//   1: (120.00 + 12.00 IPI + 6.00 ST) / 12          = 11.50
//   2: (50.00 − 5.00 discount) / 4                   = 11.25
//   3: (30.00 + 3.00 freight + 1.50 insurance) / 3   = 11.50
inline NfeFixture threeItemNfe()
{
    NfeFixture f;
    auto item = [](const char *cProd, const char *ean, const char *name, const char *unit, const char *q,
                   const char *vUn, const char *vProd) {
        NfeFixtureItem i;
        i.cProd = QString::fromLatin1(cProd);
        i.cEAN = QString::fromLatin1(ean);
        i.xProd = QString::fromLatin1(name);
        i.uCom = QString::fromLatin1(unit);
        i.qCom = QString::fromLatin1(q);
        i.vUnCom = QString::fromLatin1(vUn);
        i.vProd = QString::fromLatin1(vProd);
        return i;
    };
    // Quantity times unit price gives each vProd: 12 x 10.00 = 120.00, 4 x 12.50 = 50.00 and 3 x
    // 10.00 = 30.00, together the 200.00 set as f.vProd below.
    f.items = {
        item("AUR-100", "7891234567895", "POTE PLASTICO 500ML", "UN", "12.0000", "10.0000000000", "120.00"),
        item("AUR-200", "SEM GTIN", "TAMPA ROSCA 38MM", "CX", "4.0000", "12.5000000000", "50.00"),
        item("AUR-300", "SEM GTIN", "BALDE 10 LITROS COM ALCA REFORCADA", "PC", "3.0000", "10.0000000000", "30.00")};
    f.items[0].vIPI = QStringLiteral("12.00");
    f.items[0].vICMSST = QStringLiteral("6.00");
    f.items[1].vDesc = QStringLiteral("5.00");
    f.items[2].vFrete = QStringLiteral("3.00");
    f.items[2].vSeg = QStringLiteral("1.50");
    f.vProd = QStringLiteral("200.00");
    f.vIPI = QStringLiteral("12.00");
    f.vDesc = QStringLiteral("5.00");
    f.vFrete = QStringLiteral("3.00");
    // By hand: 200.00 + 12.00 IPI + 6.00 ST + 3.00 freight + 1.50 insurance - 5.00 discount =
    // 217.50. It has to be worked out again when an item changes.
    f.vNF = QStringLiteral("217.50");
    return f;
}

} // namespace tavrin::test
