/*
 * Builds one masked date box for a report screen, owned by that screen and filled with the current
 * date only when asked.
 */
#include "ui/report/DateBox.h"

#include "data/Helpers.h"
#include "ui/report/ReportWidgets.h"

#include <QDate>
#include <QLineEdit>

namespace tavrin {

QLineEdit *makeDateBox(QWidget *screen, const char *objectName, bool today)
{
    auto *e = new QLineEdit(screen);
    e->setObjectName(QString::fromLatin1(objectName));
    makePeriodField(e, false);
    e->setMaximumWidth(90);
    if (today)
        e->setText(formatDate(QDate::currentDate()));
    return e;
}

} // namespace tavrin
