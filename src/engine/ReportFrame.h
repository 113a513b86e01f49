#pragma once
// What the stock reports share: the company block of the page header, the family and
// valuation choices, the period check and the progress share.
#include "data/CompanyRow.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace tavrin {

class Database;

namespace report {
class Band;
}

// Adds the common page header to `band`: the report title centred and bold at the top,
// then the company block ("EMPRESA", "ENDEREÇO", "CIDADE" with "ESTADO", "CNPJ") at the
// left. Returns the height in mm the two take; the caller puts "DATA", "Pagina" and its own
// lines to the right of the block or below it, and sets the band's height.
double addCompanyHeader(report::Band &band, const QString &title, const CompanyRow &company, double width = 195.9);
// Every stock report's title begins so.
inline QString stockTitle(const QString &name)
{
    return QStringLiteral("Controle de Estoque - ") + name;
}

// The family chooser: "000000 - Todos" then "CCCCCC - NOME" per TIPOS row (spaced), or
// "000000-Todos" and "CCCCCC-NOME" (compact), in table order.
enum class FamilyForm { Spaced, Compact };
QStringList familyChoices(Database &db, FamilyForm form);
// The chosen family: the first six characters of the chosen text; "000000" is every family.
inline QString familySelection(const QString &chosen)
{
    return chosen.left(6);
}
inline bool allFamilies(const QString &selection)
{
    return selection == QLatin1String("000000");
}

// The valuation choice and the product column each option reads.
enum class Valuation { Custo, Venda, Medio };
QString valuationColumn(Valuation v); // CUSTO, VALOR, MEDIO
QStringList valuationCaptions();      // "Valor de custo", "Valor de venda", "Cusro medio"

// How a report screen reacts to a date box that does not hold a date.
enum class DateFailure {
    NamedError,     // "Erro em uma das datas" directly followed by the parser's message
    MonthlyBalance, // "      data informada errada...      "
    Inventory,      // "   Informar a data      "
    ParserMessage,  // the parser's own message: the run stops
    Silent,         // nothing is shown; the print button is enabled again
};
// The message shown for `invalidText`; empty for Silent.
QString dateFailureMessage(DateFailure how, const QString &invalidText);

// A checked period: both texts parsed, or the message of `how` for the first one that is
// not a date. checkDate checks a screen's single date box; `end` is then the same date.
struct PeriodCheck {
    std::optional<QDate> start, end;
    QString invalidText; // the first text that is not a date
    QString error;       // the message to show; empty when silent or when both are dates
    bool ok() const { return start && end; }
};
PeriodCheck checkPeriod(const QString &startText, const QString &endText, QDate today = QDate::currentDate(),
                        DateFailure how = DateFailure::NamedError);
PeriodCheck checkDate(const QString &text, DateFailure how, QDate today = QDate::currentDate());

// The progress bar's value after source row `row` (0-based) of `rows`:
// (row * 10000) div ((rows - 1) * 100). None when there is no share to compute (a single
// row, where the division has no divisor, or no rows): the bar is then left as it is.
std::optional<int> progressPercent(int row, int rows);

// A supplier or client box: its whole number, or 0 when it does not hold one.
int wholeNumberOr0(const QString &text);

} // namespace tavrin
