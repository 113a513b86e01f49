/*
 * Ties edits to table columns and tells typed changes apart by comparing texts. add() makes a
 * widget and remembers its definition, show() fills the widgets through display(), and markShown()
 * records the text each one then holds. changes(), values() and stage() compare against those
 * texts and convert through read(). The definitions and the recorded texts are parallel lists, so
 * an index means the same field in both.
 */
#include "ui/FieldBinding.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "data/TableDataset.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/TextFilter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace tavrin {

namespace {
const QString kYes = QStringLiteral("S");
const QString kNo = QStringLiteral("N");

QString notANumber(const QString &t)
{
    return QStringLiteral("'%1' não é um valor numérico válido").arg(t);
}
} // namespace

FieldBinding::FieldBinding(Database &db, QString table, QWidget *parent)
    : QObject(parent), db_(db), table_(std::move(table)), parent_(parent)
{
}

QWidget *FieldBinding::add(const FieldDef &def)
{
    QWidget *w = nullptr;
    if (def.kind == FieldKind::Tick) {
        w = new QCheckBox(parent_);
    } else {
        auto *e = new QLineEdit(parent_);
        switch (def.kind) {
        case FieldKind::Text: {
            // The database is asked for the width only when the definition gives none; if that is
            // not positive either, the length stays unlimited.
            const int width = def.width > 0 ? def.width : db_.columnWidth(table_, def.column);
            if (width > 0)
                e->setMaxLength(width);
            makeTextField(e, def.upperCase);
            break;
        }
        case FieldKind::Code:
            makeTextField(e, true);
            break;
        case FieldKind::Decimal:
            makeTextField(e, false);
            makeDecimalField(e);
            break;
        case FieldKind::Date:
            makeDateField(e);
            break;
        case FieldKind::Tick:
            break;
        }
        // A field bound to a column another field shows too keeps it in step while typed.
        for (const Field &f : fields_)
            if (f.def.column == def.column)
                if (auto *twin = qobject_cast<QLineEdit *>(f.widget)) {
                    // setText() does not emit textEdited, so the two connections cannot call each
                    // other in a loop.
                    connect(e, &QLineEdit::textEdited, twin, &QLineEdit::setText);
                    connect(twin, &QLineEdit::textEdited, e, &QLineEdit::setText);
                }
        w = e;
    }
    w->setObjectName(def.objectName);
    if (!def.tooltip.isEmpty())
        w->setToolTip(def.tooltip);
    fields_.append({def, w});
    // Appended together with the field to keep both lists the same length; the empty text stands
    // until the first show() or markShown().
    shown_.append(QString());
    return w;
}

int FieldBinding::layOut(QGridLayout *grid, const QList<FieldDef> &defs, int row)
{
    layout::FieldCursor at(row);
    for (const FieldDef &def : defs) {
        at.next(def.placement == FieldDef::Beside);
        QWidget *w = add(def);
        if (def.kind == FieldKind::Tick) {
            static_cast<QCheckBox *>(w)->setText(def.caption);
        } else {
            auto *label = new QLabel(def.caption, parent_);
            label->setBuddy(w);
            grid->addWidget(label, at.row(), at.column());
        }
        // Each field takes a pair of grid columns, caption then edit. A tick carries its caption
        // itself, so its first column stays empty.
        grid->addWidget(w, at.row(), at.column() + 1, 1, def.span);
    }
    return at.rowAfter();
}

// Gives the first match in the order of adding, or null.
QWidget *FieldBinding::widget(const QString &objectName) const
{
    for (const Field &f : fields_)
        if (f.widget->objectName() == objectName)
            return f.widget;
    return nullptr;
}

QLineEdit *FieldBinding::edit(const QString &objectName) const
{
    return qobject_cast<QLineEdit *>(widget(objectName));
}

QList<QWidget *> FieldBinding::chain() const
{
    QList<QWidget *> out;
    for (const Field &f : fields_)
        out << f.widget;
    return out;
}

QString FieldBinding::display(const FieldDef &def, const QVariant &value)
{
    if (value.isNull())
        return def.kind == FieldKind::Tick ? kNo : QString();
    switch (def.kind) {
    case FieldKind::Text:
        return value.toString();
    case FieldKind::Code: {
        bool ok = false;
        const qlonglong n = value.toString().trimmed().toLongLong(&ok);
        // A stored code that is not a whole number is shown as it is, without its outer blanks,
        // rather than hidden.
        if (!ok)
            return value.toString().trimmed();
        // With `digits` 6, a stored 45 shows as "000045"; with 0 it shows as "45".
        return def.digits > 0 ? QStringLiteral("%1").arg(n, def.digits, 10, QChar(u'0')) : QString::number(n);
    }
    case FieldKind::Decimal:
        return def.pattern.isEmpty() ? formatGeneral(value.toDouble()) : formatNumber(def.pattern, value.toDouble());
    case FieldKind::Date:
        return formatDate(value.toDate());
    case FieldKind::Tick:
        // Anything but "S", in either case and with blanks around it, counts as unticked.
        return value.toString().trimmed().toUpper() == kYes ? kYes : kNo;
    }
    return QString();
}

