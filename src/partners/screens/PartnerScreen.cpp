/*
 * Runs a register dialog over one partner table: the constructor builds the boxes from the Config,
 * then hands a RecordEditor the steps for storing, showing, creating and deleting. Writes go
 * through storePartner(), createPartner() and deletePartner() rather than through the dataset, so
 * the rows are reopened after each write and a row that still exists is found again by its ID. The
 * derived registers decide what leaving the code box does and build that from storeTyped(),
 * showCode() and createRow().
 */
#include "partners/screens/PartnerScreen.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/TableDataset.h"
#include "partners/UniqueCode.h"
#include "shell/OperatorSession.h"
#include "ui/AppContext.h"
#include "ui/CodeField.h"
#include "ui/CommandButton.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/RecordEditor.h"
#include "ui/RecordNavigator.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace tavrin {

FieldDef PartnerScreen::box(const char *caption, const char *objectName, const char *column, Place place, int width,
                            bool upperCase)
{
    FieldDef s{QString::fromUtf8(caption), QString::fromLatin1(objectName), QString::fromLatin1(column),
               FieldKind::Text, width};
    // Wide and Half both start a new row; the span of 3 is what sets a Wide box apart from a Half
    // one.
    s.placement = place == Place::Beside ? FieldDef::Beside : FieldDef::NewRow;
    s.span = place == Place::Wide ? 3 : 1;
    s.upperCase = upperCase;
    return s;
}

PartnerScreen::PartnerScreen(AppContext &ctx, QWidget *parent, Config config)
    : QDialog(parent), ctx_(ctx), config_(std::move(config))
{
    using namespace layout;
    setWindowTitle(config_.title);
    const QString table = partnerTable(config_.kind);
    ds_ = new TableDataset(ctx_.db, table, partnerGenerator(config_.kind), QStringLiteral("CODIGO"), this);

    auto *group = new QGroupBox(QStringLiteral("Faturamento"), this);
    auto *grid = new QGridLayout(group);
    buildCodeRow(group);
    fieldTable(grid, group, {{QStringLiteral("Codigo"), codeRow_, Field::NewRow, 3}});
    fields_ = new FieldBinding(ctx_.db, table, group);
    // The 1 leaves the first grid row to the code box placed above.
    fields_->layOut(grid, config_.fields, 1);

    auto *confirm = commandButton(this, config_.confirmCaption, QStringLiteral("BtnConfirme"));
    auto *novo = commandButton(this, QStringLiteral("Novo"), QStringLiteral("BtnNovo"), hint(0));
    auto *alterar = commandButton(this, QStringLiteral("Alterar"), QStringLiteral("BtnAlterar"));
    auto *excluir = commandButton(this, QStringLiteral("Excluir"), QStringLiteral("BtnExcluir"), hint(1));
    auto *localizar = commandButton(this, QStringLiteral("Localizar"), QStringLiteral("BtnLocalizar"), hint(2));
    auto *retornar = commandButton(this, QStringLiteral("Retornar"), QStringLiteral("BtnRetornar"));
    nav_ = new RecordNavigator(ctx_.prompt, *ds_, nullptr, this);
    QWidget *moves = nav_->buttons(false);
    column(this, {group, row({novo, alterar, excluir, localizar, space(12), moves, stretch(), confirm, retornar})});
    // typingChain() also locks the show-only boxes, so it has to run after layOut() has created
    // them.
    new EnterChain(this, typingChain() << confirm);

    editor_ = new RecordEditor(ctx_.prompt, *ds_, *fields_, *nav_, this);
    editor_->staging = [this] { storeTyped(); };
    editor_->showing = [this](RecordEditor::Via) { showCurrent(); };
    editor_->creating = [this] { onNew(); };
    editor_->storing = [this] { onConfirm(); };
    // The question comes first, and a Yes counts only while a row is current: onDelete() reads
    // that row's ID without checking again.
    editor_->removalAgreed = [this] { return confirmDelete(ctx_.prompt) && ds_->current() >= 0; };
    editor_->removing = [this] { onDelete(); };
    editor_->attach(novo, confirm, excluir);
    // codeLeft() is pure virtual here, so the lambda puts the call off until the box is left, when
    // the derived register is fully built. Calling it directly from this constructor would fail.
    connect(codigo_, &CodeField::left, this, guardedSlot(ctx_.prompt, [this] { codeLeft(); }));
    connect(localizar, &QPushButton::clicked, this, guardedSlot(ctx_.prompt, [this] { onLocate(); }));
    connect(retornar, &QPushButton::clicked, this, &QDialog::reject);

    editor_->open();
    codigo_->setFocus();
}

QString PartnerScreen::hint(int i) const
{
    // A register may give fewer than four hints or none; the places left over get an empty text.
    return i < config_.hints.size() ? config_.hints[i] : QString();
}

