#pragma once
#include <QDialog>

namespace tavrin {

struct AppContext;

// Advice on taking and keeping product photos.
class TFormAjuFoto : public QDialog {
    Q_OBJECT
public:
    explicit TFormAjuFoto(AppContext &ctx, QWidget *parent = nullptr);
    static QString helpText();
};

} // namespace tavrin
