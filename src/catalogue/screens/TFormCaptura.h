#pragma once
#include <QDialog>

class QLabel;

namespace tavrin {

struct AppContext;

// Replaces a product's photo by a picture read from a file. The product is the one named by
// CodigoSelecionado() when the screen is made, or by setCode().
class TFormCaptura : public QDialog {
    Q_OBJECT
public:
    explicit TFormCaptura(AppContext &ctx, QWidget *parent = nullptr);
    void setCode(const QString &codigo) { codigo_ = codigo.trimmed(); }
    const QString &codigo() const { return codigo_; }

private:
    void registerPhoto();
    bool removePhoto(); // asks first (No preselected); true when the photo was deleted

    AppContext &ctx_;
    QString codigo_;
    QLabel *frame_;
};

} // namespace tavrin
