#pragma once

class QDialog;

namespace tavrin {

class Database;
class Settings;
class SharedDatasets;
class UserPrompt;

// Opens child screens. The program shows them modally; a test replaces it to answer them.
class ScreenOpener {
public:
    virtual ~ScreenOpener() = default;
    virtual int open(QDialog &screen);
};

// What every screen is given: the database, the installation settings, the prompt, the
// opener of child screens and the shared datasets of the run (none in most tests).
struct AppContext {
    Database &db;
    Settings &settings;
    UserPrompt &prompt;
    ScreenOpener &opener;
    SharedDatasets *tables = nullptr;
};

} // namespace tavrin
