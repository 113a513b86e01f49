#include "ui/TextFilter.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace tavrin {

bool isWin1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return true;
    // The printable characters WIN1252 keeps in 0x80-0x9F.
    static const char32_t extra[] = {0x20AC, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030,
                                     0x0160, 0x2039, 0x0152, 0x017D, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                     0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x017E, 0x0178};
    for (char32_t e : extra)
        if (e == c)
            return true;
    return false;
}

QString keepWin1252(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (char32_t c : text.toUcs4())
        if (isWin1252(c))
            out += QString::fromUcs4(&c, 1);
    return out;
}

namespace {
bool allWin1252(const QString &text)
{
    for (char32_t c : text.toUcs4())
        if (!isWin1252(c))
            return false;
    return true;
}
} // namespace

namespace {
// Letter by letter: one whose upper case WIN1252 lacks (ÿ is kept, Ÿ is there; µ is kept as it
// is) stays as typed, and the length never changes (ß).
QString upperCased(const QString &text)
{
    QString upper;
    upper.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        const char32_t u = QChar::toUpper(c);
        const char32_t kept = isWin1252(u) ? u : c;
        upper += QString::fromUcs4(&kept, 1);
    }
    return upper;
}
} // namespace

TextValidator::TextValidator(bool upperCase, QObject *parent) : QValidator(parent), upperCase_(upperCase) {}

bool TextValidator::typedByOperator() const
{
    // A line edit forgets its undo steps when the program sets its text; typing, pasting and
    // deleting each leave one before the text is validated.
    const auto *edit = qobject_cast<const QLineEdit *>(parent());
    return !edit || edit->isUndoAvailable();
}

// What changed since the last text is what ends at the cursor: the text after the cursor that
// the last text ends with too was there, and so was the start both share before it.
int TextValidator::typedLength(const QString &input, int pos) const
{
    return static_cast<int>(input.size()) - typedFrom(input, pos) - keptAfter(input, pos);
}

int TextValidator::keptAfter(const QString &input, int pos) const
{
    const qsizetype most = qMin(input.size() - qBound(qsizetype(0), qsizetype(pos), input.size()), last_.size());
    qsizetype n = 0;
    while (n < most && input.at(input.size() - 1 - n) == last_.at(last_.size() - 1 - n))
        ++n;
    return static_cast<int>(n);
}

int TextValidator::typedFrom(const QString &input, int pos) const
{
    const qsizetype after = keptAfter(input, pos);
    const qsizetype most = qMin(input.size() - after, last_.size() - after);
    qsizetype n = 0;
    while (n < most && input.at(n) == last_.at(n))
        ++n;
    return static_cast<int>(n);
}

QValidator::State TextValidator::validate(QString &input, int &pos) const
{
    if (!allWin1252(input)) {
        // The cursor stays after what was kept of the text before it.
        const int keptBefore = keepWin1252(input.left(pos)).size();
        input = keepWin1252(input);
        pos = keptBefore;
        QApplication::beep();
    }
    if (upperCase_ && typedByOperator()) {
        const int from = typedFrom(input, pos), length = typedLength(input, pos);
        input = input.left(from) + upperCased(input.mid(from, length)) + input.mid(from + length);
    }
    last_ = input;
    return Acceptable;
}

void makeTextField(QLineEdit *edit, bool upperCase)
{
    edit->setValidator(new TextValidator(upperCase, edit));
}

namespace {
class CharacterSetFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QString text;
        if (event->type() == QEvent::KeyPress)
            text = static_cast<QKeyEvent *>(event)->text();
        else if (event->type() == QEvent::InputMethod)
            text = static_cast<QInputMethodEvent *>(event)->commitString();
        else
            return false;
        if (text.isEmpty() || allWin1252(text) || !watched->isWidgetType())
            return false;
        QApplication::beep();
        return true;
    }
};
} // namespace

void installCharacterSetFilter(QObject *application)
{
    application->installEventFilter(new CharacterSetFilter(application));
}

} // namespace tavrin
