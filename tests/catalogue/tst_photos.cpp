// The photo window: the stored bitmap's geometry, one photo per product, a photo kept through
// a file that is no picture and a cancelled dialog, and its own removal command.
#include "CatalogueFixture.h"

#include "catalogue/Photos.h"
#include "catalogue/screens/TFormCaptura.h"
#include "catalogue/screens/TFormProd.h"

#include <QBuffer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace tavrin;
using namespace tavrin::test;

namespace {
// Saves a plain red picture of the given size and returns its path. The quality of 95 keeps the
// JPEG colours close to the fill, so that reddish() still recognises them. The directory must
// outlive the use of the path.
QString picture(const QTemporaryDir &dir, const QString &name, int w, int h, const char *format)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 0, 0));
    const QString path = dir.filePath(name);
    img.save(path, format, 95);
    return path;
}

// Opens a fresh window, presses the photo button and expects the window to close. The caller
// queues the file dialog's answer beforehand, an empty path standing for a cancelled dialog.
void registerPhoto(Fixture &f, const QString &code)
{
    TFormCaptura w(f.ctx);
    w.setCode(code);
    w.show();
    QTest::mouseClick(child<QPushButton>(w, "BtnCadFoto"), Qt::LeftButton);
    QVERIFY(!w.isVisible()); // closes whatever happened
}

// JPEG is lossy, so an exact match with the fill of (200, 0, 0) would be too strict. The limits
// leave room for that loss and still tell the picture from its surroundings.
bool reddish(QRgb c)
{
    return qRed(c) > 150 && qGreen(c) < 60 && qBlue(c) < 60;
}
} // namespace

