#pragma once

class QCoreApplication;

namespace tavrin {

// Qt's own texts in Brazilian Portuguese ("&Sim", "&Não", "Cancelar", the file dialogs).
// Returns false when the translation files are not installed.
bool loadQtTranslations(QCoreApplication &app);

} // namespace tavrin
