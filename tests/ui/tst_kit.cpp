// The screen kit: text fields that keep out what the database cannot store, the field
// binding over a real row, the record navigator, the code field and the report runner.
#include "support/FixtureRows.h"
#include "support/ScreenTesting.h"
#include "support/ScriptedPrompt.h"
#include "support/TestDatabase.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/Regional.h"
#include "data/TableDataset.h"
#include "engine/Document.h"
#include "shell/OperatorSession.h"
#include "ui/CodeField.h"
#include "ui/FieldBinding.h"
#include "ui/Fields.h"
#include "ui/Layout.h"
#include "ui/RecordEditor.h"
#include "ui/RecordNavigator.h"
#include "ui/ScreenRegistry.h"
#include "ui/TextFilter.h"
#include "ui/report/ReportWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace tavrin;
using namespace tavrin::test;

namespace {
// Lies outside the 16-bit range, so in a QString it is two code units; a filter that looked at
// single units would have to drop both halves.
const QString kSmile = QString::fromUcs4(U"\U0001F600");

// ctx is built from the three members above it and so must stay below them: members are
// initialised in the order they are declared.
struct Kit {
    TestDatabase t;
    ScriptedPrompt prompt;
    AnsweringOpener opener;
    AppContext ctx{t.db(), t.settings(), prompt, opener};
};

// A search screen for the code field: it hands back "7".
class PickSeven : public QDialog {
public:
    // The object name is what AnsweringOpener records, so it has to be the name the code field
    // asks for. The dialog itself picks nothing; the opener's answer supplies the 7 in its place.
    PickSeven(AppContext &, QWidget *parent) : QDialog(parent) { setObjectName(QStringLiteral("PickSeven")); }
};

// Types any text, one key press per character (QTest's own keys are Latin-1 only).
void typeText(QWidget *w, const QString &text)
{
    // Walks whole code points, not QChars: an emoji must arrive as one key press whose text holds
    // both its units, as a keyboard would send it.
    for (char32_t c : text.toUcs4()) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUcs4(&c, 1));
        // sendEvent() delivers at once and straight to the widget, so the text can be compared on
        // return and the widget needs no focus.
        QApplication::sendEvent(w, &press);
    }
}

// Adds one family for each code, named after it: code 3 becomes FAMILIA 3. The ID comes from the
// generator, so tests tell rows apart by CODIGO.
void addFamilies(Database &db, const QList<int> &codes)
{
    for (int c : codes)
        db.exec(QStringLiteral("INSERT INTO TIPOS (ID, CODIGO, NOME) VALUES (GEN_ID(TIPO, 1), ?, ?)"),
                {c, QStringLiteral("FAMILIA %1").arg(c)});
}
} // namespace

TAVRIN_REGISTER_SCREEN(PickSeven)

