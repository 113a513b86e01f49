/*
 * Reads products with their family names into a result of 13 columns and lays them out as a price
 * list with a heading per class. The two halves meet through field names and row order: the bands
 * bind CODIGO, NOME, VALOR, FAMILIA and the others by name, and the group on CLASSE relies on the
 * query having sorted by it. The result is built first and has to stay alive while the report made
 * from it is laid out.
 */
#include "reports/PriceTableReport.h"

#include "data/Collation.h"
#include "data/Database.h"
#include "reports/ProductLookup.h"
#include "reports/StockReportParts.h"

namespace tavrin {

using namespace report;

QueryResult buildPriceTable(Database &db, const QString &family)
{
    QString sql = QStringLiteral("SELECT CODIGO, NOME, UNIDADE, CONTROLE, ESTOQUE, CUSTO, CLASSE, FORNECEDOR, VALOR, "
                                 "ENTRADA, SAIDA, REFERENCIA FROM PRODUTOS");
    QVariantList params;
    if (!allFamilies(family)) {
        sql += QStringLiteral(" WHERE CLASSE = ?");
        params << family;
    }
    // ID breaks ties, so products with the same class and name come out in a fixed order.
    sql += QStringLiteral(" ORDER BY CLASSE, ") + brazilianOrder(QStringLiteral("NOME")) + QStringLiteral(", ID");
    return db.readUnit([&](Tx &tx) {
        FamilyNames families;
        families.load(tx);
        // The twelve selected values are copied by position, so these names keep the order of the
        // SELECT; FAMILIA, which the query does not supply, comes last.
        QStringList fields{QStringLiteral("CODIGO"),   QStringLiteral("NOME"),       QStringLiteral("UNIDADE"),
                           QStringLiteral("CONTROLE"), QStringLiteral("ESTOQUE"),    QStringLiteral("CUSTO"),
                           QStringLiteral("CLASSE"),   QStringLiteral("FORNECEDOR"), QStringLiteral("VALOR"),
                           QStringLiteral("ENTRADA"),  QStringLiteral("SAIDA"),      QStringLiteral("REFERENCIA"),
                           QStringLiteral("FAMILIA")};
        QueryResult out(fields, {});
        tx.forEach(sql, params, [&](const RowView &q) {
            QVariantList row;
            row.reserve(13);
            for (int i = 0; i < 12; ++i)
                row << q.value(i);
            // Index 6 is CLASSE. The look-up compares numbers, so class "000012" finds the family
            // with code 12, while "12A" gives "-".
            row << families.find(q.value(6).toString()).value_or(QStringLiteral("-"));
            out.addRow(std::move(row));
            return true;
        });
        return out;
    });
}

TFormVenQui::TFormVenQui(const Source &products, const CompanyRow &company)
{
    Report &r = report_;
    r.page = PageSetup::letter();
    r.title = QStringLiteral("Tabela de Venda");
    r.setSource(&products);
    const double w = r.page.printableWidth();

    Band &ph = r.pageHeader();
    const double blockEnd = addCompanyHeader(ph, stockTitle(r.title), company, w);
    ph.addSystemText(SystemField::Date, {w - 40, 7, 40, 4}, Align::Right, QString(), reportText);
    ph.height = blockEnd + 1;

    // With a printable width of 195.9 mm VENDA starts at 165.9, clear of Und, which ends at 159.
    const Column codigo{0, 24}, ref{25, 30}, produto{56, 90}, und{147, 12}, venda{w - 30, 30, Align::Right};
    addColumnCaptions(r.columnHeader(), w,
                      {{QStringLiteral("CODIGO"), codigo},
                       {QStringLiteral("REF."), ref},
                       {QStringLiteral("PRODUTO"), produto},
                       {QStringLiteral("Und"), und},
                       {QStringLiteral("VENDA"), venda}});

    Group &g = r.addGroup(QStringLiteral("CLASSE"));
    g.header.height = 6;
    g.header.addLabel(QStringLiteral("CENTRO DE CUSTO : "), {0, 1.5, 32, 4}, Align::Left, reportBold);
    g.header.addField(QStringLiteral("CLASSE"), {32, 1.5, 16, 4}, Align::Left, reportBold);
    g.header.addField(QStringLiteral("FAMILIA"), {50, 1.5, 100, 4}, Align::Left, reportBold);

    Band &d = r.detail();
    d.height = 4.4;
    addFieldCell(d, QStringLiteral("CODIGO"), codigo, 0.2);
    addFieldCell(d, QStringLiteral("REFERENCIA"), ref, 0.2);
    addFieldCell(d, QStringLiteral("NOME"), produto, 0.2);
    addFieldCell(d, QStringLiteral("UNIDADE"), und, 0.2);
    addFieldCell(d, QStringLiteral("VALOR"), venda, 0.2); // the field's plain number form
}

} // namespace tavrin