QVariant FieldBinding::read(const FieldDef &def, const QString &text)
{
    const QString t = text.trimmed();
    switch (def.kind) {
    case FieldKind::Text:
        // The untrimmed text is tested and returned: blanks typed by the operator are kept, and
        // only a truly empty field gives null.
        return text.isEmpty() ? QVariant() : QVariant(text);
    case FieldKind::Code: {
        if (t.isEmpty())
            return QVariant();
        // Eighteen digits always fit a qlonglong, so the conversion below cannot overflow. Signs
        // are accepted, but blanks or separators inside the number are not.
        static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,18}$"));
        if (!whole.match(t).hasMatch())
            throw ConversionError(notANumber(t));
        return t.toLongLong();
    }
    case FieldKind::Decimal: {
        if (t.isEmpty())
            return QVariant();
        const auto n = parseNumber(t);
        if (!n)
            throw ConversionError(notANumber(t));
        return *n;
    }
    case FieldKind::Date: {
        if (t.isEmpty())
            return QVariant();
        const auto d = parseDate(t);
        if (!d)
            throw ConversionError(invalidDateMessage(t));
        return *d;
    }
    case FieldKind::Tick:
        return t == kYes ? kYes : kNo;
    }
    return QVariant();
}

QString FieldBinding::currentText(const Field &f) const
{
    if (auto *box = qobject_cast<QCheckBox *>(f.widget))
        return box->isChecked() ? kYes : kNo;
    auto *e = static_cast<QLineEdit *>(f.widget);
    // The date mask leaves its separators in an empty edit, so a blank date would read as "//";
    // dateFieldText() turns that into an empty text, which read() takes as null.
    return f.def.kind == FieldKind::Date ? dateFieldText(e) : e->text();
}

void FieldBinding::setShown(const Field &f, const QVariant &value)
{
    const QString text = display(f.def, value);
    if (auto *box = qobject_cast<QCheckBox *>(f.widget)) {
        box->setChecked(text == kYes);
    } else {
        auto *e = static_cast<QLineEdit *>(f.widget);
        e->setText(text);
        // A long text shows its beginning.
        e->setCursorPosition(0);
    }
}

void FieldBinding::show(const TableDataset &ds)
{
    QVariantMap record;
    // Without a current row the record stays empty, and so every field is cleared.
    if (ds.current() >= 0)
        for (const Field &f : fields_)
            record.insert(f.def.column, ds.value(f.def.column));
    show(record);
}

void FieldBinding::show(const QVariantMap &record)
{
    // A column missing from the record gives a null value, shown as an empty text or an unticked
    // box.
    for (const Field &f : fields_)
        setShown(f, record.value(f.def.column));
    // Records what the widgets hold, not what was sent to them: a text cut by the edit's maximum
    // length does not then count as a change.
    markShown();
}

void FieldBinding::clear()
{
    show(QVariantMap());
}

QVariantMap FieldBinding::changes() const
{
    QVariantMap out;
    for (int i = 0; i < fields_.size(); ++i) {
        const QString text = currentText(fields_[i]);
        // An untouched field is neither converted nor returned, so a stored value that read()
        // would refuse raises no error until its field is edited.
        if (text != shown_[i])
            out.insert(fields_[i].def.column, read(fields_[i].def, text));
    }
    return out;
}

// Converts the displayed text of untouched fields too, so a decimal whose pattern hides digits
// comes back without them. changes() leaves such a field out.
QVariantMap FieldBinding::values() const
{
    QVariantMap out;
    // Of two fields of one column, the one typed in gives the value.
    for (int i = 0; i < fields_.size(); ++i)
        if (!out.contains(fields_[i].def.column) || currentText(fields_[i]) != shown_[i])
            out.insert(fields_[i].def.column, read(fields_[i].def, currentText(fields_[i])));
    return out;
}

bool FieldBinding::modified() const
{
    for (int i = 0; i < fields_.size(); ++i)
        if (currentText(fields_[i]) != shown_[i])
            return true;
    return false;
}

void FieldBinding::markShown()
{
    for (int i = 0; i < fields_.size(); ++i)
        shown_[i] = currentText(fields_[i]);
}

void FieldBinding::stage(TableDataset &ds)
{
    if (ds.current() < 0)
        return;
    // The whole set is converted before the first setValue(), so a text that does not read leaves
    // the row as it was.
    const QVariantMap typed = changes();
    for (auto it = typed.begin(); it != typed.end(); ++it)
        ds.setValue(it.key(), it.value());
    // From here modified() is false although the row has not been posted, which is left to the
    // caller.
    markShown();
}

} // namespace tavrin
