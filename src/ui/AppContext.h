#pragma once

class QDialog;

namespace tavrin {

class Database;
class Settings;
class UserPrompt;

// Opens child screens. The program shows them modally; a test replaces it to answer them.
class ScreenOpener {
public:
    virtual ~ScreenOpener() = default;
    virtual int open(QDialog &screen);
};

// What every screen is given: the database, the installation settings, the prompt and
// the opener of child screens.
struct AppContext {
    Database &db;
    Settings &settings;
    UserPrompt &prompt;
    ScreenOpener &opener;
};

} // namespace tavrin
