#include "ui/Fields.h"

#include "data/Regional.h"
#include "ui/TextFilter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>

#include <algorithm>

namespace tavrin {

namespace {
// A radio or a tick is a choice: Enter on it moves on, it never re-checks it.
bool isChoice(const QObject *w)
{
    return qobject_cast<const QRadioButton *>(w) || qobject_cast<const QCheckBox *>(w);
}
} // namespace

EnterChain::EnterChain(QObject *parent, const QList<QWidget *> &chain) : QObject(parent)
{
    for (QWidget *w : chain) {
        chain_ << w;
        w->installEventFilter(this);
        // An editable combo box sends the key to its line edit first.
        if (auto *combo = qobject_cast<QComboBox *>(w); combo && combo->lineEdit())
            combo->lineEdit()->installEventFilter(this);
    }
}

bool EnterChain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    QObject *owner = watched;
    if (auto *le = qobject_cast<QLineEdit *>(watched); le && qobject_cast<QComboBox *>(le->parentWidget()))
        owner = le->parentWidget();
    for (int i = 0; i < chain_.size(); ++i) {
        if (chain_[i] != owner)
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(chain_[i].data()); button && !isChoice(button)) {
            // Enter on the button at the end of the chain presses it, as the operators expect.
            if (button->isEnabled())
                button->click();
            return true;
        }
        for (int j = i + 1; j < chain_.size(); ++j) {
            if (chain_[j] && chain_[j]->isEnabled() && chain_[j]->isVisible()) {
                chain_[j]->setFocus(Qt::TabFocusReason);
                if (auto *le = qobject_cast<QLineEdit *>(chain_[j].data()))
                    le->selectAll();
                return true;
            }
        }
        return true;
    }
    return false;
}

namespace {
class EnterClicksButtons : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        auto *button = qobject_cast<QAbstractButton *>(watched);
        if (!button || isChoice(button) || !button->hasFocus() || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
};
} // namespace

void installEnterClicksButtons(QObject *application)
{
    application->installEventFilter(new EnterClicksButtons(application));
}

namespace {
class SearchKey : public QObject {
public:
    SearchKey(QLineEdit *box, QAbstractButton *button) : QObject(box), button_(button) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F4 || key->modifiers() != Qt::NoModifier)
            return false;
        if (button_ && button_->isEnabled() && button_->isVisible())
            button_->click();
        return true;
    }

private:
    QPointer<QAbstractButton> button_;
};
} // namespace

void searchOnF4(QLineEdit *box, QAbstractButton *button)
{
    box->installEventFilter(new SearchKey(box, button));
    const QString hint = QStringLiteral("F4 no código abre a busca");
    button->setToolTip(button->toolTip().isEmpty() ? QStringLiteral("Localizar (%1)").arg(hint)
                                                   : button->toolTip() + QStringLiteral(" (%1)").arg(hint));
}

void makeUpperCase(QLineEdit *edit)
{
    // Upper-cased as it is typed, so that whatever reads the text (a copy into another field,
    // textEdited) sees the upper-case text.
    makeTextField(edit, true);
}

namespace {
class DecimalKeyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Period && key->text() == QLatin1String(".")) {
                if (auto *edit = qobject_cast<QLineEdit *>(watched)) {
                    edit->insert(QString(Regional::current().decimalSeparator));
                    return true;
                }
            }
        }
        return false;
    }
};
} // namespace

void makeDecimalField(QLineEdit *edit)
{
    edit->installEventFilter(new DecimalKeyFilter(edit));
}

void makeDateField(QLineEdit *edit)
{
    const QChar sep = Regional::current().dateSeparator;
    QString mask = QStringLiteral("99") + sep + QStringLiteral("99") + sep + QStringLiteral("99;_");
    if (sep == u'/' || sep == u'.' || sep == u'-' || sep == u':')
        mask = QStringLiteral("99\\") + sep + QStringLiteral("99\\") + sep + QStringLiteral("99;_");
    edit->setInputMask(mask);
}

QString dateFieldText(const QLineEdit *edit)
{
    QString t = edit->text();
    t.remove(u'_');
    const QChar sep = Regional::current().dateSeparator;
    if (QString(t).remove(sep).trimmed().isEmpty())
        return QString();
    return t.trimmed();
}

void tabTopToBottom(QWidget *screen)
{
    if (screen->layout())
        screen->layout()->activate();
    QList<QWidget *> fields;
    for (QWidget *w : screen->findChildren<QWidget *>())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisibleTo(screen) && w->window() == screen)
            fields << w;
    const auto place = [screen](const QWidget *w) { return w->mapTo(screen, QPoint(0, w->height() / 2)); };
    // Fields whose middles are on one line (within a few pixels) are one row.
    std::stable_sort(fields.begin(), fields.end(), [&](const QWidget *a, const QWidget *b) {
        const QPoint pa = place(a), pb = place(b);
        if (qAbs(pa.y() - pb.y()) > 4)
            return pa.y() < pb.y();
        return pa.x() < pb.x();
    });
    for (int i = 1; i < fields.size(); ++i)
        QWidget::setTabOrder(fields[i - 1], fields[i]);
}

void makeReadOnlyGrid(QTableView *view)
{
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    // Tab and Shift+Tab leave the grid for the next field instead of walking its cells.
    view->setTabKeyNavigation(false);
}

namespace {
void fitColumns(QTableView *view, int first);

// Fits the columns again when the grid changes size (it is laid out after its rows are in).
class RefitOnResize : public QObject {
public:
    explicit RefitOnResize(QTableView *view) : QObject(view), view_(view) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // After the event: resizing columns inside a resize is not safe.
        if (event->type() == QEvent::Resize)
            QMetaObject::invokeMethod(
                this, [this] { fitColumns(view_, view_->property(kFirstColumn).toInt()); }, Qt::QueuedConnection);
        return false;
    }
    static constexpr const char *kFirstColumn = "tavrinFitFirstColumn";

private:
    QTableView *view_;
};
} // namespace

void fitColumnsToText(QTableView *view, int first)
{
    if (!view->property(RefitOnResize::kFirstColumn).isValid())
        view->viewport()->installEventFilter(new RefitOnResize(view));
    view->setProperty(RefitOnResize::kFirstColumn, first);
    fitColumns(view, first);
}

namespace {
void fitColumns(QTableView *view, int first)
{
    QHeaderView *header = view->horizontalHeader();
    header->setStretchLastSection(false);
    view->resizeColumnsToContents();
    const int columns = header->count();
    if (first < 0 || first >= columns)
        return;
    // The first column keeps its whole text; the others give up what does not fit, down to
    // the width of their caption, and any room left goes to the first.
    const int room = view->viewport()->width();
    int total = 0;
    for (int c = 0; c < columns; ++c)
        total += header->sectionSize(c);
    for (int c = columns - 1; c >= 0 && total > room; --c) {
        if (c == first)
            continue;
        const int least = header->sectionSizeHint(c);
        const int size = header->sectionSize(c);
        const int cut = qMin(size - qMin(least, size), total - room);
        header->resizeSection(c, size - cut);
        total -= cut;
    }
    if (total < room)
        header->resizeSection(first, header->sectionSize(first) + room - total);
}
} // namespace

} // namespace tavrin
