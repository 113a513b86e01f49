#pragma once
#include <QDialog>

class QCalendarWidget;
class QLabel;

namespace tavrin {

struct AppContext;

// The desk calendar of F3: a month grid with its title in the regional month names.
class TFormCalender : public QDialog {
    Q_OBJECT
public:
    explicit TFormCalender(AppContext &ctx, QWidget *parent = nullptr);
    QString monthTitle() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshTitle();
    QCalendarWidget *calendar_;
    QLabel *title_;
};

} // namespace tavrin
