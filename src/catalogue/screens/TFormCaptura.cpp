/*
 * Stores a picture file as the photo of one product, or deletes that photo. The code is copied
 * from CodigoSelecionado() at construction, so a later change of that value does not move an open
 * dialog to another product. Both actions then work on codigo_, and the button handlers decide
 * whether the dialog closes.
 */
#include "catalogue/screens/TFormCaptura.h"

#include "catalogue/Photos.h"
#include "data/Settings.h"
#include "shell/OperatorSession.h"
#include "ui/AppContext.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QFileInfo>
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
    setWindowTitle(QStringLiteral(".: Foto do Produto :."));
    auto *lay = new QVBoxLayout(this);
    frame_ = new QLabel(this);
    frame_->setObjectName(QStringLiteral("LabelFoto"));
    frame_->setFixedSize(kPhotoWidth, kPhotoHeight);
    frame_->setFrameShape(QFrame::Box);
    frame_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lay->addWidget(frame_);
    auto *buttons = new QHBoxLayout;
    auto *cad = commandButton(this, QStringLiteral("Cad Foto"), QStringLiteral("BtnCadFoto"));
    auto *excluir = commandButton(this, QStringLiteral("Excluir Foto"), QStringLiteral("BtnExcluirFoto"));
    auto *fechar = commandButton(this, QStringLiteral("Fechar"), QStringLiteral("BtnFechar"));
    buttons->addWidget(cad);
    buttons->addWidget(excluir);
    buttons->addWidget(fechar);
    lay->addLayout(buttons);

    // registerPhoto() returns nothing, so the dialog is accepted after a cancelled file choice
    // too. The delete button differs: it accepts only when removePhoto() returns true.
    connect(cad, &QPushButton::clicked, this, [this] {
        registerPhoto();
        accept();
    });
    connect(excluir, &QPushButton::clicked, this, [this] {
        if (removePhoto())
            accept();
    });
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormCaptura::registerPhoto()
{
    // Cancelling the file dialog keeps the photo; removing it is "Excluir Foto".
    const QString file =
        ctx_.prompt.openFile(QStringLiteral("Abrir"), QStringLiteral("JPG (*.jpg);;JPEG (*.jpeg);;BMP (*.bmp)"));
    if (file.isEmpty())
        return;
    bool stored = false;
    // Two failures are kept apart: guarded() returning false means the step itself broke off,
    // while stored still false after a completed step means the file was refused, which gets its
    // own message below.
    if (!guarded(ctx_.prompt, [&] {
            stored = storePhotoFromFile(ctx_.db, codigo_, file, ctx_.settings.filePath(QStringLiteral("temp.bmp")),
                                        palette().color(QPalette::Window));
        }))
        return;
    if (!stored) {
        ctx_.prompt.message(QStringLiteral("O arquivo escolhido não é uma imagem (%1); a foto atual foi mantida.")
                                .arg(QFileInfo(file).fileName()));
        return;
    }
    // The preview is read again from the chosen file, not from the database. Keeping the
    // proportions can leave part of the frame empty: in a frame of 100 x 100, a picture of 400 x
    // 200 would become 100 x 50.
    const QImage picture = QImageReader(file).read();
    frame_->setPixmap(QPixmap::fromImage(picture.scaled(kPhotoFrameWidth, kPhotoFrameHeight, Qt::KeepAspectRatio)));
}

bool TFormCaptura::removePhoto()
{
    // Answering No returns false before the database is touched. After Yes the result is that of
    // guarded(), so a failed deletion leaves the dialog open.
    if (!ctx_.prompt.question(QStringLiteral("Excluir a foto deste produto?"), QStringLiteral("Excluir")))
        return false;
    return guarded(ctx_.prompt, [this] { deletePhoto(ctx_.db, codigo_); });
}

TAVRIN_REGISTER_SCREEN(TFormCaptura)

} // namespace tavrin
