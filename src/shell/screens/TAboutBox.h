#pragma once
#include <QDialog>

namespace tavrin {

struct AppContext;

// The about box with the maker's texts from the installation settings.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(AppContext &ctx, QWidget *parent = nullptr);
};

} // namespace tavrin
