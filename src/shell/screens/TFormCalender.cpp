/*
 * Shows a month grid under a title and arrows of its own in place of the calendar's navigation
 * bar. The arrows only turn the calendar's page; its currentPageChanged signal then brings
 * refreshTitle, so the title follows however the month was changed. Enter in the grid is caught by
 * eventFilter and closes the box. The class offers no way to read the selected day, only the
 * title.
 */
#include "shell/screens/TFormCalender.h"

#include "data/Regional.h"
#include "ui/CommandButton.h"
#include "ui/ScreenRegistry.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace tavrin {

TFormCalender::TFormCalender(AppContext &, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormCalender"));
    setWindowTitle(QStringLiteral("Calendario Brenvik"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setFixedSize(330, 290);

    auto *back = commandButton(this, QStringLiteral("<"), QStringLiteral("mesAnterior"), {}, {.enterPresses = true});
    back->setGeometry(10, 10, 32, 28);
    // Without this an arrow holding the focus would become the dialog's default button in place of
    // "&OK".
    back->setAutoDefault(false);
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("tituloMes"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setGeometry(46, 10, 238, 28);
    QFont f = title_->font();
    f.setBold(true);
    title_->setFont(f);
    auto *forward = commandButton(this, QStringLiteral(">"), QStringLiteral("mesSeguinte"), {}, {.enterPresses = true});
    forward->setGeometry(288, 10, 32, 28);
    forward->setAutoDefault(false);

    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(QStringLiteral("calendario"));
    calendar_->setGeometry(10, 44, 310, 196);
    calendar_->setNavigationBarVisible(false);
    calendar_->setFirstDayOfWeek(Qt::Sunday);
    calendar_->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Set before currentPageChanged is connected, so the title does not follow from this line; the
    // refreshTitle call at the end of the constructor writes it the first time.
    calendar_->setSelectedDate(QDate::currentDate());

    auto *ok = commandButton(this, QStringLiteral("&OK"), QStringLiteral("ok"), {}, {.enterPresses = true});
    ok->setGeometry(120, 250, 90, 30);
    ok->setDefault(true);

    connect(back, &QPushButton::clicked, calendar_, &QCalendarWidget::showPreviousMonth);
    connect(forward, &QPushButton::clicked, calendar_, &QCalendarWidget::showNextMonth);
    connect(calendar_, &QCalendarWidget::currentPageChanged, this, &TFormCalender::refreshTitle);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The month grid keeps Enter to itself; there it closes the calendar as "&OK" would.
    if (auto *grid = calendar_->findChild<QAbstractItemView *>())
        grid->installEventFilter(this);
    refreshTitle();
}

// Takes both the main Enter key (Key_Return) and the one on the keypad (Key_Enter). Returning true
// keeps the key from the grid; other events go on to QDialog unchanged.
bool TFormCalender::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TFormCalender::monthTitle() const
{
    return title_->text();
}

// Months count from 1 and the list from 0, so month 3 takes names.at(2). If the regional list is
// too short for the month, its number stands in: month 12 of 2024 with 11 names gives "12, 2024".
void TFormCalender::refreshTitle()
{
    const QStringList &names = Regional::current().monthNames;
    const int m = calendar_->monthShown();
    const QString name = m >= 1 && m <= names.size() ? names.at(m - 1) : QString::number(m);
    title_->setText(name + QStringLiteral(", ") + QString::number(calendar_->yearShown()));
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormCalender)
