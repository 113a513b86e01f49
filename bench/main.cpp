#include "Bench.h"

#include "data/FirebirdEnv.h"
#include "data/Regional.h"

#include <QGuiApplication>
#include <QMap>
#include <QTextStream>

namespace tavrin::bench {

namespace {
QMap<QString, BenchFunction> &benches()
{
    static QMap<QString, BenchFunction> map;
    return map;
}
} // namespace

bool registerBench(const char *name, BenchFunction fn)
{
    benches().insert(QString::fromLatin1(name), fn);
    return true;
}

QString option(const QStringList &args, const QString &name, const QString &fallback)
{
    const int i = args.indexOf(name);
    return (i >= 0 && i + 1 < args.size()) ? args[i + 1] : fallback;
}

} // namespace tavrin::bench

int main(int argc, char **argv)
{
    tavrin::prepareFirebirdEnvironment();
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    tavrin::Regional::setCurrent(tavrin::Regional::brazilian());
    const QStringList args = app.arguments().mid(1);
    auto &all = tavrin::bench::benches();
    if (args.isEmpty() || !all.contains(args.first())) {
        QTextStream(stderr) << "uso: tavrin-bench NOME [opções]\nNOMEs: " << all.keys().join(QStringLiteral(", ")) << "\n";
        return 2;
    }
    return all.value(args.first())(args.mid(1));
}
