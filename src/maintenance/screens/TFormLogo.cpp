/*
 * Previews a picture in a borderless window and saves the same view as the logo. The chosen file
 * is read into picture_, painted, rendered again for saving and written; then closeTimer_ closes
 * the dialog. Painting and saving both go through renderLogo with the same area and colour, which
 * keeps the file equal to the screen. The logo takes its dimensions from the current window size,
 * so the size has to be picked before the picture.
 */
#include "maintenance/screens/TFormLogo.h"

#include "data/Errors.h"
#include "maintenance/Logo.h"
#include "ui/AppContext.h"
#include "ui/ErrorHandler.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QDir>
#include <QImageReader>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace tavrin {

namespace {
// Must equal the height that logoPictureArea takes off, or the bar would cover part of the picture
// or leave a gap.
constexpr int kMenuHeight = 20;
}

TFormLogo::TFormLogo(AppContext &ctx, QWidget *parent) : QDialog(parent, Qt::FramelessWindowHint), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormLogo"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *menu = new QMenuBar(this);
    menu->setObjectName(QStringLiteral("MainMenu"));
    menu->setFixedHeight(kMenuHeight);
    layout->setMenuBar(menu);
    layout->addStretch();

    QMenu *sizes = menu->addMenu(QStringLiteral("Tamanho do video"));
    const QStringList entries = logoScreenSizes();
    // The index is captured by value, because the loop variable is gone when the action is
    // triggered.
    for (int i = 0; i < entries.size(); ++i)
        connect(sizes->addAction(entries.at(i)), &QAction::triggered, this, [this, i] { setScreenSize(i); });
    QMenu *search = menu->addMenu(QStringLiteral("Procura imagem"));
    // procurarImagem throws on an unreadable picture; the wrapper keeps that exception from
    // leaving the slot.
    connect(search->addAction(QStringLiteral("Procurar imagem no computador, gravar e sair")), &QAction::triggered,
            this, guardedSlot(ctx_.prompt, [this] { procurarImagem(); }));
    QMenu *leave = menu->addMenu(QStringLiteral("Sair"));
    connect(leave->addAction(QStringLiteral("Sair sem gravar")), &QAction::triggered, this, &QDialog::reject);

    closeTimer_ = new QTimer(this);
    closeTimer_->setSingleShot(true);
    closeTimer_->setInterval(3000);
    connect(closeTimer_, &QTimer::timeout, this, &QDialog::accept);

    move(0, 0);
    setScreenSize(0);
}

void TFormLogo::setScreenSize(int entry)
{
    setFixedSize(logoWindowSize(entry));
}

void TFormLogo::procurarImagem()
{
    const QString path = ctx_.prompt.openFile(QStringLiteral("Procurar imagem"), pictureFileFilter());
    if (!path.isEmpty()) {
        QImageReader reader(path);
        // Must be set before read(): it applies the orientation stored in the file, so a photo
        // taken sideways comes out upright.
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        // Thrown before picture_ is replaced and before the timer is started, so the earlier
        // picture stays and this call does not close the screen.
        if (image.isNull())
            throw Error(QStringLiteral("Não foi possível abrir a imagem %1\n%2")
                            .arg(QDir::toNativeSeparators(path), reader.errorString()));
        picture_ = image;
        // Paints at once, where update() would wait for the event loop, so the picture is visible
        // before the saving and any message.
        repaint();
        // What the window shows below its menu bar, margins included.
        const QImage logo = renderLogo(picture_, logoPictureArea(size()), palette().color(QPalette::Window));
        QString error;
        // A failed save is reported and the method goes on to the timer, unlike a failed read.
        if (!saveLogo(logo, logoFilePath(ctx_.settings), &error))
            ctx_.prompt.message(QStringLiteral("Não foi possível gravar o logotipo.\n%1").arg(error));
    }
    // Also reached when the file dialog was cancelled. Starting a running timer sets it back to
    // the full 3 seconds.
    closeTimer_->start();
}

void TFormLogo::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QSize area = logoPictureArea(size());
    // The height difference puts the picture just below the menu bar: 500 - 480 = 20. With no
    // picture chosen yet, the area is plain background.
    p.drawImage(QPoint(0, height() - area.height()), renderLogo(picture_, area, palette().color(QPalette::Window)));
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormLogo)
