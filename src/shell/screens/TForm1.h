#pragma once
#include "shell/Guard.h"

#include <QMainWindow>
#include <QPixmap>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace tavrin {

struct AppContext;
class HotKeys;

// The company logo, drawn at its own size in the middle of the area it is given.
class LogoView : public QWidget {
    Q_OBJECT
public:
    explicit LogoView(QWidget *parent = nullptr);
    void setPicture(const QPixmap &pm);
    const QPixmap &picture() const { return picture_; }
    // Where the picture is drawn, in this widget's coordinates.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap picture_;
};

// The main window: menu, the row of large buttons, the logo, the status line. Its creation
// runs the login; when nobody logs in, the program ends.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(AppContext &ctx, QWidget *parent = nullptr);
    ~TForm1() override;

    bool loggedIn() const { return loggedIn_; }
    // Passes the guard, then opens the registered screen modally and frees it.
    void runCommand(const QString &className, const GuardRule &guard);
    void reloadLogo();
    LogoView *logo() const { return logo_; }
    HotKeys *hotKeys() const { return hotKeys_; }
    QWidget *buttonRow() const { return buttons_; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void buildButtons();
    void openScreen(const QString &className);

    AppContext &ctx_;
    QWidget *buttons_ = nullptr;
    LogoView *logo_ = nullptr;
    QPlainTextEdit *dateWarning_ = nullptr;
    QLabel *status_ = nullptr;
    HotKeys *hotKeys_ = nullptr;
    bool loggedIn_ = false;
};

} // namespace tavrin
