// What every screen shares: the Enter chain, the field behaviours, the Portuguese question
// box with No preselected, the scripted prompt and the general error handler.
#include "data/Errors.h"
#include "data/Regional.h"
#include "support/ScriptedPrompt.h"
#include "ui/ErrorHandler.h"
#include "ui/Fields.h"
#include "ui/QtUserPrompt.h"
#include "ui/Translations.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace tavrin;

// Each test builds its own widgets or prompt, but the regional settings, the translations and the
// Enter handling installed on qApp belong to the whole process and carry over to the tests that
// follow.
class TestUi : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so the regional settings are in place before
    // any field is created.
    void initTestCase() { Regional::setCurrent(Regional::brazilian()); }

    void enterWalksTheChainAndStopsOnTheButton()
    {
        QDialog d;
        auto *a = new QLineEdit(&d);
        auto *b = new QLineEdit(&d);
        auto *hidden = new QLineEdit(&d);
        auto *ok = new QPushButton("&Ok", &d);
        // QDialog presses an auto-default button when Enter is typed in a line edit. Turning that
        // off leaves the chain as the only thing that can move the focus or click.
        ok->setAutoDefault(false);
        // An explicit hide() survives the later show() of the dialog, so this field is still
        // hidden when the chain reaches it.
        hidden->hide();
        int clicked = 0;
        connect(ok, &QPushButton::clicked, [&] { ++clicked; });
        new EnterChain(&d, {a, b, hidden, ok});
        d.show();
        // The focus checks need a window that is really up, so the test waits before setting the
        // focus.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), b);
        QTest::keyClick(b, Qt::Key_Enter); // keypad Enter too; the hidden field is passed over
        QCOMPARE(QApplication::focusWidget(), ok);
        QCOMPARE(clicked, 0); // reaching the button does not press it
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(clicked, 1); // Enter on it does
    }

    void enterPressesAFocusedButtonAnywhere()
    {
        // Qt Test runs the slots in declaration order, so in a full run the chain test above has
        // passed without this application-wide handling. No EnterChain exists here: the clicks
        // have to come from this call alone.
        installEnterClicksButtons(qApp);
        QDialog d;
        auto *b = new QPushButton("&Imprimir", &d);
        b->setAutoDefault(false);
        int clicked = 0;
        connect(b, &QPushButton::clicked, [&] { ++clicked; });
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        b->setFocus();
        QTest::keyClick(b, Qt::Key_Return);
        QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(clicked, 2);
    }

    void enterMovesOnFromRadiosAndTicks()
    {
        // Repeated here so that the test also works when run by itself. In a full run this is the
        // second call on the same qApp, and the final count of 1 shows that neither it nor the
        // chain makes one Enter click twice.
        installEnterClicksButtons(qApp);
        QDialog d;
        auto *byCode = new QRadioButton("Codigo", &d);
        auto *byName = new QRadioButton("Alfabetica", &d);
        auto *tick = new QCheckBox("Ativos", &d);
        auto *print = new QPushButton("&Imprimir", &d);
        print->setAutoDefault(false);
        // Radios with the same parent exclude each other. Checking this one first makes an
        // unwanted change visible: had Enter checked byCode, byName would have lost its mark.
        byName->setChecked(true);
        int printed = 0;
        connect(print, &QPushButton::clicked, [&] { ++printed; });
        new EnterChain(&d, {byCode, byName, tick, print});
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        byCode->setFocus();
        QTest::keyClick(byCode, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), byName);
        QVERIFY(byName->isChecked()); // Enter did not check the radio it left
        QTest::keyClick(byName, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), tick);
        QTest::keyClick(tick, Qt::Key_Enter, Qt::KeypadModifier);
        // Enter leaves the tick as it was and only moves the focus; Space remains the key that
        // toggles it.
        QVERIFY(!tick->isChecked());
        QCOMPARE(QApplication::focusWidget(), print);
        QCOMPARE(printed, 0);
        QTest::keyClick(print, Qt::Key_Return);
        QCOMPARE(printed, 1);
    }

    void f4OpensTheSearchOfACodeBox()
    {
        QDialog d;
        auto *code = new QLineEdit(&d);
        auto *search = new QPushButton("...", &d);
        // Without a focus policy the button never takes the focus from the code box when clicked.
        search->setFocusPolicy(Qt::NoFocus);
        search->setToolTip("Localizar o produto pelo nome");
        int opened = 0;
        connect(search, &QPushButton::clicked, [&] { ++opened; });
        // The call also adds the F4 hint to the button's tooltip, so the tooltip text has to be
        // set before it.
        searchOnF4(code, search);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::keyClick(code, Qt::Key_F4);
        QCOMPARE(opened, 1);
        QTest::keyClick(code, Qt::Key_F4, Qt::ShiftModifier); // another key
        // Shift+F4 and F4 with the search disabled must both be ignored; the single count after
        // them covers the two cases, since either would have raised it to 2.
        search->setEnabled(false);
        QTest::keyClick(code, Qt::Key_F4);
        QCOMPARE(opened, 1);
        QCOMPARE(search->toolTip(), QString("Localizar o produto pelo nome (F4 no código abre a busca)"));
    }

    void fieldBehaviours()
    {
        // The fields have no window and are never shown, as the key events are sent straight to
        // them.
        QLineEdit upper, number, date;
        makeUpperCase(&upper);
        makeDecimalField(&number);
        makeDateField(&date);
        QTest::keyClicks(&upper, "caixa 1a");
        QCOMPARE(upper.text(), QString("CAIXA 1A"));
        // The typed point becomes the decimal comma.
        QTest::keyClicks(&number, "12.5");
        QCOMPARE(number.text(), QString("12,5"));
        // An untouched date reads as an empty string and not as bare separators, so callers can
        // tell "no date" from a half-typed one, which keeps its separators as in "31//" below.
        QCOMPARE(dateFieldText(&date), QString());
        QTest::keyClicks(&date, "020109");
        QCOMPARE(date.text(), QString("02/01/09"));
        QCOMPARE(dateFieldText(&date), QString("02/01/09"));
        date.clear();
        QTest::keyClicks(&date, "31");
        // displayText() includes the mask's blanks, while dateFieldText drops them and leaves the
        // incomplete date for the caller to judge.
        QCOMPARE(date.displayText(), QString("31/__/__"));
        QCOMPARE(dateFieldText(&date), QString("31//"));
    }

    void questionsAreInPortugueseWithNoPreselected()
    {
        // The button captions come from Qt's own translations, so these must be loaded before the
        // first box is built.
        QVERIFY(loadQtTranslations(*qApp));
        QtUserPrompt prompt;
        QStringList buttons;
        QString defaultText;
        bool answered = true;
        // question() blocks in its own event loop, so the inspection is queued beforehand and runs
        // once the box is up. The key is captured by value because inspect has already returned by
        // then; the results go by reference to locals that outlive the box.
        auto inspect = [&](Qt::Key key) {
            QTimer::singleShot(0, [&, key] {
                auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                QVERIFY(box);
                QCOMPARE(box->windowTitle(), QString("Excluir"));
                buttons.clear();
                for (QAbstractButton *b : box->buttons())
                    buttons << b->text();
                defaultText = box->defaultButton()->text();
                QTest::keyClick(box, key);
            });
        };
        inspect(Qt::Key_Return);
        answered = prompt.question("Deseja Excluir Este Registro ?", "Excluir");
        QVERIFY(buttons.contains("&Sim"));
        QVERIFY(buttons.contains("&Não"));
        QCOMPARE(defaultText, QString("&Não"));
        QVERIFY(!answered); // Enter answers No
        // S is the mnemonic of "&Sim", and the message box accepts it without Alt.
        inspect(Qt::Key_S);
        QVERIFY(prompt.question("Deseja Excluir Este Registro ?", "Excluir")); // S answers Yes
    }

    void scriptedPromptAnswersInOrderAndReportsSurprises()
    {
        ScriptedPrompt p;
        // Answers are queued ahead, and each call below takes the next one, so the calls must
        // follow the same order: question, input, save file.
        p.answerYes().answerInput("123").answerSaveFile("/tmp/x.pdf");
        QVERIFY(p.question("Q1", "T"));
        QString v;
        QVERIFY(p.input("Clonar", "Codigo", v));
        QCOMPARE(v, QString("123"));
        QCOMPARE(p.saveFile("Salvar", "*.pdf", "x.pdf"), QString("/tmp/x.pdf"));
        QVERIFY(p.done());
        QVERIFY(!p.question("Q2", "T")); // nothing queued: No, and it is reported
        QCOMPARE(p.unexpected.size(), 1);
        // A message needs no queued answer: it is recorded, and the count of unexpected calls
        // stays at 1.
        p.message("aviso", QString());
        QCOMPARE(p.messages, QStringList{"aviso"});
        QCOMPARE(p.unexpected.size(), 1);
    }

    void generalErrorHandlerShowsTheText()
    {
        ScriptedPrompt p;
        // guarded turns an exception into a false result and passes its text to the prompt. The
        // code -803 does not appear in the message.
        QVERIFY(!guarded(p, [] { throw DbError("violation of PRIMARY or UNIQUE KEY constraint", -803); }));
        QVERIFY(!guarded(p, [] { throw ConversionError("'ab' não é uma data válida"); }));
        // A body that throws nothing gives true and shows nothing, so the list below holds just
        // the two error texts, in the order they were thrown.
        QVERIFY(guarded(p, [] {}));
        QCOMPARE(p.messages,
                 (QStringList{"violation of PRIMARY or UNIQUE KEY constraint", "'ab' não é uma data válida"}));
    }
};

QTEST_MAIN(TestUi)
#include "tst_ui.moc"
