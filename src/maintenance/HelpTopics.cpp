#include "maintenance/HelpTopics.h"

#include "data/Database.h"

namespace tavrin {

std::vector<HelpTopic> helpTopics(Database &db)
{
    std::vector<HelpTopic> out;
    for (const Record &r :
         db.select(QStringLiteral("SELECT TOPICO, HISTORICO FROM AJUDA WHERE PRODUTO = ? ORDER BY ID"),
                   {QStringLiteral("ESTOQUE")}))
        out.push_back({r.value(0).toString(), r.value(1).toString()});
    return out;
}

} // namespace tavrin
