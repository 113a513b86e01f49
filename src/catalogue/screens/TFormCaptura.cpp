#include "catalogue/screens/TFormCaptura.h"

#include "catalogue/Photos.h"
#include "data/Settings.h"
#include "shell/OperatorSession.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tavrin {

TFormCaptura::TFormCaptura(AppContext &ctx, QWidget *parent)
    : QDialog(parent), ctx_(ctx), codigo_(CodigoSelecionado().trimmed())
{
    setObjectName(QStringLiteral("FormCaptura"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    auto *lay = new QVBoxLayout(this);
    frame_ = new QLabel(this);
    frame_->setObjectName(QStringLiteral("LabelFoto"));
    frame_->setFixedSize(kPhotoWidth, kPhotoHeight);
    frame_->setFrameShape(QFrame::Box);
    frame_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lay->addWidget(frame_);
    auto *buttons = new QHBoxLayout;
    auto *cad = commandButton(this, QStringLiteral("Cad Foto"), QStringLiteral("BtnCadFoto"));
    auto *fechar = commandButton(this, QStringLiteral("Fechar"), QStringLiteral("BtnFechar"));
    buttons->addWidget(cad);
    buttons->addWidget(fechar);
    lay->addLayout(buttons);

    connect(cad, &QPushButton::clicked, this, [this] {
        registerPhoto();
        accept();
    });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormCaptura::registerPhoto()
{
    // The old photo goes first: cancelling the file dialog is how a photo is removed.
    if (!guarded(ctx_.prompt, [this] { deletePhoto(ctx_.db, codigo_); }))
        return;
    const QString file =
        ctx_.prompt.openFile(QStringLiteral("Abrir"), QStringLiteral("JPG (*.jpg);;JPEG (*.jpeg);;BMP (*.bmp)"));
    if (file.isEmpty())
        return;
    const QImage picture = QImageReader(file).read();
    if (!picture.isNull())
        frame_->setPixmap(QPixmap::fromImage(picture.scaled(kPhotoFrameWidth, kPhotoFrameHeight, Qt::KeepAspectRatio)));
    // A file that is no picture stores nothing, as the window has always done: no message.
    guarded(ctx_.prompt, [&] {
        storePhotoFromFile(ctx_.db, codigo_, file, ctx_.settings.filePath(QStringLiteral("temp.bmp")),
                           palette().color(QPalette::Window));
    });
}

TAVRIN_REGISTER_SCREEN(TFormCaptura)

} // namespace tavrin
