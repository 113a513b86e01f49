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

// The topics that come with the program, one per main task, in the order they are listed.
const std::vector<HelpTopic> &shippedHelpTopics();
// Adds each shipped topic whose title the database does not have yet (for "ESTOQUE"); a
// topic already there, changed or not, is left as it is. One unit; returns how many it added.
int addShippedHelpTopics(Database &db);

} // namespace tavrin
