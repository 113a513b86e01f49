#pragma once
// Field binding: a screen's edit fields described as a table and tied to the columns of a
// row. The binding makes the edits (with their caption, width, upper case, decimal comma,
// date mask), shows the current row of a TableDataset or a record, and collects what the
// operator typed since, converted to the column's type.
//
//     const QList<FieldDef> fields = {
//         {"Nome", "EditNome", "NOME", FieldKind::Text, 40, "Razão social"},
//         {"Cidade", "EditCidade", "CIDADE"},
//         {"UF", "EditEstado", "ESTADO", FieldKind::Text, 2, {}, FieldDef::Beside},
//         {"Limite", "EditLimite", "LIMITE", FieldKind::Decimal, 0, {}, 0, "##,##0.00"},
//         {"Desde", "EditDesde", "DESDE", FieldKind::Date},
//         {"Ativo", "CheckAtivo", "ATIVO", FieldKind::Tick},
//     };
//     binding_ = new FieldBinding(ctx.db, "FORNECEDOR", this);
//     binding_->layOut(grid, fields);            // captions and edits, row by row
//     new EnterChain(this, binding_->chain() << confirmButton);
//     ...
//     binding_->show(dataset);                   // the current row, cursor at the start
//     binding_->stage(dataset);                  // typed changes into the row; throws ConversionError
//     dataset.post();
//
// A text field whose width is 0 takes the column's width from the database. Two fields
// bound to one column (a value shown under two captions) keep each other in step.
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace tavrin {

class Database;
class TableDataset;

enum class FieldKind {
    Text,    // text, cut to its width; upper case unless `upperCase` is false; empty is null
    Code,    // a whole number; shown with `digits` zero-filled digits when set
    Decimal, // a number typed with the decimal comma, shown with `pattern` (general form when empty)
    Date,    // dd/mm/yy with the date mask
    Tick,    // a check box storing "S" or "N"
};

struct FieldDef {
    enum Placement { NewRow = 0, Beside = 1 };

    QString caption{};
    QString objectName{};
    QString column{};
    FieldKind kind = FieldKind::Text;
    int width = 0; // Text: the most characters (0: the column's width)
    QString tooltip{};
    int placement = NewRow; // Beside: on the row of the field before, in the next pair of grid columns
    QString pattern{};      // Decimal: the number pattern it is shown with
    bool upperCase = true;  // Text
    int digits = 0;         // Code: zero-filled to this many digits when shown
    int span = 1;           // grid columns the edit spans
};

class FieldBinding : public QObject {
    Q_OBJECT
public:
    // `db` and `table` give the widths of text columns; `parent` owns the edits made.
    FieldBinding(Database &db, QString table, QWidget *parent);

    // Makes the edit of one field (a QLineEdit, or a QCheckBox for Tick), unplaced.
    QWidget *add(const FieldDef &def);
    // Makes the fields and places each caption and edit in `grid` from `row` on; returns the
    // first row left free.
    int layOut(QGridLayout *grid, const QList<FieldDef> &defs, int row = 0);

    QWidget *widget(const QString &objectName) const;
    QLineEdit *edit(const QString &objectName) const; // null for a tick or an unknown name
    // The widgets in the order they were added: the Enter chain of the screen.
    QList<QWidget *> chain() const;

    // Shows the current row (nothing when there is none), or a record by column name.
    void show(const TableDataset &ds);
    void show(const QVariantMap &record);
    void clear();

    // What was typed since the last show, by column, converted; a text that does not read
    // as the field's kind raises ConversionError (every field is read before anything is
    // returned). A cleared field gives a null value.
    QVariantMap changes() const;
    // Every field's value, converted likewise.
    QVariantMap values() const;
    bool modified() const;
    // What the fields show now counts as shown (after it was stored).
    void markShown();
    // Puts the typed changes into the current row of `ds` (nothing when there is none) and
    // marks them shown. Throws ConversionError before changing anything.
    void stage(TableDataset &ds);

    // The text a field of this kind shows for a stored value.
    static QString display(const FieldDef &def, const QVariant &value);
    // A typed text read as the field's kind; throws ConversionError.
    static QVariant read(const FieldDef &def, const QString &text);

private:
    struct Field {
        FieldDef def;
        QWidget *widget;
    };
    QString currentText(const Field &f) const;
    void setShown(const Field &f, const QVariant &value);

    Database &db_;
    QString table_;
    QWidget *parent_;
    QList<Field> fields_;
    QList<QString> shown_; // per field, the text last shown
};

} // namespace tavrin
