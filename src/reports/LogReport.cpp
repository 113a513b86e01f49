/*
 * Reads the LOGS table into a result set owned by the report object and prints it as an A4 list.
 * The constructor fixes the layout and binds the still empty rows, load fills them, and layout
 * then prints what was loaded.
 */
#include "reports/LogReport.h"

#include "data/Database.h"

namespace tavrin {

using namespace report;

LogReport::LogReport(const QString &companyName)
{
    // Naming the fields here lets the detail band's fields resolve even if the report is laid out
    // before load.
    rows_.setFields(
        {QStringLiteral("ID"), QStringLiteral("DATA"), QStringLiteral("HISTORICO"), QStringLiteral("USUARIO")});
    report_.page = PageSetup::a4();
    report_.title = QStringLiteral("Relatório de Controle de Acesso do Sistema");
    report_.setSource(&rows_);
    const double w = report_.page.printableWidth(); // 190 mm

    Band &t = report_.titleBand();
    t.height = 26;
    t.addLabel(QStringLiteral("Relatório de Controle de Acesso do Sistema"), {0, 0, w, 7}, Align::Center,
               Font{.pointSize = 13, .bold = true});
    t.addLabel(QStringLiteral("Empresa.:"), {0, 9, 16, 5}, Align::Left, Font{.pointSize = 9, .bold = true});
    t.addLabel(companyName, {17, 9, 110, 5}, Align::Left, Font{.pointSize = 9});
    t.addSystemText(SystemField::DateTime, {w - 50, 9, 50, 5}, Align::Right);
    const Font heading{.pointSize = 9, .bold = true};
    t.addLine(0, 17, w, 0.3);
    t.addLabel(QStringLiteral("Data/Hora"), {0, 19, 36, 5}, Align::Left, heading);
    t.addLabel(QStringLiteral("Usuario"), {38, 19, 32, 5}, Align::Left, heading);
    t.addLabel(QStringLiteral("Historico"), {72, 19, w - 72, 5}, Align::Left, heading);
    t.addLine(0, 25, w, 0.3);

    // The x positions 0, 38 and 72 repeat those of the headings in the title band, so a column has
    // to be moved in both places.
    Band &d = report_.detail();
    d.height = 4.6;
    d.addField(QStringLiteral("DATA"), {0, 0.3, 36, 4});
    d.addField(QStringLiteral("USUARIO"), {38, 0.3, 32, 4});
    d.addField(QStringLiteral("HISTORICO"), {72, 0.3, w - 72, 4});
}

void LogReport::load(Database &db)
{
    // Replaces the earlier rows, so loading twice does not duplicate them. The result must contain
    // DATA, USUARIO and HISTORICO, which the detail band looks up by name.
    rows_ = QueryResult::fromTable(db.table(QStringLiteral("select * from LOGS order by ID Desc")));
    report_.setSource(&rows_);
}

} // namespace tavrin
