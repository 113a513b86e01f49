/*
 * Asks the operator what an NF-e import cannot settle alone: which file to read, which product an
 * unmatched item stands for and how the units convert. The answers go back to the caller, who
 * applies them to the invoice; an empty optional means that nothing was chosen.
 */
#include "invoices/screens/NfeItemChoice.h"

#include "data/NumberFormat.h"
#include "shell/OperatorSession.h"
#include "ui/AppContext.h"
#include "ui/ScreenRegistry.h"
#include "ui/UserPrompt.h"

namespace tavrin {

namespace {
const QString kTitle = QStringLiteral("NF-e");
}

std::optional<NfeDocument> pickNfeFile(UserPrompt &prompt)
{
    const QString path = prompt.openFile(QStringLiteral("Importar XML da NF-e"), QStringLiteral("NF-e (*.xml)"));
    if (path.isEmpty())
        return std::nullopt;
    return readNfeFile(path);
}

std::optional<ItemMatch> askProduct(AppContext &ctx, QWidget *parent, const NfeItem &item, bool offerNew)
{
    // The three texts go in through one arg call, so a product name holding something like "%3" is
    // shown as it is and not filled in by a later text.
    const QString which =
        QStringLiteral("Item %1: %2 (código %3, %4)").arg(item.nItem).arg(item.xProd, item.cProd, item.uCom);
    if (offerNew && ctx.prompt.question(which + QStringLiteral(" não tem produto vinculado.\nCadastrar um produto "
                                                               "novo com ele? (Não: escolher na busca)"),
                                        kTitle))
        return registerProductFromItem(ctx.db, item);
    if (!offerNew)
        ctx.prompt.message(which + QStringLiteral(" não tem produto: escolha-o na busca."), kTitle);
    // The search hands its choice back through this shared string; without the clear, closing the
    // search with nothing chosen would pick up the code of an earlier one.
    CodigoSelecionado().clear();
    openScreen(ctx, QStringLiteral("TFormLcPro"), parent);
    const QString chosen = CodigoSelecionado().trimmed();
    if (chosen.isEmpty())
        return std::nullopt;
    return chosenProduct(ctx.db, chosen);
}

double askFactor(UserPrompt &prompt, const NfeItem &item, const ItemMatch &match)
{
    if (!unitsDiffer(item, match))
        return 1;
    QString text = QStringLiteral("1");
    // For a product kept in UN and an item sold in CX, this asks how many UN come in each CX, so a
    // box of twelve is answered 12.
    const QString label = QStringLiteral("Quantos %1 de %2 vêm em cada %3 do item %4 (%5)?")
                              .arg(match.unidade, match.nome, item.uCom)
                              .arg(item.nItem)
                              .arg(item.xProd);
    while (prompt.input(QStringLiteral("Fator de conversão"), label, text)) {
        if (const auto factor = factorFromText(text))
            return *factor;
        prompt.message(QStringLiteral("Fator inválido: digite um número maior que zero."), kTitle);
    }
    return 1;
}

QString itemLeftWithoutProduct(const NfeItem &item)
{
    return QStringLiteral("Importação cancelada: o item %1 (%2) ficou sem produto. Nada foi alterado na nota.")
        .arg(item.nItem)
        .arg(item.xProd);
}

} // namespace tavrin