void PartnerScreen::buildCodeRow(QWidget *group)
{
    codeRow_ = new QWidget(group);
    codigo_ = new CodeField(codeRow_, QStringLiteral("EditCodigo"));
    codigo_->setMaxLength(11);
    codigo_->setFixedWidth(90);
    codigo_->setToolTip(hint(3));
    auto *procura = commandButton(codeRow_, QStringLiteral("Procura"), QStringLiteral("BtnProcura"));
    procura->setFocusPolicy(Qt::TabFocus);
    layout::row(codeRow_, {codigo_, procura, layout::stretch()}, layout::Margins::None);
}

QList<QWidget *> PartnerScreen::typingChain()
{
    // The boxes that only show a column take no typing and are left out of the chain.
    QList<QWidget *> chain;
    for (QWidget *w : fields_->chain()) {
        if (!config_.shownOnly.contains(w->objectName())) {
            chain << w;
            continue;
        }
        // The cast is unchecked, so each name listed in shownOnly must belong to a QLineEdit.
        auto *e = static_cast<QLineEdit *>(w);
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    return chain;
}

void PartnerScreen::reload(int keepId)
{
    // The default keepId of -1 skips the search and leaves the position to open(); callers that
    // must stay on a row pass its ID.
    nav_->change([&] {
        ds_->open();
        if (keepId >= 0)
            ds_->locate(QStringLiteral("ID"), keepId);
    });
}

void PartnerScreen::showCurrent()
{
    fields_->show(*ds_);
    // Code 9 shows as 000009; with no current row the box is emptied.
    codigo_->setCode(ds_->current() >= 0 ? sixDigitCode(intOr0(ds_->value(QStringLiteral("CODIGO")))) : QString());
}

void PartnerScreen::storeTyped()
{
    // Stopping when no box was changed also keeps a supplier's OPERADOR from naming an operator
    // who only looked at the row.
    if (ds_->current() < 0 || !fields_->modified())
        return;
    const int id = intOr0(ds_->value(QStringLiteral("ID")));
    storePartner(ctx_.db, config_.kind, id, fields_->changes(), OperatorSession::current().operatorName);
    reload(id);
    // The boxes are not refilled here, only marked as shown, so that the same changes do not count
    // as pending again.
    fields_->markShown();
}

bool PartnerScreen::showCode(int code)
{
    // The lookup asks the database, not the rows already open, so it also finds a row another
    // station has stored since; reload() then brings that row into the dataset.
    const auto id = findPartner(ctx_.db, config_.kind, code);
    if (!id)
        return false;
    reload(*id);
    showCurrent();
    return true;
}

bool PartnerScreen::offerToCreate(int code)
{
    if (!ctx_.prompt.question(config_.notRegistered, QStringLiteral("Cadastra?")))
        return false;
    // The result tells that the operator answered Yes, not that a row was made: createRow() may
    // still have been refused.
    createRow(code);
    return true;
}

void PartnerScreen::createRow(int code)
{
    try {
        reload(createPartner(ctx_.db, config_.kind, code));
    } catch (const CodeInUse &e) {
        // The code was taken in the meantime, so the existing row is shown and the cursor is not
        // moved to the name box. Errors other than CodeInUse pass through to the caller.
        ctx_.prompt.message(e.text());
        showCode(code);
        return;
    }
    showCurrent();
    focusName();
}

void PartnerScreen::focusName()
{
    fields_->widget(QStringLiteral("EditNome"))->setFocus(Qt::OtherFocusReason);
}

void PartnerScreen::onNew()
{
    reload(); // changes not stored are dropped
    showCurrent();
    // This changes only the text of the box. No row exists until the box is left and the operator
    // agrees to create one.
    codigo_->setText(newCodeProposal());
    codigo_->setFocus(Qt::OtherFocusReason);
}

void PartnerScreen::onConfirm()
{
    if (ds_->current() < 0)
        return;
    const int id = intOr0(ds_->value(QStringLiteral("ID")));
    // Unlike storeTyped(), this stores even when no box was changed. The boxes are then refilled,
    // so they show the texts as kept, with case forced and cut to their columns.
    storePartner(ctx_.db, config_.kind, id, fields_->changes(), OperatorSession::current().operatorName);
    reload(id);
    showCurrent();
    afterConfirm();
}

void PartnerScreen::onDelete()
{
    // Taken before the delete because the deleted row's ID can no longer be found afterwards; the
    // register reopens by position instead.
    const int row = ds_->current();
    deletePartner(ctx_.db, config_.kind, intOr0(ds_->value(QStringLiteral("ID"))));
    editor_->reopenAt(row);
    showCurrent();
    codigo_->setFocus(Qt::OtherFocusReason);
}

void PartnerScreen::onLocate()
{
    CodigoSelecionado().clear();
    openScreen(ctx_, config_.searchScreen, this);
    reload(); // changes not stored are dropped
    bool ok = false;
    // A text of 000009 gives 9. An empty one fails to convert, and the row current after the
    // reload is shown.
    const int code = CodigoSelecionado().trimmed().toInt(&ok);
    if (!ok || !showCode(code))
        showCurrent();
}

} // namespace tavrin
