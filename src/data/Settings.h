#pragma once
#include <QString>

namespace tavrin {

// The installation folder and the settings kept in its INI file.
class Settings {
public:
    // The installation folder: --data-dir, then TAVRIN_HOME, then the per-user data
    // folder ("c:\brenvik\Estoque\" on Windows).
    static QString resolveDataDir(const QString &commandLineDir);
    // Reads `--data-dir DIR` (or `--data-dir=DIR`) out of argv-like arguments.
    static QString dataDirArgument(const QStringList &args);

    explicit Settings(QString dataDir);

    const QString &dataDir() const { return dataDir_; }
    QString filePath(const QString &name) const; // a file of the installation folder
    QString iniPath() const;

    QString databaseUser() const;
    QString databasePassword() const;
    QString databaseFile() const;
    QString defaultServerAddress() const;
    QString calculatorCommand() const;
    QString makerName() const;
    QString makerEmail() const;
    QString makerWebSite() const;
    QString initialPassword() const;
    QString regionalOverride() const;

    void setValue(const QString &key, const QString &value);
    QString value(const QString &key, const QString &fallback = QString()) const;

    // Writes the settings of a new installation where they are missing.
    void writeDefaults();

private:
    QString dataDir_;
};

} // namespace tavrin
