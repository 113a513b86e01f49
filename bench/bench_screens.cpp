// The everyday screens on a catalogue of 20,000 products, through the real widgets
// offscreen: the product registry from its construction until it stands on the first
// product, and the first keystroke in the product search (which puts the list in name
// order). Beside each, the work it replaces, in the same run: the registry's rows read with
// every column, and the list read again from the database in name order.
//
//   tavrin-bench screens [--database FILE] [--products N] [--rows N]
//
// A given database is copied first.
#include "Bench.h"

#if TAVRIN_BENCH_SCREENS
#include "ScreenTesting.h"
#include "ScriptedPrompt.h"

#include "catalogue/Lookups.h"
#include "catalogue/screens/TFormLcPro.h"
#include "catalogue/screens/TFormProd.h"
#include "data/Database.h"
#include "data/Settings.h"
#include "data/TableDataset.h"
#include "ui/AppContext.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

namespace {

using namespace tavrin;
using bench::bestMs;
using bench::out;

int runScreens(const QStringList &args)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screens.fdb"));
    if (!bench::prepareDatabase(args, file, 20000, 20000))
        return 1;
    Database db;
    Settings settings(dir.path());
    ScriptedPrompt prompt;
    test::AnsweringOpener opener;
    AppContext ctx{db, settings, prompt, opener};
    try {
        db.open(file, QStringLiteral("SYSDBA"), QString());
        const int products = db.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTOS")).toInt();
        constexpr int kRuns = 7;

        int shown = 0;
        const double registryMs = bestMs(kRuns, [&] {
            TFormProd screen(ctx);
            screen.show();
            QApplication::processEvents();
            shown = screen.findChild<QTableView *>(QStringLiteral("GridProdutos"))->model()->rowCount();
        });
        // The registry's rows as they were read before: every column of every product.
        const double everyColumnMs = bestMs(kRuns, [&] {
            TableDataset ds(db, QStringLiteral("PRODUTOS"), QStringLiteral("PRODUTO"), QStringLiteral("CODIGO"));
            ds.open();
        });

        double searchMs = 1e300;
        QString first;
        for (int run = 0; run < kRuns; ++run) {
            TFormLcPro search(ctx);
            search.show();
            QApplication::processEvents();
            auto *name = search.findChild<QLineEdit *>(QStringLiteral("EditNome"));
            name->setFocus();
            QElapsedTimer t;
            t.start();
            QTest::keyClick(name, Qt::Key_P);
            QApplication::processEvents();
            searchMs = std::min(searchMs, t.nsecsElapsed() / 1e6);
            first =
                search.findChild<QTableView *>(QStringLiteral("GridProdutos"))->model()->index(0, 1).data().toString();
        }
        const double rereadMs = bestMs(kRuns, [&] { (void)searchProducts(db, true, QString()); });

        const auto ms = [](double v) { return QString::number(v, 'f', 0) + QStringLiteral(" ms"); };
        out() << "registry: " << ms(registryMs) << " to open on " << products << " products (" << shown
              << " listed); their rows with every column " << ms(everyColumnMs) << Qt::endl;
        out() << "search: first keystroke " << ms(searchMs) << " (first name " << first
              << "); the list read again in name order " << ms(rereadMs) << Qt::endl;
        out() << "screens: registry " << ms(registryMs) << ", search " << ms(searchMs) << Qt::endl;
    } catch (const Error &e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }
    return 0;
}

} // namespace

TAVRIN_BENCH("screens", runScreens)
#endif