class TestKit : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other tests. Those that make no TestDatabase, whose constructor sets
    // the same regional settings, depend on it: "1234,5" reads as a number only with the decimal
    // comma.
    void initTestCase() { Regional::setCurrent(Regional::brazilian()); }

    // The same text is expected whether it is typed key by key or pasted in one piece, so each row
    // covers both ways in.
    void win1252_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("kept");
        QTest::newRow("accents and euro") << QString::fromUtf8("ação €5 º") << true << QString::fromUtf8("AÇÃO €5 º");
        QTest::newRow("emoji dropped") << (QStringLiteral("a") + kSmile + QStringLiteral("b")) << false << "ab";
        // Of the four characters two are in Windows-1252: the small ž is kept and raised to Ž, Š
        // stays, and the first and last disappear without a substitute.
        QTest::newRow("other scripts dropped") << QString::fromUtf8("ĀžŠ中") << true << QString::fromUtf8("ŽŠ");
        // QString::toUpper() would turn ß into SS and make the text longer than what was typed;
        // the field must leave that letter alone and raise the others.
        QTest::newRow("sharp s stays") << QString::fromUtf8("straße") << true << QString::fromUtf8("STRAßE");
    }
    void win1252()
    {
        QFETCH(QString, typed);
        QFETCH(bool, upper);
        QFETCH(QString, kept);
        QLineEdit typedIn, pasted;
        makeTextField(&typedIn, upper);
        makeTextField(&pasted, upper);
        typeText(&typedIn, typed);
        QCOMPARE(typedIn.text(), kept);
        QApplication::clipboard()->setText(typed);
        pasted.paste();
        QCOMPARE(pasted.text(), kept);
        // Just the lengths are compared, because keepWin1252() is not told about upper case while
        // the kept column may hold raised letters. For the emoji row both sides are 2: a and b.
        QCOMPARE(keepWin1252(typed).size(), QString(kept).size());
    }

    // Upper case is for what the operator types or pastes; a text the program shows keeps its
    // case, and so does what the operator leaves of it.
    void upperCaseOnlyWhatIsTyped_data()
    {
        QTest::addColumn<int>("cursor"); // -1: all selected
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing typed") << 0 << "" << false << "Casa Boa";
        // 8 is the length of "Casa Boa", so the cursor stands behind its last letter.
        QTest::newRow("typed at the end") << 8 << " vista" << false << "Casa Boa VISTA";
        // The new letter equals the one after it, so comparing the old and new texts alone cannot
        // tell which "a" was typed. The typed one must be raised and the stored one left: C, A,
        // then "asa Boa".
        QTest::newRow("typed inside, same letter after") << 1 << "a" << false << "CAasa Boa";
        QTest::newRow("pasted at the start") << 0 << "nova " << true << "NOVA Casa Boa";
        QTest::newRow("all replaced") << -1 << "outra" << false << "OUTRA";
    }
    void upperCaseOnlyWhatIsTyped()
    {
        QFETCH(int, cursor);
        QFETCH(QString, typed);
        QFETCH(bool, paste);
        QFETCH(QString, expected);
        QLineEdit edit;
        makeTextField(&edit, true);
        edit.setText(QStringLiteral("Casa Boa"));
        QCOMPARE(edit.text(), QStringLiteral("Casa Boa"));
        // The row's position is set after the text is shown, because setText() moves the cursor to
        // the end.
        if (cursor < 0)
            edit.selectAll();
        else
            edit.setCursorPosition(cursor);
        if (paste) {
            QApplication::clipboard()->setText(typed);
            edit.paste();
        } else {
            typeText(&edit, typed);
        }
        QCOMPARE(edit.text(), expected);
        // What was learned about the earlier typing must not carry over to a text set by the
        // program, or "abc" would come out raised.
        edit.setText(QStringLiteral("abc")); // shown again by the program after typing
        QCOMPARE(edit.text(), QStringLiteral("abc"));
    }

    void keyFilterDropsWhatTheDatabaseCannotStore()
    {
        // The filter goes on the application, so it has to cover a field that makeTextField()
        // never saw. Test functions run in the order declared, so the ones above exercise the
        // field's own check without it.
        installCharacterSetFilter(qApp);
        QDialog d;
        auto *plain = new QLineEdit(&d); // no validator of its own
        d.show();
        plain->setFocus();
        typeText(plain, QStringLiteral("x") + kSmile + QStringLiteral("y"));
        QCOMPARE(plain->text(), QStringLiteral("xy"));
    }

    // A row shown: every kind formatted, long text from its start; typing collects only
    // what changed, converted; a bad number refuses everything and stages nothing.
    void bindingShowsAndCollects()
    {
        Kit k;
        // The values are picked for their edges: a text of 73 characters that cannot all be seen,
        // a cost that falls on a rounding limit, and a colour that two fields will share.
        insertProduct(k.t.db(), QStringLiteral("000001"),
                      {{"NOME", "PARAFUSO"},
                       {"EXTENDIDA", QString(70, u'X') + "FIM"},
                       {"CUSTO", 2.675},
                       {"VALIDADE", QDate(2009, 2, 1)},
                       {"COR", "AZUL"}});
        QDialog d;
        auto *grid = new QGridLayout(&d);
        FieldBinding b(k.t.db(), QStringLiteral("PRODUTOS"), &d);
        // EditCor and EditSerie are both bound to COR, which is what the step about keeping two
        // fields together needs. Fields marked Beside share the row of the field before them.
        b.layOut(grid, {{"Produto", "EditNome", "NOME"},
                        {"Descrição", "EditExtendida", "EXTENDIDA", FieldKind::Text, 0, {}, 0, {}, false},
                        {"Custo", "EditCusto", "CUSTO", FieldKind::Decimal, 0, {}, FieldDef::Beside, "0.00"},
                        {"Validade", "EditValidade", "VALIDADE", FieldKind::Date},
                        {"Cor", "EditCor", "COR", FieldKind::Text, 10},
                        {"Serie", "EditSerie", "COR", FieldKind::Text, 10, {}, FieldDef::Beside}});
        QCOMPARE(b.chain().size(), 6);
        QCOMPARE(b.edit("EditNome")->maxLength(), 40); // the column's width
        // EditExtendida opens grid row 1 with its caption in column 0 and its field in column 1,
        // so the field placed beside it has its caption in column 2 and itself in column 3.
        QCOMPARE(grid->itemAtPosition(1, 3)->widget(), b.widget("EditCusto"));
        d.show();
        TableDataset ds(k.t.db(), QStringLiteral("PRODUTOS"), QStringLiteral("PRODUTO"), QStringLiteral("CODIGO"));
        ds.open();
        // Values can also be shown from a plain map, without a dataset row. The mixed case must
        // survive, and showing must not count as a change, or a later store would write values
        // nobody typed.
        b.show(QVariantMap{{"NOME", "Parafuso"}, {"COR", "azul"}});
        QCOMPARE(b.edit("EditNome")->text(), QStringLiteral("Parafuso")); // shown as stored
        QCOMPARE(b.changes(), QVariantMap());
        b.show(ds);
        // The double nearest to 2.675 lies slightly below it, so plain rounding to two places
        // would give 2,67. The field has to show 2,68, with the decimal comma of the regional
        // settings.
        QCOMPARE(b.edit("EditCusto")->text(), QStringLiteral("2,68"));
        QCOMPARE(b.edit("EditValidade")->text(), QStringLiteral("01/02/09"));
        // A cursor left at the end would scroll the field and hide the start of the 73 characters.
        QCOMPARE(b.edit("EditExtendida")->cursorPosition(), 0);
        QVERIFY(!b.modified());
        QCOMPARE(b.changes(), QVariantMap());

        // Typing in one of two fields of a column keeps the other in step, upper case.
        b.edit("EditCor")->setFocus();
        // With everything selected the first key replaces the old text; otherwise "verde" would be
        // added to AZUL.
        b.edit("EditCor")->selectAll();
        QTest::keyClicks(b.edit("EditCor"), "verde");
        QCOMPARE(b.edit("EditSerie")->text(), QStringLiteral("VERDE"));
        QTest::keyClicks(b.edit("EditExtendida"), "fim");
        b.edit("EditCusto")->selectAll();
        // The trailing x makes the cost unreadable while the colour and the description already
        // hold good changes. stage() must convert them all before it touches the dataset, so that
        // one bad field leaves no half-filled edit behind.
        QTest::keyClicks(b.edit("EditCusto"), "3.5x");
        QVERIFY_THROWS_EXCEPTION(ConversionError, b.stage(ds));
        QCOMPARE(ds.state(), TableDataset::State::Browse); // nothing staged

        b.edit("EditCusto")->selectAll();
        // The point is accepted as a decimal sign when typed, although the field shows a comma.
        QTest::keyClicks(b.edit("EditCusto"), "3.5");
        const QVariantMap typed = b.changes();
        // COR comes once though two fields hold it, and NOME and VALIDADE are missing because
        // nobody typed in them. The keys come sorted, since QVariantMap orders them, not in the
        // order of the fields.
        QCOMPARE(typed.keys(), (QStringList{"COR", "CUSTO", "EXTENDIDA"}));
        QCOMPARE(typed.value("COR").toString(), QStringLiteral("VERDE"));
        QCOMPARE(typed.value("CUSTO").toDouble(), 3.5);
        // stage() puts the converted changes in the dataset and post() writes them. Afterwards the
        // fields must count as unmodified, or the next move would take them for unsaved typing.
        b.stage(ds);
        ds.post();
        QVERIFY(!b.modified());
        // Asked of the table by a query, not of the dataset, which could hold the new value
        // without having written it.
        QCOMPARE(k.t.db().scalar("SELECT COR FROM PRODUTOS").toString(), QStringLiteral("VERDE"));
        QCOMPARE(k.t.db().scalar("SELECT CUSTO FROM PRODUTOS").toDouble(), 3.5);

        b.edit("EditValidade")->setFocus();
        b.edit("EditValidade")->selectAll();
        // Typed without separators this is day 30 of month 02, a day February does not have, so
        // collecting the changes must fail instead of moving the date on into March.
        QTest::keyClicks(b.edit("EditValidade"), "300209");
        QVERIFY_THROWS_EXCEPTION(ConversionError, b.changes());
        // Clearing has to work while a field still holds text that cannot be read; it must not try
        // to convert it first.
        b.clear();
        QCOMPARE(b.edit("EditNome")->text(), QString());
    }

    void readAndDisplayByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("read"); // invalid: ConversionError
        // Blanks around a code are ignored, so " 45 " reads as the number 45.
        QTest::newRow("code") << int(FieldKind::Code) << " 45 " << QVariant(45LL);
        QTest::newRow("code signed") << int(FieldKind::Code) << "-5" << QVariant(-5LL);
        QTest::newRow("code text") << int(FieldKind::Code) << "abc" << QVariant();
        QTest::newRow("decimal") << int(FieldKind::Decimal) << "1234,5" << QVariant(1234.5);
        QTest::newRow("decimal text") << int(FieldKind::Decimal) << "dez" << QVariant();
        QTest::newRow("date bad") << int(FieldKind::Date) << "31/02/09" << QVariant();
        // A tick is read as the letter itself, not as a boolean.
        QTest::newRow("tick") << int(FieldKind::Tick) << "S" << QVariant("S");
    }
    void readAndDisplayByKind()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QVariant, read);
        FieldDef def{"x", "x", "X", FieldKind(kind)};
        // An invalid variant in the table stands for a refusal. The return keeps such a row away
        // from the comparisons below, which have no value to compare with.
        if (!read.isValid()) {
            QVERIFY_THROWS_EXCEPTION(ConversionError, FieldBinding::read(def, typed));
            return;
        }
        QCOMPARE(FieldBinding::read(def, typed), read);
        // The digits are set after the reading, so they bear on display alone: 45 is filled up
        // with zeros to six places.
        def.digits = 6;
        if (kind == int(FieldKind::Code))
            QCOMPARE(FieldBinding::display(def, 45), QStringLiteral("000045"));
    }

    // The navigator moves the row, keeps the list on it, and a refused leaving keeps both
    // the list and the fields where they were.
    void navigator()
    {
        Kit k;
        addFamilies(k.t.db(), {1, 2, 3});
        TableDataset ds(k.t.db(), QStringLiteral("TIPOS"), QStringLiteral("Tipo"), QStringLiteral("CODIGO"));
        QDialog d;
        auto *list = new QTableView(&d);
        makeReadOnlyGrid(list);
        // The navigator is handed the dataset and the list together; the test gives the list no
        // model of its own. It is made before the dataset opens, so it has to cope with rows that
        // come later.
        RecordNavigator nav(k.prompt, ds, list, &d);
        auto *lay = new QGridLayout(&d);
        lay->addWidget(list, 0, 0);
        lay->addWidget(nav.buttons(), 1, 0);
        QList<RecordNavigator::Via> arrivals;
        bool refuse = false;
        // leaving has no return value: it forbids the move by throwing, and the navigator must
        // then show the error and stay where it is.
        nav.leaving = [&] {
            if (refuse)
                throw ConversionError(QStringLiteral("'x' não é um valor numérico válido"));
        };
        nav.arrived = [&](RecordNavigator::Via via) { arrivals << via; };
        // Wrapping the opening in change() lets the list follow the dataset to its first row
        // without reporting an arrival, so a screen that opens or reloads this way fills its
        // fields itself.
        nav.change([&] { ds.open(); });
        d.show();
        // The clicks on rows below need real positions, which the list has once the window is laid
        // out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(list->currentIndex().row(), 0);
        QVERIFY(arrivals.isEmpty()); // the screen's own change shows nothing by itself

        // Three rows give positions 0 to 2: the last-row button goes to 2, and the previous-row
        // button then goes to 1.
        QTest::mouseClick(child<QPushButton>(d, "BtnUltimo"), Qt::LeftButton);
        QCOMPARE(ds.current(), 2);
        QCOMPARE(list->currentIndex().row(), 2);
        QTest::mouseClick(child<QPushButton>(d, "BtnAnterior"), Qt::LeftButton);
        QCOMPARE(list->currentIndex().row(), 1);
        // visualRect() answers in the coordinates of the viewport, so the click must be sent there
        // and not to the table, whose headers would shift it.
        auto clickRow = [&](int row) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(ds.index(row, 1)).center());
        };
        clickRow(0);
        QCOMPARE(ds.current(), 0);
        // A view reports no change of current row for this click, so the navigator cannot rely on
        // that signal alone; the fourth arrival below shows it noticed.
        clickRow(0); // the row already current is shown again
        QCOMPARE(arrivals, (QList<RecordNavigator::Via>{RecordNavigator::Via::Button, RecordNavigator::Via::Button,
                                                        RecordNavigator::Via::List, RecordNavigator::Via::List}));

        refuse = true;
        // The view moves its own current row when it is clicked, so after the refusal the
        // navigator has to bring it back from 2 to 0. The message needs no announcing, since the
        // prompt accepts messages by default.
        clickRow(2);
        QCOMPARE(k.prompt.messages, QStringList{"'x' não é um valor numérico válido"});
        QCOMPARE(ds.current(), 0);
        QCOMPARE(list->currentIndex().row(), 0);
        // The button must ask leave in the same way as the list; the arrivals stay at the four
        // counted before the refusal.
        QTest::mouseClick(child<QPushButton>(d, "BtnProximo"), Qt::LeftButton);
        QCOMPARE(ds.current(), 0);
        QCOMPARE(arrivals.size(), 4);
    }

    // A master screen made of the kit: new, confirm, a refused store, delete.
    void recordEditor()
    {
        Kit k;
        addFamilies(k.t.db(), {1});
        // The database itself is made to refuse one name, so the error comes by the way a real one
        // would. The exception is created first because the trigger names it.
        k.t.db().exec("CREATE EXCEPTION RECUSADO 'Nome recusado'");
        k.t.db().exec("CREATE TRIGGER RECUSA_TIPO FOR TIPOS BEFORE INSERT OR UPDATE AS BEGIN "
                      "IF (NEW.NOME = 'RECUSADO') THEN EXCEPTION RECUSADO; END");
        TableDataset ds(k.t.db(), QStringLiteral("TIPOS"), QStringLiteral("Tipo"), QStringLiteral("CODIGO"));
        QDialog d;
        auto *grid = new QGridLayout(&d);
        FieldBinding b(k.t.db(), QStringLiteral("TIPOS"), &d);
        // The closing 6 is the number of digits, which is why code 1 appears as 000001.
        b.layOut(grid, {{"Codigo", "EditCodigo", "CODIGO", FieldKind::Code, 0, {}, 0, {}, true, 6},
                        {"Nome", "EditNome", "NOME"}});
        auto *list = new QTableView(&d);
        grid->addWidget(list, 2, 0, 1, 2);
        RecordNavigator nav(k.prompt, ds, list, &d);
        RecordEditor editor(k.prompt, ds, b, nav);
        int shownCount = 0;
        editor.shown = [&] { ++shownCount; };
        nav.change([&] { ds.open(); });
        // Opening inside change() reports no arrival, so without this call the fields would stay
        // empty.
        editor.show();
        d.show();
        QCOMPARE(b.edit("EditCodigo")->text(), QStringLiteral("000001"));

        // The new row stands after the one existing row, at position 1, and has blank fields. It
        // is not in the table yet: the count is still 1 after the refused store below.
        QVERIFY(editor.insert());
        QCOMPARE(b.edit("EditNome")->text(), QString());
        QCOMPARE(list->currentIndex().row(), 1);
        QTest::keyClicks(b.edit("EditCodigo"), "2");
        // The field raises this to RECUSADO, the exact text the trigger compares with.
        QTest::keyClicks(b.edit("EditNome"), "recusado");
        // After a refused store the operator must be able to correct and try again, so the typing
        // stays in the fields and the table keeps its single row.
        QVERIFY(!editor.confirm());
        QCOMPARE(k.prompt.messages.size(), 1);
        QVERIFY(k.prompt.messages.first().contains("Nome recusado"));
        QCOMPARE(b.edit("EditNome")->text(), QStringLiteral("RECUSADO"));
        QCOMPARE(k.t.db().scalar("SELECT COUNT(*) FROM TIPOS").toInt(), 1);

        b.edit("EditNome")->selectAll();
        // Just the name is typed again. The code 2 from the first attempt must still be there, as
        // the query by CODIGO = 2 proves.
        QTest::keyClicks(b.edit("EditNome"), "ferragens");
        QVERIFY(editor.confirm());
        QCOMPARE(k.t.db().scalar("SELECT NOME FROM TIPOS WHERE CODIGO = 2").toString(), QStringLiteral("FERRAGENS"));
        QVERIFY(!b.modified());

        // Each answer is queued right before the question it is for. With No the row stays; with
        // Yes it goes and the editor falls back to the row of code 1.
        k.prompt.answerNo();
        QVERIFY(!editor.remove());
        k.prompt.answerYes();
        QVERIFY(editor.remove());
        QCOMPARE(k.prompt.questions, (QStringList{"Deseja Excluir Este Registro ?", "Deseja Excluir Este Registro ?"}));
        QCOMPARE(k.t.db().scalar("SELECT COUNT(*) FROM TIPOS").toInt(), 1);
        QCOMPARE(b.edit("EditCodigo")->text(), QStringLiteral("000001"));
        // A lower bound, since the test cares that the hook runs when rows are shown and not about
        // the exact number of times.
        QVERIFY(shownCount >= 3);
    }

    // A screen's own steps in place of the editor's: buttons run them under the error
    // handler, the row shown says how it came, a deletion not agreed deletes nothing, and
    // the screen's reloads stand on the row asked for.
    void recordEditorSteps()
    {
        Kit k;
        addFamilies(k.t.db(), {1, 2, 3});
        TableDataset ds(k.t.db(), QStringLiteral("TIPOS"), QStringLiteral("Tipo"), QStringLiteral("CODIGO"));
        QDialog d;
        auto *grid = new QGridLayout(&d);
        FieldBinding b(k.t.db(), QStringLiteral("TIPOS"), &d);
        b.layOut(grid, {{"Nome", "EditNome", "NOME"}});
        auto *list = new QTableView(&d);
        grid->addWidget(list, 1, 0, 1, 2);
        RecordNavigator nav(k.prompt, ds, list, &d);
        grid->addWidget(nav.buttons(), 2, 0, 1, 2);
        auto *confirme = new QPushButton(&d);
        auto *excluir = new QPushButton(&d);
        grid->addWidget(confirme, 3, 0);
        grid->addWidget(excluir, 3, 1);
        RecordEditor editor(k.prompt, ds, b, nav);
        QList<RecordEditor::Via> shows;
        // This hook takes the place of the editor's own showing, so it must call showFields()
        // itself or the fields would keep the previous row.
        editor.showing = [&](RecordEditor::Via via) {
            shows << via;
            editor.showFields();
        };
        // Throws on each call, so no store in this test succeeds and what follows a click on
        // confirme is the error path.
        editor.storing = [&] { throw DbError(QStringLiteral("Registro em uso por outra estação")); };
        int removals = 0;
        // Takes the place of the question to the operator: code 2 may not be deleted, the others
        // may. No answer is queued in this test, so a question asked all the same would end up in
        // unexpected.
        editor.removalAgreed = [&] { return ds.value("CODIGO").toInt() != 2; };
        editor.removing = [&] {
            ++removals;
            // The position is taken before the deletion, while the dataset still stands on the
            // row. With the third of three rows deleted it is 2, past the end of the two that are
            // left, and reopenAt() must settle on 1.
            const int at = ds.current();
            k.t.db().exec("DELETE FROM TIPOS WHERE CODIGO = ?", {ds.value("CODIGO")});
            editor.reopenAt(at);
            editor.show();
        };
        // The null stands for a button this screen does not have; the other two are wired to the
        // steps set above.
        editor.attach(nullptr, confirme, excluir);
        QVERIFY(editor.open());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));

        QTest::mouseClick(child<QPushButton>(d, "BtnProximo"), Qt::LeftButton);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(ds.index(2, 0)).center());
        // Opening counts as a command, the next-row button as a button and the click on the third
        // row as the list, so a screen can act differently for each.
        QCOMPARE(shows, (QList<RecordEditor::Via>{RecordEditor::Via::Command, RecordEditor::Via::Button,
                                                  RecordEditor::Via::List}));
        QCOMPARE(b.edit("EditNome")->text(), QStringLiteral("FAMILIA 3"));

        // The refused store is shown by the handler and the typing stays.
        b.edit("EditNome")->selectAll();
        QTest::keyClicks(b.edit("EditNome"), "outra");
        // The step throws inside a button click, and Qt does not support exceptions passing
        // through its event delivery, so the editor has to catch it and hand the text to the
        // prompt.
        QTest::mouseClick(confirme, Qt::LeftButton);
        QCOMPARE(k.prompt.messages, QStringList{"Registro em uso por outra estação"});
        QCOMPARE(b.edit("EditNome")->text(), QStringLiteral("OUTRA"));

        // The last row deleted: the editor stands on the one now last.
        QTest::mouseClick(excluir, Qt::LeftButton);
        QCOMPARE(removals, 1);
        QCOMPARE(ds.count(), 2);
        QCOMPARE(ds.value("CODIGO").toInt(), 2);
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(b.edit("EditNome")->text(), QStringLiteral("FAMILIA 2"));
        // removalAgreed is asked before removing is run, so the counter stays at 1 and both rows
        // remain.
        QVERIFY(!editor.remove()); // not agreed for code 2
        QCOMPARE(removals, 1);
        QCOMPARE(k.t.db().scalar("SELECT COUNT(*) FROM TIPOS").toInt(), 2);

        // Finds the row by a column's value and not by position: code 1 is at row 0.
        editor.reopenOn(QStringLiteral("CODIGO"), 1);
        QCOMPARE(ds.current(), 0);
        QCOMPARE(list->currentIndex().row(), 0);
        QVERIFY(k.prompt.unexpected.isEmpty());
    }

    // The layout builder places what it is given where the screen shows it: a field table
    // row by row (Beside in the next pair of columns, captions as buddies), rows and columns
    // in order with their stretch, and a box with no margins.
    void layoutBuilder()
    {
        using namespace layout;
        QWidget w;
        auto *a = new QLineEdit(&w);
        auto *b = new QLineEdit(&w);
        auto *c = new QLineEdit(&w);
        // Made without a parent; it gets its owner when column() below takes it into the outer
        // layout.
        auto *form = new QGridLayout;
        // Filling starts at grid row 2 and uses rows 2 and 3, so the next free row, 4, comes back
        // for a caller that goes on below the table.
        QCOMPARE(fieldTable(form, &w, {{"Codigo", a}, {"Nome", b, Field::Beside}, {"Obs", c, Field::NewRow, 3}}, 2), 4);
        // An empty cell gives null instead of a crash, so a misplaced field fails the comparison.
        const auto cell = [&](int row, int column) {
            QLayoutItem *i = form->itemAtPosition(row, column);
            return i ? i->widget() : nullptr;
        };
        QCOMPARE(cell(2, 1), a);
        QCOMPARE(cell(2, 3), b);
        QCOMPARE(cell(3, 1), c);
        QCOMPARE(qobject_cast<QLabel *>(cell(2, 2))->text(), QStringLiteral("Nome"));
        // The buddy is the field that gets the focus when the caption's shortcut is pressed.
        QCOMPARE(qobject_cast<QLabel *>(cell(2, 2))->buddy(), b);
        int r = 0, col = 0, rowSpan = 0, columnSpan = 0;
        // itemAtPosition() finds a spanning item but does not tell its span, so that has to be
        // asked for by index. The 3 covers columns 1 to 3, the width of a whole pair line without
        // its first caption.
        form->getItemPosition(form->indexOf(c), &r, &col, &rowSpan, &columnSpan);
        QCOMPARE(columnSpan, 3);

        auto *box = new QWidget(&w);
        auto *first = new QLineEdit(box);
        auto *second = new QLineEdit(box);
        // The stretch takes a place in the layout like a widget, so second is item 2 and not item
        // 1.
        auto *inner = row(box, {first, stretch(), second}, Margins::None);
        QCOMPARE(inner->contentsMargins(), QMargins());
        auto *last = new QLineEdit(&w);
        // Takes widgets, layouts with a stretch factor, spaces and nested rows in one list, and
        // each becomes one item: four here. Given a parent, it also becomes that widget's layout.
        auto *outer = column(&w, {box, {form, 1}, space(12), row({last})});
        QCOMPARE(outer->count(), 4);
        QCOMPARE(outer->itemAt(0)->widget(), box);
        QCOMPARE(outer->itemAt(1)->layout(), form);
        QCOMPARE(outer->stretch(1), 1);
        QCOMPARE(outer->itemAt(2)->spacerItem()->sizeHint().height(), 12);
        QCOMPARE(inner->itemAt(0)->widget(), first);
        QVERIFY(inner->itemAt(1)->spacerItem());
        QCOMPARE(inner->itemAt(2)->widget(), second);
        QCOMPARE(w.layout(), outer);
    }

    void codeForms_data()
    {
        // The columns hold the results for the six-digit and the plain form. The trimmed form
        // needs none, as its result follows from the typed text.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sixDigits");
        QTest::addColumn<QString>("plain");
        QTest::newRow("number") << " 45 "
                                << "000045"
                                << "45";
        QTest::newRow("zeros") << "000045"
                               << "000045"
                               << "45";
        QTest::newRow("plus") << "+5"
                              << "000005"
                              << "5";
        // The zeros go between the sign and the digits, and the sign is not counted: five zeros
        // and the 5 make six digits.
        QTest::newRow("minus") << "-5"
                               << "-000005"
                               << "-5";
        // Six digits is a minimum: a longer number is never cut, for that would make it another
        // code.
        QTest::newRow("long number") << "1234567"
                                     << "1234567"
                                     << "1234567";
        QTest::newRow("text") << " ab-1 "
                              << "ab-1"
                              << "ab-1";
        // A sign with no digit behind it is not a number and is left as typed, not read as zero.
        QTest::newRow("sign only") << "+"
                                   << "+"
                                   << "+";
    }
    void codeForms()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sixDigits);
        QFETCH(QString, plain);
        QCOMPARE(CodeField::normalise(typed, CodeField::SixDigits), sixDigits);
        QCOMPARE(CodeField::normalise(typed, CodeField::Plain), plain);
        QCOMPARE(CodeField::normalise(typed, CodeField::Trimmed), typed.trimmed());
    }

    // Enter and a real focus-out fire once each, normalised; a window taking the focus
    // does not; the search fills the field through the opener.
    void codeFieldFires()
    {
        Kit k;
        QDialog d;
        auto *code = new CodeField(&d, QStringLiteral("EditCodigo"), CodeField::SixDigits);
        auto *next = new QLineEdit(&d);
        auto *lay = new QGridLayout(&d);
        lay->addWidget(code, 0, 0);
        lay->addWidget(next, 1, 0);
        QStringList fired;
        connect(code, &CodeField::left, [&] {
            fired << code->text();
            // Moving the focus from inside the handler makes the code field lose it while it is
            // still firing for Enter. The field must not take that as a second leaving.
            next->setFocus(Qt::TabFocusReason); // as a screen moves on
        });
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        code->setFocus();
        QTest::keyClicks(code, "7");
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(fired, QStringList{"000007"}); // the focus moving on does not fire again
        code->setFocus();
        // The letter is added behind the 000007 already there. The text is then no number, so it
        // is raised to upper case but not filled up with zeros.
        QTest::keyClicks(code, "a");
        next->setFocus(Qt::MouseFocusReason);
        QCOMPARE(fired, (QStringList{"000007", "000007A"}));

        // From here on, leaving the field without typing must stay silent.
        code->firesOnlyWhenTyped = true;
        code->setFocus();
        // Made by hand with the reason Qt gives when another window becomes active, so no second
        // window is needed.
        QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(code, &away); // a message box
        next->setFocus(Qt::TabFocusReason);   // nothing typed
        QCOMPARE(fired.size(), 2);

        code->setSearch(k.ctx, QStringLiteral("PickSeven"));
        // Plays the search screen: it leaves the code where the field looks for it and reports
        // acceptance. Without the Accepted the code would not be used.
        k.opener.answer = [](QDialog &) {
            CodigoSelecionado() = QStringLiteral("7");
            return int(QDialog::Accepted);
        };
        QVERIFY(code->search());
        QCOMPARE(k.opener.opened, QStringList{"PickSeven"});
        // The found code replaces 000007A, is normalised and fires once, although nothing was
        // typed and firesOnlyWhenTyped is set.
        QCOMPARE(fired.last(), QStringLiteral("000007"));
        k.opener.answer = [](QDialog &) { return int(QDialog::Rejected); };
        QVERIFY(!code->search());
        // Two firings from leaving the field and one from the accepted search; the cancelled one
        // adds none.
        QCOMPARE(fired.size(), 3);
    }

    // Columns as wide as their text, the first named keeping all of it; Tab leaves the grid.
    void readOnlyGrid()
    {
        QDialog d;
        // Two cells alone get an item, so the last column has nothing but its header to set its
        // width.
        QStandardItemModel m(2, 4);
        m.setHorizontalHeaderLabels({"CODIGO", "NOME", "REFERENCIA", "COR"});
        m.setItem(0, 0, new QStandardItem("000001"));
        m.setItem(0, 1, new QStandardItem("ARRUELA LISA ZINCADA 3/8 POLEGADA BRANCA"));
        auto *grid = new QTableView(&d);
        auto *after = new QLineEdit(&d);
        auto *lay = new QGridLayout(&d);
        lay->addWidget(grid, 0, 0);
        lay->addWidget(after, 1, 0);
        // Called before the view has a model, so what it sets up must hold for a model given
        // later.
        makeReadOnlyGrid(grid);
        grid->setModel(&m);
        d.resize(420, 300);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Column 1, the name, is the one that must keep its whole text in this narrow window. The
        // checks measure with the grid's own font, so they hold whatever font the machine has.
        fitColumnsToText(grid, 1);
        const int nameText = grid->fontMetrics().horizontalAdvance(m.item(0, 1)->text());
        QVERIFY(grid->columnWidth(1) >= nameText);
        QVERIFY(grid->columnWidth(3) < nameText / 2); // the empty COR column
        grid->setFocus();
        // A table view normally uses Tab to go from cell to cell, which would trap an operator
        // working by keyboard inside the list.
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
    }

    // The runner holds the button while it builds and shows, drives the progress bar,
    // shows what the build throws, and shows nothing when the build says so.
    void reportRunner()
    {
        Kit k;
        QDialog d;
        auto *print = makePrintButton(&d);
        auto *progress = new ProgressBox(&d);
        ReportRunner runner(k.ctx, &d, print);
        runner.progress = progress;
        // The button is disabled just during a run, so its state is noted from inside the
        // callbacks; after the click it would be too late to see.
        bool heldWhileBuilding = false, heldWhileShown = false;
        runner.build = [&](const ReportRunner::Progress &step) -> std::optional<report::Document> {
            heldWhileBuilding = !print->isEnabled();
            step(2, 5);
            return report::Document{};
        };
        // The opener calls this where the preview would be on screen, so the button has to stay
        // disabled beyond the building.
        k.opener.answer = [&](QDialog &) {
            heldWhileShown = !print->isEnabled();
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(print, Qt::LeftButton);
        QVERIFY(heldWhileBuilding && heldWhileShown);
        QCOMPARE(progress->bar()->value(), 50);
        QCOMPARE(k.opener.opened, QStringList{"ReportPreview"});
        QVERIFY(print->isEnabled());

        // A failure in the build must not escape run(): it becomes a message, the result is false
        // and no preview opens.
        runner.build = [&](const ReportRunner::Progress &) -> std::optional<report::Document> {
            throw DbError(QStringLiteral("Error reading data from the connection."));
        };
        QVERIFY(!runner.run());
        // An empty result means the build has already decided against a report. That too gives
        // false, but without a message, so the list below holds the one text from the exception.
        runner.build = [&](const ReportRunner::Progress &) -> std::optional<report::Document> { return std::nullopt; };
        QVERIFY(!runner.run());
        QCOMPARE(k.prompt.messages, QStringList{"Error reading data from the connection."});
        // The one opening is from the successful run above.
        QCOMPARE(k.opener.opened.size(), 1);
        // The button must come back after a failed run as well, or the operator could not try
        // again.
        QVERIFY(print->isEnabled());
    }

    // A refused run and a closed preview leave the focus on the print button, so the next
    // Enter prints again instead of closing the screen; a step that puts the cursor in a
    // box keeps it there.
    void reportRunnerKeepsTheFocus()
    {
        Kit k;
        QDialog d;
        auto *date = new QLineEdit(&d);
        auto *print = makePrintButton(&d);
        auto *close = makeCloseButton(&d, QStringLiteral("&Retorna"));
        auto *lay = new QVBoxLayout(&d);
        // The casts give the braced list a single element type, which the loop needs to deduce it
        // from three different pointer types.
        for (QWidget *w : {static_cast<QWidget *>(date), static_cast<QWidget *>(print), static_cast<QWidget *>(close)})
            lay->addWidget(w);
        ReportRunner runner(k.ctx, &d, print);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Asks the dialog for its focus widget and not the application, so the answer does not
        // depend on this window being the active one. Disabling a button that has the focus makes
        // Qt pass the focus on, so the runner has to give it back after the run.
        const auto runFromButton = [&] {
            print->setFocus();
            runner.run();
            return d.focusWidget();
        };
        runner.build = [&](const ReportRunner::Progress &) -> std::optional<report::Document> {
            k.prompt.message(QStringLiteral("Data Inicial inválida"), QString());
            return std::nullopt;
        };
        QCOMPARE(runFromButton(), print);
        runner.build = [&](const ReportRunner::Progress &) -> std::optional<report::Document> {
            return report::Document{};
        };
        // No answer is set on the opener here, so the preview returns Rejected, as when it is
        // closed.
        QCOMPARE(runFromButton(), print); // after the preview
        // The build puts the cursor in the date box itself, as a screen does to point at a wrong
        // value. The runner must notice this and not pull the focus back to the button.
        runner.build = [&](const ReportRunner::Progress &) -> std::optional<report::Document> {
            date->setFocus();
            return std::nullopt;
        };
        QCOMPARE(runFromButton(), date);
        QVERIFY(d.isVisible());
    }
};

// Creates the QApplication before the test object, as the widgets and the clipboard used above
// need one.
QTEST_MAIN(TestKit)
#include "tst_kit.moc"
