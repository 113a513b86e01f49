#pragma once
// The boxes where a screen takes a code it looks up, as the movement and invoice screens
// have them: the product code with its "..." search, the client code with its search and the
// client's name beside it, and the check of a code box against a code table (the cost
// centre). What a code names is the rules' business: the screen hands the look-ups in.
//
//     product_ = new ProductCodeBox(ctx_, QStringLiteral("EditProduto"), 14, this);
//     product_->onLeave([this] { return leaveProduct(); }, quantidade_);
//     client_ = new ClientBox(ctx_, {.nameOf = [&db = ctx_.db](const QString &c) { return clientName(db, c); },
//                                    .notFound = kClientNotFound}, this);
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrin {

struct AppContext;
class CodeField;

// The "..." beside a code box: it never takes the focus (F4 in the box presses it).
QPushButton *searchButton(QWidget *parent, const QString &objectName, const QString &hint, QLineEdit *box);

// The look-up of a code box: the name of the row with that code (none when there is none),
// what leaving the box writes back into it first (unset: the typing stays), and what the
// operator is told of a code no row has.
struct CodeLookup {
    std::function<std::optional<QString>(const QString &code)> nameOf;
    std::function<QString(const QString &typed)> normalise = {};
    QString notFound = {};
};

// Leaving the code box of a code table: the box as the look-up writes it; a known code shows
// its name, an unknown one becomes "0" (the name keeps what it showed).
void checkCodeBox(QLineEdit *box, QLabel *name, const CodeLookup &lookup);

// The product code box (a trimmed code field) and its "..." that opens the product search.
class ProductCodeBox : public QWidget {
    Q_OBJECT
public:
    ProductCodeBox(AppContext &ctx, const QString &objectName, int maxLength, QWidget *parent);

    CodeField *field() const { return field_; }
    QPushButton *button() const { return button_; }
    // What leaving the code (Enter, a real focus-out or a code chosen in the search) does,
    // under the general error handler: `look` answers whether the code was found; found by
    // Enter, the focus goes on to `next`.
    void onLeave(std::function<bool()> look, QWidget *next);

private:
    AppContext &ctx_;
    CodeField *field_;
    QPushButton *button_;
};

// The client code box, its "..." (the client search) and the client's name beside it.
// Leaving the box checks the code: none (empty or 0) is no client; a code of no client says
// so and opens the search.
class ClientBox : public QWidget {
    Q_OBJECT
public:
    // What "no client" does to the name shown beside the box.
    enum class NoClient { ClearsName, KeepsName };

    ClientBox(AppContext &ctx, CodeLookup lookup, QWidget *parent, NoClient none = NoClient::ClearsName);

    QLineEdit *box() const { return box_; }
    QPushButton *button() const { return button_; }
    QLabel *nameLabel() const { return name_; }

    // Shows a code and the name of its client ("" when none).
    void showCode(const QString &code);
    void leave();
    // The client search: the code chosen goes into the box, its name beside it; the cursor
    // goes back to the box.
    void search();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AppContext &ctx_;
    CodeLookup lookup_;
    NoClient none_;
    QLineEdit *box_;
    QPushButton *button_;
    QLabel *name_;
};

} // namespace tavrin
