#pragma once
#include "shell/Session.h"

#include <QDialog>

class QLabel;
class QFrame;
class QPushButton;

namespace tavrin {

struct AppContext;

// The connection failure screen: "Abortar" ends the start-up, "Conectar" (or the close
// box) lets the session retry on the local file.
class TFormErro : public QDialog {
    Q_OBJECT
public:
    explicit TFormErro(AppContext &ctx, QWidget *parent = nullptr);
    void setServerAddress(const QString &address);
    // Why the server could not be used (the database's answer, in Portuguese).
    void setCause(const QString &cause);
    Session::FailureChoice choice() const { return choice_; }

private:
    QLabel *address_;
    QLabel *cause_;
    QFrame *networkPanel_;
    Session::FailureChoice choice_ = Session::FailureChoice::Connect;
};

} // namespace tavrin
