#pragma once
#include "data/Database.h"
#include "data/Settings.h"

#include <QTemporaryDir>

#include <memory>

namespace tavrin::test {

// A fresh embedded database made from the schema, in a temporary folder of its own, with
// Brazilian regional settings. The schema is run once per test process and the file copied.
class TestDatabase {
public:
    static constexpr const char *kInitialPassword = "MESTRE1";

    TestDatabase();
    ~TestDatabase();

    Database &db() { return *db_; }
    Settings &settings() { return *settings_; }
    QString dir() const { return dir_.path(); }
    QString path() const { return path_; }
    // A second connection to the same file, as another station would have.
    std::unique_ptr<Database> connectAgain() const;

private:
    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Database> db_;
};

// The path of the template database of this process (made on first use).
QString templateDatabase();

} // namespace tavrin::test
