#pragma once
// The help topics this program reads from AJUDA: the rows whose PRODUTO is "ESTOQUE".
#include <QString>

#include <vector>

namespace tavrin {

class Database;

struct HelpTopic {
    QString topico;    // the title
    QString historico; // the text
};

// In table order (ID).
std::vector<HelpTopic> helpTopics(Database &db);

} // namespace tavrin
