/*
 * Empties groups of tables on request, with a question before each group and a transaction around
 * it. The position of a group is at once its ZeroGroup value, its row in the text table and its
 * index in the choices, so these orders must change together. Choice texts pass through
 * choiceWhenLeft and chosen before they become the flags that runZeroing takes.
 */
#include "maintenance/Zeroing.h"

#include "stock/CardTotals.h"

#include "data/Database.h"

namespace tavrin {

namespace {
struct GroupTexts {
    const char *caption;
    const char *question;
};
// Rows follow the order of ZeroGroup, whose value is the index. A new group needs its row at the
// same position and a higher kZeroGroups, or the operator would be asked about one group and empty
// another.
constexpr GroupTexts kGroups[kZeroGroups] = {
    {"Arquivo de Produtos", "Tem Certeza que deseja Excluir cadastro de Produtos ?"},
    {"Ficha de Movimento do estoque", "Tem Certeza que deseja Excluir Ficha de MovimentoProdutos ?"},
    {"Controle de Compras", "Tem Certeza que deseja Excluir Controle de Compras ?"},
    {"Cadastro Clientes", "Tem Certeza que deseja Excluir Cadastros de Clientes ?"},
    {"Cadastro fornecedores", "Tem Certeza que deseja Excluir Cadastro de Fornecedores ?"},
};
} // namespace

QString zeroGroupCaption(ZeroGroup group)
{
    return QString::fromUtf8(kGroups[int(group)].caption);
}

QString zeroGroupQuestion(ZeroGroup group)
{
    return QString::fromUtf8(kGroups[int(group)].question);
}

QString choiceWhenLeft(const QString &text)
{
    const QString t = text.trimmed();
    // "S" and " S" come back as typed, while "s", "X" and an empty text become "N": the comparison
    // is case-sensitive.
    return t == QLatin1String("S") || t == QLatin1String("N") ? text : QStringLiteral("N");
}

bool chosen(const QString &choiceText)
{
    return choiceText.trimmed() == QLatin1String("S");
}

void zeroGroup(Database &db, ZeroGroup group)
{
    db.unit([&](Tx &tx) {
        switch (group) {
        case ZeroGroup::Products:
            tx.exec(QStringLiteral("DELETE FROM PRODUTOS"));
            // Shares the transaction with the delete above, so a failure here brings the products
            // back.
            deleteWholeCard(tx);
            break;
        case ZeroGroup::StockCard:
            deleteWholeCard(tx);
            // The products stay, but their stock counter must return to 0 along with the card it
            // goes with.
            tx.exec(QStringLiteral("UPDATE PRODUTOS SET ESTGERAL = 0"));
            break;
        case ZeroGroup::Purchases:
            tx.exec(QStringLiteral("DELETE FROM COMPRAS"));
            tx.exec(QStringLiteral("DELETE FROM COMPPED"));
            break;
        case ZeroGroup::Clients:
            tx.exec(QStringLiteral("DELETE FROM CLIENTES"));
            break;
        case ZeroGroup::Suppliers:
            tx.exec(QStringLiteral("DELETE FROM FORNECEDOR"));
            tx.exec(QStringLiteral("DELETE FROM FORNEPROD"));
            break;
        }
    });
}

void runZeroing(Database &db, const std::array<bool, kZeroGroups> &choices,
                const std::function<bool(const QString &)> &confirm)
{
    for (int i = 0; i < kZeroGroups; ++i) {
        const auto group = static_cast<ZeroGroup>(i);
        // A group that was not chosen is not asked about. Each group is emptied before the next
        // question appears, so a later No does not bring back an earlier group.
        if (choices[size_t(i)] && confirm(zeroGroupQuestion(group)))
            zeroGroup(db, group);
    }
}

QString zeroingDoneMessage()
{
    return QStringLiteral("|       Processo Concluindo       |");
}

QString zeroingQuestionTitle()
{
    return QStringLiteral("Excluir");
}

} // namespace tavrin