class TestPhotos : public QObject {
    Q_OBJECT
private slots:
    // The picture is scaled to fit 177 by 134 with its proportions kept, and its top left corner
    // stays at (0, 18) instead of being centred.
    void placement_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("placed");
        // The width is the limit here: 1200 * 177 / 1600 = 132.75, cut to 132 rows and not rounded
        // up.
        QTest::newRow("1600x1200") << QSize(1600, 1200) << QRect(0, 18, 177, 132);
        // The height is the limit here: 300 * 134 / 600 = 67 columns.
        QTest::newRow("tall") << QSize(300, 600) << QRect(0, 18, 67, 134);
        QTest::newRow("frame shape") << QSize(177, 134) << QRect(0, 18, 177, 134);
        QTest::newRow("small is enlarged") << QSize(50, 50) << QRect(0, 18, 134, 134);
    }
    void placement()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, placed);
        QCOMPARE(photoPlacement(picture), placed);
    }

    // Follows a JPEG from the file dialog to the FOTOS row: converted to a bitmap, placed in the
    // frame and stored under the code without the blanks it was passed with.
    void storesTheBitmapFromAJpeg()
    {
        Fixture f;
        f.product("000003");
        QTemporaryDir dir;
        f.prompt.answerOpenFile(picture(dir, "foto.jpg", 1600, 1200, "JPG"));
        registerPhoto(f, " 000003 ");
        QCOMPARE(f.prompt.unexpected, QStringList());
        QCOMPARE(f.count("SELECT COUNT(*) FROM FOTOS WHERE CODIGO = '000003'"), 1);
        const QByteArray stored = f.db().scalar("SELECT FOTO FROM FOTOS").toByteArray();
        QVERIFY(stored.startsWith("BM"));
        // The work file in the settings directory must hold the same bytes as the column, so the
        // two are compared whole.
        QFile work(f.t.settings().filePath("temp.bmp"));
        QVERIFY(work.open(QIODevice::ReadOnly));
        QCOMPARE(work.readAll(), stored);
        QImage img;
        QVERIFY(img.loadFromData(stored, "BMP"));
        // The stored bitmap is larger than the picture in it. A 1600x1200 source covers columns 0
        // to 176 and rows 18 to 149 (18 + 132 - 1), and the pixels below are taken on both sides
        // of those edges.
        QCOMPARE(img.size(), QSize(183, 165));
        QVERIFY(reddish(img.pixel(0, 18)));
        QVERIFY(reddish(img.pixel(176, 149)));
        QVERIFY(!reddish(img.pixel(88, 17)));  // above the picture
        QVERIFY(!reddish(img.pixel(88, 150))); // below its 132 rows
        QVERIFY(!reddish(img.pixel(177, 60))); // right of its 177 columns
        QVERIFY(f.count("SELECT ID FROM FOTOS") > 0);
    }

    // Each picture replaces the photo; a file that is no picture and a cancelled dialog keep
    // it (the bytes unchanged), the first with a message; "Excluir Foto" removes it after
    // asking.
    void replaceKeepAndRemove()
    {
        Fixture f;
        f.product("000003");
        QTemporaryDir dir;
        const QString bmp = picture(dir, "a.bmp", 40, 30, "BMP");
        const QString jpg = picture(dir, "b.jpg", 60, 30, "JPG");
        QFile bad(dir.filePath("falso.jpg"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        bad.write("not a picture");
        // Closing writes out the buffered text before the photo window reads the file.
        bad.close();
        const QString photoRows = "SELECT COUNT(*) FROM FOTOS WHERE CODIGO = '000003'";
        // Queries the database again at each call, so the comparisons below see what is stored now
        // and not an earlier copy.
        const auto stored = [&] {
            return f.db().scalar("SELECT FOTO FROM FOTOS WHERE CODIGO = '000003'").toByteArray();
        };
        f.prompt.answerOpenFile(bmp);
        registerPhoto(f, "000003");
        f.prompt.answerOpenFile(jpg);
        registerPhoto(f, "000003");
        QCOMPARE(f.count(photoRows), 1);
        // Taken after the JPEG has replaced the bitmap. The two failed attempts that follow are
        // compared with these bytes.
        const QByteArray photo = stored();
        QVERIFY(photo.startsWith("BM"));

        f.prompt.answerOpenFile(bad.fileName());
        registerPhoto(f, "000003");
        QCOMPARE(f.prompt.messages,
                 QStringList{"O arquivo escolhido não é uma imagem (falso.jpg); a foto atual foi mantida."});
        QCOMPARE(stored(), photo);
        f.prompt.answerOpenFile(QString());
        registerPhoto(f, "000003");
        QCOMPARE(stored(), photo);
        QCOMPARE(f.count(photoRows), 1);

        TFormCaptura w(f.ctx);
        w.setCode("000003");
        QCOMPARE(w.windowTitle(), QStringLiteral(".: Foto do Produto :."));
        w.show();
        // One window serves both answers: after No the row is still there and the button can be
        // pressed again, and after Yes the row is gone and the window closes.
        f.prompt.answerNo();
        QTest::mouseClick(child<QPushButton>(w, "BtnExcluirFoto"), Qt::LeftButton);
        QCOMPARE(f.prompt.questions.last(), QStringLiteral("Excluir a foto deste produto?"));
        QCOMPARE(f.count(photoRows), 1);
        f.prompt.answerYes();
        QTest::mouseClick(child<QPushButton>(w, "BtnExcluirFoto"), Qt::LeftButton);
        QCOMPARE(f.count(photoRows), 0);
        QVERIFY(!w.isVisible());
        QCOMPARE(f.prompt.unexpected, QStringList());
    }

    // The registry opens the photo window for the product it shows, and on return its own frame
    // must appear with the new photo, without the product being shown again by hand.
    void registryShowsThePhoto()
    {
        Fixture f;
        f.product("000003");
        QTemporaryDir dir;
        const QString jpg = picture(dir, "foto.jpg", 800, 600, "JPG");
        QString code;
        // The opener calls this with the dialog, so the test presses the button itself. The object
        // name is checked before the static_cast, which is valid just for a TFormCaptura.
        f.opener.answer = [&](QDialog &d) -> int {
            if (d.objectName() == QLatin1String("FormCaptura")) {
                code = static_cast<TFormCaptura &>(d).codigo();
                f.prompt.answerOpenFile(jpg);
                QTest::mouseClick(child<QPushButton>(d, "BtnCadFoto"), Qt::LeftButton);
            }
            return d.result();
        };
        TFormProd s(f.ctx);
        s.show();
        auto *frame = child<QLabel>(s, "LabelFoto");
        QVERIFY(!frame->isVisible());
        QTest::mouseClick(child<QPushButton>(s, "BtnFoto"), Qt::LeftButton);
        QCOMPARE(code, QStringLiteral("000003"));
        QVERIFY(frame->isVisible());
        // The frame shows the whole stored bitmap of 183x165, not the 800x600 of the file.
        QCOMPARE(frame->pixmap().size(), QSize(183, 165));
    }
};

QTEST_MAIN(TestPhotos)
#include "tst_photos.moc"
