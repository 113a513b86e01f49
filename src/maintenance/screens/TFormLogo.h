#pragma once
#include <QDialog>
#include <QImage>

class QTimer;

namespace tavrin {

struct AppContext;

// The logo screen: a borderless window at the top left corner showing the chosen picture
// fitted into it, whose picture area becomes the main window's logo.
class TFormLogo : public QDialog {
    Q_OBJECT
public:
    explicit TFormLogo(AppContext &ctx, QWidget *parent = nullptr);

    // "Tamanho do video": entry 0 to 3.
    void setScreenSize(int entry);
    // "Procurar imagem no computador, gravar e sair": the picture chosen is shown and saved
    // as the logo; chosen or not, the screen closes 3 seconds later. A picture that cannot
    // be read is reported and nothing is saved.
    void procurarImagem();

    const QImage &picture() const { return picture_; }
    QTimer *closeTimer() const { return closeTimer_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppContext &ctx_;
    QImage picture_;
    QTimer *closeTimer_;
};

} // namespace tavrin
