/*
 * Prints labels for a code range directly through the replaceable print function, with no preview
 * step. The two code fields can be filled by typing or by a product search, and the quantity field
 * filters its key presses through eventFilter(). confirmChoice() reads all three, builds the
 * report and closes the dialog once printing has succeeded.
 */
#include "labels/screens/TFormEtiqueta2.h"

#include "engine/ReportFrame.h"
#include "labels/Ean13.h"
#include "labels/LabelSheets.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"
#include "ui/report/ReportPreview.h"
#include "ui/report/ReportWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace tavrin {

namespace {
// The last digit is the EAN-13 check digit of the first twelve: 32 from the odd places plus 3
// times 19 from the even ones is 89, and 1 brings it to 90.
const QString kSample = QStringLiteral("9123435456721");

QPushButton *searchButton(QWidget *parent, const char *name)
{
    auto *b = commandButton(parent, QStringLiteral("..."), QString::fromLatin1(name), {}, {.enterPresses = true});
    b->setToolTip(QStringLiteral("Localizar o produto pelo nome"));
    // Push buttons in a dialog are auto-default, so without this Enter pressed in a text box could
    // trigger a search.
    b->setAutoDefault(false);
    b->setMaximumWidth(32);
    return b;
}

// The sample symbol, drawn into a picture of 105 by 73 pixels.
QLabel *samplePicture(QWidget *parent)
{
    QImage sample(105, 73, QImage::Format_RGB32);
    sample.fill(Qt::white);
    {
        // The inner block ends the painter before the image is converted to a pixmap.
        QPainter p(&sample);
        DrawEan13(kSample, p);
    }
    auto *picture = new QLabel(parent);
    picture->setObjectName(QStringLiteral("ImageAmostra"));
    picture->setPixmap(QPixmap::fromImage(sample));
    return picture;
}
} // namespace

TFormEtiqueta2::TFormEtiqueta2(AppContext &ctx, QWidget *parent) : QDialog(parent), ctx_(ctx)
{
    setObjectName(QStringLiteral("FormEtiqueta2"));
    setWindowTitle(QStringLiteral("Etiquetas Codigo de Barra / Impressora ARGOX"));
    // Set in the constructor so that a caller can put another function in its place before
    // confirmChoice() runs.
    print = [](const report::Document &doc, QString *error) { return report::printNow(doc, error); };

    from_ = new CodeField(this, QStringLiteral("EditCodigo"));
    to_ = new CodeField(this, QStringLiteral("EditCodigo2"));
    // Both ends of the range get the same limits and the same product search screen.
    for (CodeField *box : {from_, to_}) {
        box->setMaxLength(14);
        box->setMaximumWidth(140);
        box->setSearch(ctx_, QStringLiteral("TFormLcPro"));
    }
    const auto [first, last] = firstAndLastCode(ctx_.db);
    from_->setCode(first);
    to_->setCode(last);
    QPushButton *search1 = searchButton(this, "BtnBuscar1");
    QPushButton *search2 = searchButton(this, "BtnBuscar2");

    QLabel *picture = samplePicture(this);

    quantity_ = new QLineEdit(QStringLiteral("1"), this);
    quantity_->setObjectName(QStringLiteral("EditQuantidade"));
    quantity_->setMaximumWidth(60);
    // Key presses in the quantity box pass through eventFilter() first.
    quantity_->installEventFilter(this);

    confirm_ =
        commandButton(this, QStringLiteral("Confirmar"), QStringLiteral("BtnConfirmar"), {}, {.enterPresses = true});
    QPushButton *close = makeCloseButton(this, QStringLiteral("Retornar"));

    using namespace layout;
    grid(this, {{0, 0, new QLabel(QStringLiteral("Codigo"), this)},
                {0, 1, from_},
                {0, 2, search1},
                {1, 0, new QLabel(QStringLiteral("a"), this)},
                {1, 1, to_},
                {1, 2, search2},
                {0, 3, picture, 3, 1},
                {2, 0, new QLabel(QStringLiteral("Quatidade de Etiqueta de cada"), this)},
                {2, 1, quantity_},
                {3, 0, new QLabel(QStringLiteral("Comunicação Paralela [LPT1]"), this), 1, 4},
                {4, 0, row({stretch(), confirm_, close}), 1, 4}});

    new EnterChain(this, {from_, to_, quantity_, confirm_});
    connect(search1, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { searchByName(0); }));
    connect(search2, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { searchByName(1); }));
    searchOnF4(from_, search1);
    searchOnF4(to_, search2);
    connect(confirm_, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, this, &TFormEtiqueta2::confirmChoice));
}

bool TFormEtiqueta2::eventFilter(QObject *watched, QEvent *event)
{
    // The quantity takes digits only: any other character typed is a "0".
    if (watched == quantity_ && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys such as Backspace or the arrows carry no printable text and go through unchanged.
        // Typing "x" after "1" gives "10", and returning true keeps the original character out of
        // the box.
        if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isDigit()) {
            quantity_->insert(QStringLiteral("0"));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Box 0 is the start of the range; any other number means its end.
void TFormEtiqueta2::searchByName(int box)
{
    CodeField *target = box == 0 ? from_ : to_;
    // The focus moves on only when the search reports success: from the first code to the second,
    // and from the second to the quantity. The cast gives both arms of the conditional one pointer
    // type.
    if (target->search())
        (box == 0 ? static_cast<QWidget *>(to_) : quantity_)->setFocus(Qt::OtherFocusReason);
}

void TFormEtiqueta2::confirmChoice()
{
    // The button is disabled while the labels are prepared and sent, so another click cannot start
    // a second print.
    confirm_->setEnabled(false);
    // Stays false on an early return, on an exception and on a print failure, so the dialog closes
    // only after a successful print.
    bool printed = false;
    guarded(ctx_.prompt, [&] {
        const auto products = productsInRange(ctx_.db, from_->code(), to_->code());
        const int quantity = quantity_->text().toInt();
        // toInt() gives 0 for empty or non-numeric text, so this one test covers a blank, a zero
        // and a negative quantity.
        if (products.empty() || quantity < 1) {
            ctx_.prompt.message(QStringLiteral("Nenhuma etiqueta a imprimir: confira os códigos e a quantidade."));
            return;
        }
        // This only warns; the whole product list still goes to the report.
        if (const QString why = labelsWithoutBarsMessage(products); !why.isEmpty())
            ctx_.prompt.message(why);
        const report::Document doc = TFormArgQui(products, quantity, readCompanyRow(ctx_.db).empresa).layout();
        QString error;
        printed = print(doc, &error);
        if (!printed)
            ctx_.prompt.message(error);
    });
    // Enabled again before the outcome is looked at, so the user can correct the entries and
    // retry.
    confirm_->setEnabled(true);
    if (printed)
        accept();
}

} // namespace tavrin

TAVRIN_REGISTER_SCREEN(TFormEtiqueta2)
