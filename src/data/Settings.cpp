/*
 * Finds the installation folder and reads and writes the settings of its INI file.
 * dataDirArgument() takes a folder from the arguments, resolveDataDir() settles the final path,
 * and the constructor keeps it for all later file names. The getters go through value(), which
 * opens the INI file for that call, so the object itself caches no setting. Once writeDefaults()
 * has stored a default, the stored value wins over the built-in one.
 */
#include "data/Settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace tavrin {

QString Settings::resolveDataDir(const QString &commandLineDir)
{
    QString dir = commandLineDir;
    if (dir.isEmpty())
        dir = qEnvironmentVariable("TAVRIN_HOME");
    if (dir.isEmpty()) {
#ifdef Q_OS_WIN
        dir = QStringLiteral("c:/brenvik/Estoque");
#else
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tavrin");
#endif
    }
    QDir().mkpath(dir);
    // A relative folder is tied to the working directory of this moment, so a later change of that
    // directory does not move the data.
    return QDir(dir).absolutePath();
}

QString Settings::dataDirArgument(const QStringList &args)
{
    for (int i = 0; i < args.size(); ++i) {
        // A trailing --data-dir with nothing after it is passed over; the empty result then lets
        // resolveDataDir() try its other sources.
        if (args[i] == QLatin1String("--data-dir") && i + 1 < args.size())
            return args[i + 1];
        // 11 is the length of "--data-dir=", so "--data-dir=/srv/x" gives "/srv/x".
        if (args[i].startsWith(QLatin1String("--data-dir=")))
            return args[i].mid(11);
    }
    return QString();
}

Settings::Settings(QString dataDir) : dataDir_(std::move(dataDir)) {}

QString Settings::filePath(const QString &name) const
{
    return QDir(dataDir_).filePath(name);
}
QString Settings::iniPath() const
{
    return filePath(QStringLiteral("Tavrin.ini"));
}

QString Settings::value(const QString &key, const QString &fallback) const
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    // The fallback stands in only for an absent key; a key stored empty comes back empty.
    return ini.value(key, fallback).toString();
}

void Settings::setValue(const QString &key, const QString &value)
{
    {
        // The inner block destroys the QSettings object before the permissions are set, so it has
        // no write left to do afterwards.
        QSettings ini(iniPath(), QSettings::IniFormat);
        ini.setValue(key, value);
        ini.sync();
    }
    // The file may hold the database password: readable by its owner only.
    QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString Settings::databaseUser() const
{
    return value(QStringLiteral("Banco/Usuario"), QStringLiteral("SYSDBA"));
}
QString Settings::databasePassword() const
{
    return value(QStringLiteral("Banco/Senha"));
}

QString Settings::databaseFile() const
{
#ifdef Q_OS_WIN
    const QString def = QStringLiteral("C:\\Brenvik\\Estoque\\ESTFBBREN12.FDB");
#else
    const QString def = filePath(QStringLiteral("ESTFBBREN12.FDB"));
#endif
    return value(QStringLiteral("Banco/Arquivo"), def);
}

QString Settings::defaultServerAddress() const
{
    return value(QStringLiteral("Banco/ServidorPadrao"));
}

QString Settings::calculatorCommand() const
{
#ifdef Q_OS_WIN
    const QString def = QStringLiteral("calc.exe");
#else
    // The first desktop calculator this computer has; the package recommends the first.
    QString def = QStringLiteral("gnome-calculator");
    // Tried in order of preference; when none is found, def keeps the name it started with.
    for (const char *name : {"gnome-calculator", "kcalc", "galculator", "qalculate-gtk", "xcalc"}) {
        if (!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty()) {
            def = QString::fromLatin1(name);
            break;
        }
    }
#endif
    return value(QStringLiteral("Sistema/Calculadora"), def);
}

QString Settings::makerName() const
{
    return value(QStringLiteral("Fabricante/Nome"), QStringLiteral("Tavrin Sistemas"));
}
QString Settings::makerEmail() const
{
    return value(QStringLiteral("Fabricante/Email"), QStringLiteral("suporte@tavrin.example"));
}
QString Settings::makerWebSite() const
{
    return value(QStringLiteral("Fabricante/Site"), QStringLiteral("https://tavrin.example"));
}
QString Settings::initialPassword() const
{
    return value(QStringLiteral("Sistema/SenhaInicial"));
}
QString Settings::regionalOverride() const
{
    return value(QStringLiteral("Sistema/Regional"), QStringLiteral("pt_BR"));
}

void Settings::writeDefaults()
{
    QSettings ini(iniPath(), QSettings::IniFormat);
    // Adds a key only when it is absent, so a second run keeps edited values, even one that was
    // emptied on purpose.
    auto ensure = [&](const QString &key, const QString &v) {
        if (!ini.contains(key))
            ini.setValue(key, v);
    };
    ensure(QStringLiteral("Banco/Usuario"), QStringLiteral("SYSDBA"));
    ensure(QStringLiteral("Banco/Senha"), QString());
    ensure(QStringLiteral("Banco/Arquivo"), databaseFile());
    ensure(QStringLiteral("Banco/ServidorPadrao"), QString());
    // This freezes the present default: a calculator found now stays the choice even if a
    // preferred one is installed later.
    ensure(QStringLiteral("Sistema/Calculadora"), calculatorCommand());
    ensure(QStringLiteral("Sistema/Regional"), QStringLiteral("pt_BR"));
    ensure(QStringLiteral("Fabricante/Nome"), makerName());
    ensure(QStringLiteral("Fabricante/Email"), makerEmail());
    ensure(QStringLiteral("Fabricante/Site"), makerWebSite());
    ini.sync();
    QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace tavrin
