/*
 * Builds the parts that stock reports share and turns the text of their form boxes into values.
 * The header block is laid out at fixed positions, the family list is read from TIPOS on each
 * call, and both date checks run through one private function that yields two dates or none. No
 * state is kept between calls.
 */
#include "engine/ReportFrame.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "engine/Report.h"

namespace tavrin {

double addCompanyHeader(report::Band &band, const QString &title, const CompanyRow &company, double width)
{
    using namespace report;
    const Font caption{.pointSize = 8, .bold = true};
    const Font value{.pointSize = 8};
    band.addLabel(title, {0, 0, width, 6}, Align::Center, Font{.pointSize = 12, .bold = true});
    const double top = 7, line = 4;
    const QString captions[] = {QStringLiteral("EMPRESA"), QStringLiteral("ENDEREÇO"), QStringLiteral("CIDADE"),
                                QStringLiteral("CNPJ")};
    const QString values[] = {company.empresa, company.endereco, company.cidade, company.cnpj};
    for (int i = 0; i < 4; ++i) {
        const double y = top + i * line;
        band.addLabel(captions[i], {0, y, 20, line}, Align::Left, caption);
        // The city value is only 40 wide because it shares its line: it ends at 21 + 40 = 61, and
        // the ESTADO caption starts at 62.
        band.addLabel(values[i], {21, y, i == 2 ? 40.0 : 75.0, line}, Align::Left, value);
    }
    const double yCity = top + 2 * line;
    band.addLabel(QStringLiteral("ESTADO"), {62, yCity, 14, line}, Align::Left, caption);
    band.addLabel(company.estado, {77, yCity, 8, line}, Align::Left, value);
    return top + 4 * line;
}

QStringList familyChoices(Database &db, FamilyForm form)
{
    const QString sep = form == FamilyForm::Spaced ? QStringLiteral(" - ") : QStringLiteral("-");
    // These six zeros are what familySelection cuts out and allFamilies compares with, so they
    // must stay in front.
    QStringList out{QStringLiteral("000000") + sep + QStringLiteral("Todos")};
    // Table order is the order the families were stored in, which ID follows.
    for (const Record &r : db.select(QStringLiteral("SELECT CODIGO, NOME FROM TIPOS ORDER BY ID")))
        out << formatNumber(QStringLiteral("000000"), intOr0(r.value(0))) + sep + r.value(1).toString();
    return out;
}

QString valuationColumn(Valuation v)
{
    switch (v) {
    case Valuation::Custo:
        return QStringLiteral("CUSTO");
    case Valuation::Venda:
        return QStringLiteral("VALOR");
    case Valuation::Medio:
        return QStringLiteral("MEDIO");
    }
    return QStringLiteral("CUSTO");
}

QStringList valuationCaptions()
{
    return {QStringLiteral("Valor de custo"), QStringLiteral("Valor de venda"), QStringLiteral("Cusro medio")};
}

QString dateFailureMessage(DateFailure how, const QString &invalidText)
{
    switch (how) {
    case DateFailure::NamedError:
        return QStringLiteral("Erro em uma das datas") + invalidDateMessage(invalidText);
    case DateFailure::MonthlyBalance:
        return QStringLiteral("      data informada errada...      ");
    case DateFailure::Inventory:
        return QStringLiteral("   Informar a data      ");
    case DateFailure::ParserMessage:
        return invalidDateMessage(invalidText);
    case DateFailure::Silent:
        break;
    }
    return QString();
}

namespace {
PeriodCheck check(const QString &startText, const std::optional<QString> &endText, QDate today, DateFailure how)
{
    PeriodCheck c;
    // Clears both dates, so a good start with a bad end leaves no half period behind. Test ok()
    // rather than the message, which is empty for Silent.
    const auto failed = [&](const QString &text) {
        c.start.reset();
        c.end.reset();
        c.invalidText = text;
        c.error = dateFailureMessage(how, text);
        return c;
    };
    c.start = parseDate(startText, today);
    if (!c.start)
        return failed(startText);
    // Without an end text the end copies the start, already known to be a date, so endText is
    // dereferenced below only when it holds a text.
    c.end = endText ? parseDate(*endText, today) : c.start;
    if (!c.end)
        return failed(*endText);
    return c;
}
} // namespace

PeriodCheck checkPeriod(const QString &startText, const QString &endText, QDate today, DateFailure how)
{
    return check(startText, endText, today, how);
}

PeriodCheck checkDate(const QString &text, DateFailure how, QDate today)
{
    return check(text, std::nullopt, today, how);
}

std::optional<int> progressPercent(int row, int rows)
{
    if (rows <= 1 || row < 0)
        return std::nullopt;
    // Row 1 of 5 gives 10000 / 400 = 25 and the last row 40000 / 400 = 100. The 64-bit product
    // matters from row 214749 on, where row * 10000 no longer fits an int.
    return static_cast<int>((static_cast<qint64>(row) * 10000) / (static_cast<qint64>(rows - 1) * 100));
}

int wholeNumberOr0(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Empty, fractional or overflowing text fails toInt and gives 0, just as a typed 0 does.
    return ok ? n : 0;
}

} // namespace tavrin
