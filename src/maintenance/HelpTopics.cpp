/*
 * Holds the help texts that come with the program and moves them in and out of the AJUDA table.
 * The built-in list serves only as a source: addShippedHelpTopics copies into the table the topics
 * whose titles it lacks, and helpTopics reads back whatever the table holds, including rows that
 * came from elsewhere. Rows already in the table are never updated or deleted here, so running the
 * copy again is harmless.
 */
#include "maintenance/HelpTopics.h"

#include "data/Database.h"

#include <QSet>

namespace tavrin {

namespace {
// Both the reading and the adding filter on this PRODUTO value. With another value here, the rows
// already stored would no longer be found, and the whole shipped list would be inserted again
// beside them.
const QString kProduct = QStringLiteral("ESTOQUE");
} // namespace

// Returns titles and texts as stored, without trimming; a table with no rows for this product
// gives an empty vector. The order is that of ID, not of LINHA, so renumbering LINHA doesn't move
// a topic in the result.
std::vector<HelpTopic> helpTopics(Database &db)
{
    std::vector<HelpTopic> out;
    for (const auto &r :
         db.select(QStringLiteral("SELECT TOPICO, HISTORICO FROM AJUDA WHERE PRODUTO = ? ORDER BY ID"), {kProduct}))
        out.push_back({r.value(0).toString(), r.value(1).toString()});
    return out;
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. The order here is the order in which missing topics are inserted and numbered.
const std::vector<HelpTopic> &shippedHelpTopics()
{
    // The title is the key that decides whether a topic is already in a database. Renaming one
    // here makes the next run add it as a new row while the old row stays, and rewording a text
    // reaches only databases that don't have that title yet. Titles need to differ by more than
    // case and carry no outer spaces. Within a text the adjacent literals are joined with nothing
    // between them, so each piece needs its own space at the break, and "\n\n" separates
    // paragraphs.
    static const std::vector<HelpTopic> topics = {
        {QStringLiteral("Primeiro acesso"),
         QStringLiteral(
             "O primeiro usuário do banco é BRENVIK, com todos os direitos (MASTER). A senha inicial é mostrada "
             "uma vez quando o banco é criado e, enquanto não for trocada, também no botão de ajuda da tela de "
             "entrada.\n\n"
             "Troque-a logo no primeiro acesso em \"3-Cadastros\", \"G-Manutenção de Senha\", e cadastre ali um "
             "usuário para cada pessoa, marcando o que cada uma pode fazer. Só um usuário MASTER troca senhas; "
             "quem esqueceu a senha de MASTER pede a quem administra o computador que rode "
             "\"tavrin-admin reset-password --user NOME\".")},
        {QStringLiteral("Teclas"),
         QStringLiteral("Enter passa para o campo seguinte, na ordem da tela; nos campos de código, Enter também "
                        "procura o código digitado.\n"
                        "F1 abre esta ajuda em qualquer tela.\n"
                        "F2 abre a calculadora (o programa de Sistema/Calculadora em Tavrin.ini).\n"
                        "F3 abre o calendário.\n"
                        "Esc fecha a tela ou a pergunta aberta.\n\n"
                        "Quantidades e valores aceitam a vírgula como separador decimal; as datas são digitadas "
                        "como DD/MM/AA.")},
        {QStringLiteral("Cadastro de produtos"),
         QStringLiteral(
             "Botão \"Produtos\" ou \"3-Cadastros\", \"A-Cadastro de Produtos\".\n\n"
             "Cada produto tem um código, a descrição, a unidade, a família e o grupo, o preço de custo e o de "
             "venda, o estoque mínimo e, se quiser, o código de barras e uma foto. Use os botões da barra para "
             "incluir, alterar, gravar, excluir e navegar entre os produtos; o campo de código abre a pesquisa.\n\n"
             "O estoque atual não é digitado aqui: ele muda pelos movimentos de estoque e pelas notas. Famílias, "
             "grupos e centros de custo têm cadastros próprios no mesmo menu.")},
        {QStringLiteral("Movimento de estoque"),
         QStringLiteral(
             "Botão \"Movimento Estoque\" ou \"1-Arquivos\", \"A-Movimenta Estoque\".\n\n"
             "Escolha o produto pelo código, o tipo do movimento (entrada ou saída), a data, a quantidade e, numa "
             "entrada, o custo; numa saída, o centro de custo ou o cliente. Ao gravar, o movimento entra na ficha "
             "do produto e o estoque é atualizado na mesma operação: ou tudo é gravado, ou nada.\n\n"
             "Um lançamento errado é corrigido em \"1-Arquivos\", \"C-Altera Lançamento\", que refaz o saldo do "
             "produto. A ficha completa de um produto está no botão \"Ficha do produto\".")},
        {QStringLiteral("Notas de entrada e saída"),
         QStringLiteral(
             "Na tela de movimento de estoque, \"Entrada Varios Itens\" abre a nota de entrada e \"Saida Varios "
             "Itens\" a nota de saída. As notas de compra dão entrada nos produtos; as de venda dão saída. Informe "
             "o fornecedor ou "
             "o cliente, o número e a data da nota e, em cada item, o produto, a quantidade e o valor unitário.\n\n"
             "Cada item gravado vira um movimento na ficha do produto, com o número da nota; o custo médio do "
             "produto é recalculado nas entradas. Os relatórios \"J-Relatorio de Entrada\" e \"L-Relatorio de "
             "Saida\" (menu \"2-Relatorios\") listam as notas de um período.")},
        {QStringLiteral("Pedidos de compra"),
         QStringLiteral(
             "Botão \"Controle de compras\" ou \"4-Controle de Compras\", \"A-Cadastro de Pedido\".\n\n"
             "Um pedido reúne os produtos a comprar de um fornecedor, com quantidade e preço combinados. O pedido "
             "não mexe no estoque: a entrada acontece quando a mercadoria chega, pelo movimento de estoque ou "
             "pela nota de entrada. O \"P-Estoque Minimo\" do menu \"2-Relatorios\" mostra o que está abaixo do "
             "mínimo e ajuda a montar o pedido.")},
        {QStringLiteral("Composições (kits)"),
         QStringLiteral(
             "Botão \"Composição de produtos\".\n\n"
             "Uma composição diz de quais produtos, e em que quantidades, outro produto é feito. Ao lançar a "
             "saída do produto composto, cada componente sai do estoque na proporção cadastrada. Confira as "
             "quantidades antes de usar a composição: elas valem para todos os lançamentos seguintes.")},
        {QStringLiteral("Relatórios"),
         QStringLiteral(
             "Menu \"2-Relatorios\" e botão \"Relatorio do estoque\".\n\n"
             "A posição do estoque, o balancete do mês, a ficha de movimento, as saídas por centro de custo e "
             "por cliente, o inventário, o estoque mínimo e a validade dos produtos. Cada relatório pergunta o "
             "período ou o filtro, mostra o andamento enquanto é montado e abre a visualização, de onde pode ser "
             "impresso ou gravado em PDF.\n\n"
             "\"5-Exporta\", \"A-Exporta arquivo para Excel\" grava os produtos numa planilha.")},
        {QStringLiteral("Etiquetas"),
         QStringLiteral(
             "Menu \"2-Relatorios\": \"H-Etiquetas Cod Barra (Grandes)\", \"Z-Etiquetas Cod Barra (Pequenas)\" "
             "e \"I-Etiqueta Argox\".\n\n"
             "Escolha os produtos e quantas etiquetas de cada um; o código de barras é o EAN-13 do cadastro do "
             "produto. Os ajustes de margem da impressora ficam em etiqueta1.INI e etiqueta2.INI, na pasta da "
             "instalação. Imprima uma folha de teste antes de usar as etiquetas adesivas.")},
        {QStringLiteral("Contagem de estoque"),
         QStringLiteral(
             "\"2-Relatorios\", \"Q-Contar Estoque\" imprime a folha de contagem, com os produtos e um espaço para "
             "a quantidade contada. Depois da contagem, lance as diferenças como movimentos de entrada ou de "
             "saída; \"O-Inventário\" mostra o estoque e o valor de cada produto numa data.\n\n"
             "Quem administra o computador pode conferir o estoque de todos os produtos contra as fichas com "
             "\"tavrin-admin verify-stock\", que não altera nada.")},
        {QStringLiteral("Cópias de segurança"),
         QStringLiteral(
             "Faça uma cópia de segurança todo dia, com o programa aberto ou fechado: menu \"6-Setup\", "
             "\"Cópia de segurança\", ou o comando \"tavrin-admin backup\". A cópia vai para a pasta backups da "
             "instalação, com a data e a hora no nome, e é conferida antes de o programa dizer que deu certo. "
             "Guarde cópias também fora do computador (pen drive, outro computador).\n\n"
             "Para voltar uma cópia, feche o programa em todos os computadores e rode "
             "\"tavrin-admin restore ARQUIVO.fbk\": o banco substituído fica guardado como "
             "ESTFBBREN12.FDB.anterior.")},
        {QStringLiteral("Vários computadores"),
         QStringLiteral(
             "Vários computadores usam o mesmo banco quando um deles roda o servidor Firebird e guarda o arquivo "
             "do banco. Em cada terminal, informe o endereço do servidor em \"6-Setup\", \"E-Setup Configura Rede "
             "(IP Servidor)\" (por exemplo 192.168.0.10, ou 192.168.0.10/3051 para outra porta) e, em "
             "Tavrin.ini, a senha do SYSDBA do servidor e o caminho do arquivo no servidor. Um terminal não "
             "precisa de banco local.\n\n"
             "Na primeira vez em um computador sem banco, responda \"Não\" à pergunta de criar um banco e escolha "
             "configurar o servidor. O guia completo está em /usr/share/doc/tavrin/README.md.")},
    };
    return topics;
}

// Returns how many topics were inserted: 12 for a table with none for this product, 0 when every
// title is present.
int addShippedHelpTopics(Database &db)
{
    // The titles, the highest LINHA and the inserts all go through the same Tx, so the numbering
    // rests on the rows seen by the unit that writes.
    return db.unit([&](Tx &tx) {
        QSet<QString> present;
        // Stored titles are trimmed and upper-cased before they are compared, so "teclas " counts
        // as "Teclas". Accents still matter: "Relatorios" would not match "Relatórios", and the
        // shipped topic would be added beside it.
        for (const auto &r : tx.select(QStringLiteral("SELECT TOPICO FROM AJUDA WHERE PRODUTO = ?"), {kProduct}))
            present.insert(r.value(0).toString().trimmed().toUpper());
        // MAX over no rows is NULL, which COALESCE turns into 0, so that numbering starts at 1 in
        // an empty table.
        int line = tx.scalar(QStringLiteral("SELECT COALESCE(MAX(LINHA), 0) FROM AJUDA WHERE PRODUTO = ?"), {kProduct})
                       .toInt();
        int added = 0;
        for (const HelpTopic &t : shippedHelpTopics()) {
            // Only the rows read beforehand are consulted, as present isn't extended during the
            // loop: two equal titles in the shipped list would both be inserted. Skipping comes
            // before LINHA is advanced, so a topic already there leaves no gap in the new numbers.
            if (present.contains(t.topico.toUpper()))
                continue;
            // LINHA is raised before use, so new topics follow the existing ones. With a highest
            // LINHA of 7 and only "Teclas" present, the other 11 topics get 8 to 18.
            tx.insert(QStringLiteral("AJUDA"), {{QStringLiteral("PRODUTO"), kProduct},
                                                {QStringLiteral("LINHA"), ++line},
                                                {QStringLiteral("TOPICO"), t.topico},
                                                {QStringLiteral("HISTORICO"), t.historico}});
            ++added;
        }
        return added;
    });
}

} // namespace tavrin
