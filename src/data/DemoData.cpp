/*
 * Fills a database with invented data, either a small hardware shop for demonstration or a load of
 * any size for benchmarks. The demo runs in one unit and computes each product's stock and costs
 * in C++ while it writes the movements to ESTFIC, the product's card. The benchmark lets the
 * engine generate the rows in EXECUTE BLOCK statements, one unit per chunk, with the card's
 * secondary indexes and its sums trigger switched off meanwhile. Stock is then summed from the
 * card at the end. Both number families, cost centres, suppliers and clients from 1, and the
 * generated rows refer to those numbers.
 */
#include "data/DemoData.h"

#include "data/Database.h"
#include "data/Errors.h"

#include <QDate>
#include <QRandomGenerator>

namespace tavrin {

namespace {
// Pads with zeros to six digits, so 42 gives "000042". The benchmark's SQL builds the same form
// with LPAD, and the card and the products are matched on this text.
QString code6(int n)
{
    return QStringLiteral("%1").arg(n, 6, 10, QChar(u'0'));
}

// CODIGO is the place in the list counted from 1, and products refer to a family by that number.
// Reordering the names therefore moves products to another family.
void insertFamilies(Tx &tx, const QStringList &names)
{
    for (int i = 0; i < names.size(); ++i)
        tx.insert(QStringLiteral("TIPOS"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("Tipo"))},
                                            {QStringLiteral("CODIGO"), i + 1},
                                            {QStringLiteral("NOME"), names[i]}});
}

// Numbered from 1 like the families. The movements draw their CCUSTO from 1 up to the length of
// the list passed here, so a shorter list needs a smaller range there.
void insertCostCentres(Tx &tx, const QStringList &names)
{
    for (int i = 0; i < names.size(); ++i)
        tx.insert(QStringLiteral("GENERO"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("Genero"))},
                                             {QStringLiteral("CODIGO"), i + 1},
                                             {QStringLiteral("GENERO"), names[i]}});
}

// The telephone number is made from the code padded to three digits: code 7 gives (11) 3007-0000.
void insertSupplier(Tx &tx, int code, const QString &name, const QString &city, const QString &uf)
{
    tx.insert(QStringLiteral("FORNECEDOR"),
              {{QStringLiteral("ID"), tx.nextId(QStringLiteral("Forne"))},
               {QStringLiteral("CODIGO"), code},
               {QStringLiteral("NOME"), name},
               {QStringLiteral("CIDADE"), city},
               {QStringLiteral("ESTADO"), uf},
               {QStringLiteral("FONE"), QStringLiteral("(11) 3%1-0000").arg(code, 3, 10, QChar(u'0'))}});
}

void insertClient(Tx &tx, int code, const QString &name, const QString &city, const QString &uf)
{
    tx.insert(QStringLiteral("CLIENTES"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("Cliente"))},
                                           {QStringLiteral("CODIGO"), code},
                                           {QStringLiteral("NOME"), name},
                                           {QStringLiteral("CIDADE"), city},
                                           {QStringLiteral("ESTADO"), uf}});
}
} // namespace

// Everything is stored in one transaction, so a failure leaves none of it. The codes are fixed, so
// a second run on the same database would insert the same codes again.
void seedDemo(Database &db)
{
    db.unit([](Tx &tx) {
        // There is no WHERE: every row of EMPRESA is overwritten, and when the table is empty
        // nothing is stored, since this does not insert.
        tx.exec(QStringLiteral("UPDATE EMPRESA SET EMPRESA = ?, ENDERECO = ?, CIDADE = ?, ESTADO = ?, CNPJ = ?, "
                               "IESTADUAL = ?"),
                {QStringLiteral("Casa das Ferragens Boa Vista Ltda"), QStringLiteral("Rua das Palmeiras, 1200"),
                 QStringLiteral("Campinas"), QStringLiteral("SP"), QStringLiteral("12.345.678/0001-90"),
                 QStringLiteral("244.123.456.110")});
        insertFamilies(tx, {QStringLiteral("FERRAMENTAS MANUAIS"), QStringLiteral("ELETRICOS"),
                            QStringLiteral("HIDRAULICA"), QStringLiteral("PARAFUSOS E FIXACAO"),
                            QStringLiteral("TINTAS E ACESSORIOS")});
        insertCostCentres(tx, {QStringLiteral("LOJA"), QStringLiteral("OFICINA"), QStringLiteral("OBRAS"),
                               QStringLiteral("ADMINISTRACAO")});
        insertSupplier(tx, 1, QStringLiteral("DISTRIBUIDORA PAULISTA DE FERRAGENS"), QStringLiteral("SAO PAULO"),
                       QStringLiteral("SP"));
        insertSupplier(tx, 2, QStringLiteral("ELETRO SUL MATERIAIS ELETRICOS"), QStringLiteral("CURITIBA"),
                       QStringLiteral("PR"));
        insertSupplier(tx, 3, QStringLiteral("HIDRO NORTE TUBOS E CONEXOES"), QStringLiteral("JOINVILLE"),
                       QStringLiteral("SC"));
        insertSupplier(tx, 4, QStringLiteral("FIXAR PARAFUSOS INDUSTRIAIS"), QStringLiteral("CAXIAS DO SUL"),
                       QStringLiteral("RS"));
        insertSupplier(tx, 5, QStringLiteral("COLORMIX TINTAS"), QStringLiteral("GUARULHOS"), QStringLiteral("SP"));
        // The five clients carry the codes 1 to 5, the range from which the sales below draw their
        // CLIENTE.
        insertClient(tx, 1, QStringLiteral("CONSTRUTORA HORIZONTE"), QStringLiteral("CAMPINAS"), QStringLiteral("SP"));
        insertClient(tx, 2, QStringLiteral("JOSE CARLOS DA SILVA"), QStringLiteral("VALINHOS"), QStringLiteral("SP"));
        insertClient(tx, 3, QStringLiteral("MANUTENCAO PREDIAL ALFA"), QStringLiteral("SUMARE"), QStringLiteral("SP"));
        insertClient(tx, 4, QStringLiteral("MARIA APARECIDA SOUZA"), QStringLiteral("CAMPINAS"), QStringLiteral("SP"));
        insertClient(tx, 5, QStringLiteral("SERRALHERIA IDEAL"), QStringLiteral("HORTOLANDIA"), QStringLiteral("SP"));

        // The family and supplier numbers are the codes given above. The minimum stock also sets
        // the scale of the quantities moved and of the maximum, and the cost is the centre around
        // which purchase prices vary.
        struct P {
            const char *name;
            int family;
            const char *unit;
            double cost;
            double min;
            int supplier;
            const char *loc;
        };
        static const P products[] = {
            {"MARTELO UNHA 27MM CABO MADEIRA", 1, "PC", 18.90, 5, 1, "A01"},
            {"CHAVE DE FENDA 1/4 X 6", 1, "PC", 7.45, 10, 1, "A01"},
            {"CHAVE PHILLIPS 3/16 X 4", 1, "PC", 6.80, 10, 1, "A01"},
            {"ALICATE UNIVERSAL 8 POL", 1, "PC", 24.50, 4, 1, "A02"},
            {"TRENA 5M EMBORRACHADA", 1, "PC", 15.30, 6, 1, "A02"},
            {"SERROTE 20 POL", 1, "PC", 29.90, 2, 1, "A03"},
            {"FITA ISOLANTE 20M PRETA", 2, "UN", 4.20, 20, 2, "B01"},
            {"FIO FLEXIVEL 2,5MM AZUL", 2, "MT", 1.35, 200, 2, "B02"},
            {"FIO FLEXIVEL 4,0MM PRETO", 2, "MT", 2.10, 100, 2, "B02"},
            {"TOMADA 2P+T 10A BRANCA", 2, "PC", 8.75, 15, 2, "B03"},
            {"INTERRUPTOR SIMPLES 10A", 2, "PC", 7.90, 15, 2, "B03"},
            {"DISJUNTOR UNIPOLAR 20A", 2, "PC", 14.60, 8, 2, "B04"},
            {"LAMPADA LED 9W BIVOLT", 2, "PC", 9.99, 30, 2, "B05"},
            {"TUBO PVC SOLDAVEL 25MM 6M", 3, "PC", 21.40, 10, 3, "C01"},
            {"JOELHO 90 PVC 25MM", 3, "PC", 0.95, 50, 3, "C02"},
            {"LUVA PVC SOLDAVEL 25MM", 3, "PC", 0.80, 50, 3, "C02"},
            {"REGISTRO DE ESFERA 3/4", 3, "PC", 19.80, 5, 3, "C03"},
            {"ADESIVO PVC 175G", 3, "UN", 12.30, 8, 3, "C04"},
            {"VEDA ROSCA 18MM X 25M", 3, "UN", 3.60, 20, 3, "C04"},
            {"PARAFUSO SEXTAVADO 1/4 X 2", 4, "PC", 0.42, 500, 4, "D01"},
            {"PARAFUSO CHIPBOARD 4,0 X 40", 4, "PC", 0.12, 1000, 4, "D01"},
            {"BUCHA NYLON 8MM", 4, "PC", 0.09, 1000, 4, "D02"},
            {"PORCA SEXTAVADA 1/4", 4, "PC", 0.15, 500, 4, "D02"},
            {"ARRUELA LISA 1/4", 4, "PC", 0.07, 500, 4, "D03"},
            {"PREGO 17X27 COM CABECA", 4, "KG", 16.50, 10, 4, "D04"},
            {"TINTA ACRILICA BRANCA 18L", 5, "UN", 189.00, 3, 5, "E01"},
            {"TINTA ESMALTE AZUL 3,6L", 5, "UN", 72.40, 3, 5, "E01"},
            {"ROLO LA 23CM", 5, "PC", 17.80, 6, 5, "E02"},
            {"PINCEL 2 POL", 5, "PC", 6.90, 10, 5, "E02"},
            {"LIXA PARA MASSA 120", 5, "UN", 1.10, 50, 5, "E03"},
        };
        // The fixed seed gives the same quantities, prices and date steps on each run; only the
        // dates shift with the current day. Since it is created inside the unit, a rerun after a
        // conflict starts the sequence afresh and writes the same data.
        QRandomGenerator rng(20261219);
        const QDate today = QDate::currentDate();
        int n = 0;
        for (const P &p : products) {
            ++n;
            const QString code = code6(n);
            double stock = 0, average = 0, lastCost = p.cost;
            // Three months of movements: an opening entry, a few purchases and daily sales.
            QDate d = today.addDays(-90);
            for (int k = 0; k < 12; ++k) {
                // Of the twelve movements, numbers 0, 4 and 8 are entries and the other nine are
                // sales, three after each entry.
                const bool entry = k == 0 || k % 4 == 0;
                // An entry is 2 to 4 times the minimum, a sale 0.2 to 0.79 times it and at least
                // 1. With a minimum of 5 that means entries of 10, 15 or 20 and sales of 1 to 4.
                const double q = entry ? std::round(p.min * (2 + rng.bounded(3)))
                                       : std::max(1.0, std::round(p.min * (0.2 + rng.bounded(60) / 100.0)));
                QVariantMap row{{QStringLiteral("ID"), tx.nextId(QStringLiteral("EstFic"))},
                                {QStringLiteral("CODIGO"), code},
                                {QStringLiteral("DATA"), d}};
                if (entry) {
                    // The price varies from 95% to 104% of the listed cost, rounded to cents: a
                    // cost of 189.00 gives 179.55 to 196.56.
                    const double c = std::round(p.cost * (0.95 + rng.bounded(10) / 100.0) * 100) / 100;
                    // Product 3 at movement 4 gets the number 1034. As k stays below 10, no two
                    // entries share a number, even across products. The same number goes into
                    // NFISCAL, so the two expressions must change together.
                    row.insert(QStringLiteral("HISTORICO"),
                               k == 0 ? QStringLiteral("Estoque Inicial")
                                      : QStringLiteral("NF:%1 OBS:COMPRA").arg(1000 + n * 10 + k));
                    row.insert(QStringLiteral("ENTRADA"), q);
                    row.insert(QStringLiteral("VALOR"), c);
                    // On an entry PEDIDO holds the supplier's code, as it does in the benchmark's
                    // rows.
                    row.insert(QStringLiteral("PEDIDO"), p.supplier);
                    row.insert(QStringLiteral("NFISCAL"), 1000 + n * 10 + k);
                    row.insert(QStringLiteral("CLIENTE"), 0);
                    // Weighted mean of the stock on hand and the new purchase: 5 pieces at 18.00
                    // plus 10 at 21.00 give (90 + 210) / 15 = 20.00. It must run before stock is
                    // raised. Sales are not limited by the stock, so the sum can reach zero: with
                    // a minimum of 2, two rounds of 4 in and 6 out leave -4, and an entry of 4
                    // makes 0. The old average is then kept.
                    average = (stock + q) != 0 ? (average * stock + q * c) / (stock + q) : average;
                    lastCost = c;
                    stock += q;
                } else {
                    row.insert(QStringLiteral("HISTORICO"), QStringLiteral("VENDA BALCAO"));
                    row.insert(QStringLiteral("SAIDA"), q);
                    // A sale is recorded at the last purchase cost, not at the selling price, and
                    // leaves the average as it is.
                    row.insert(QStringLiteral("VALOR"), lastCost);
                    row.insert(QStringLiteral("CLIENTE"), 1 + static_cast<int>(rng.bounded(5)));
                    row.insert(QStringLiteral("CCUSTO"), 1 + static_cast<int>(rng.bounded(4)));
                    stock -= q;
                }
                tx.insert(QStringLiteral("ESTFIC"), row);
                // Steps of 5 to 8 days put the twelfth movement 55 to 88 days after the first,
                // which is still before today. The limit below keeps dates out of the future if
                // movements are added or the steps grow.
                d = d.addDays(5 + static_cast<int>(rng.bounded(4)));
                if (d > today)
                    d = today;
            }
            // Written after the movements because the last cost, the average and the stock are
            // their result; ESTGERAL thus equals entries minus sales on the card. The selling
            // price adds 65% to the last cost: 20.00 gives round(3300) / 100 = 33.00.
            tx.insert(QStringLiteral("PRODUTOS"), {{QStringLiteral("ID"), tx.nextId(QStringLiteral("PRODUTO"))},
                                                   {QStringLiteral("CODIGO"), code},
                                                   {QStringLiteral("NOME"), QString::fromUtf8(p.name)},
                                                   {QStringLiteral("CLASSE"), code6(p.family)},
                                                   {QStringLiteral("UNIDADE"), QString::fromUtf8(p.unit)},
                                                   {QStringLiteral("CUSTO"), lastCost},
                                                   {QStringLiteral("MEDIO"), average},
                                                   {QStringLiteral("VALOR"), std::round(lastCost * 165) / 100},
                                                   {QStringLiteral("MINIMO"), p.min},
                                                   {QStringLiteral("MAXIMO"), p.min * 6},
                                                   {QStringLiteral("FORNECEDOR"), p.supplier},
                                                   {QStringLiteral("LOCACAO"), QString::fromUtf8(p.loc)},
                                                   {QStringLiteral("IMPFISCAL"), QStringLiteral("1800")},
                                                   {QStringLiteral("ESTGERAL"), stock}});
            // The name stored here is provisional; the UPDATE after the loop replaces it with the
            // supplier's own.
            tx.insert(QStringLiteral("FORNEPROD"),
                      {{QStringLiteral("ID"), tx.nextId(QStringLiteral("ForProd"))},
                       {QStringLiteral("FORNE"), p.supplier},
                       {QStringLiteral("PROD"), code},
                       {QStringLiteral("NOME"), QStringLiteral("FORNECEDOR %1").arg(p.supplier)}});
        }
        // The name is cut in SQL because exec sends the statement as it stands, without the
        // fitting that insert does. "DISTRIBUIDORA PAULISTA DE FERRAGENS" becomes "DISTRIBUIDORA
        // PAULISTA DE FERR". The subquery may find only one supplier per code, or the engine
        // refuses the statement.
        tx.exec(
            QStringLiteral("UPDATE FORNEPROD fp SET NOME = (SELECT SUBSTRING(f.NOME FROM 1 FOR 30) FROM FORNECEDOR f "
                           "WHERE f.CODIGO = fp.FORNE)"));
    });
}

// Call it outside a unit: inside one, each unit here would join the outer transaction, and neither
// the chunks nor the index changes would be committed on their own. With cardRows at zero or less
// no movement is made and progress is not called, but the products are still created.
void buildBenchDatabase(Database &db, int products, int cardRows, const std::function<void(int, int)> &progress,
                        const std::function<void(Database &)> &fillCardTotals, int years, bool inDateOrder)
{
    // At least one product must exist, since each movement is given a product number from 1 to
    // this count.
    products = qMax(1, products);
    years = qMax(1, years);
    db.unit([&](Tx &tx) {
        // Ten families, because the product block takes its class from 1 + MOD(I, 10). Product 12
        // gets class 000003, supplier 13 and a minimum of 25.
        insertFamilies(tx, {QStringLiteral("FERRAMENTAS"), QStringLiteral("ELETRICOS"), QStringLiteral("HIDRAULICA"),
                            QStringLiteral("FIXACAO"), QStringLiteral("TINTAS"), QStringLiteral("JARDIM"),
                            QStringLiteral("SEGURANCA"), QStringLiteral("LIMPEZA"), QStringLiteral("MADEIRAS"),
                            QStringLiteral("ILUMINACAO")});
        // Five cost centres, matching the 1 + MOD(I, 5) of the sales.
        insertCostCentres(tx, {QStringLiteral("LOJA"), QStringLiteral("OFICINA"), QStringLiteral("OBRAS"),
                               QStringLiteral("ADMINISTRACAO"), QStringLiteral("FILIAL")});
        // Fifty of each, matching the MOD(..., 50) by which products and movements choose a
        // supplier or a client. A smaller count would leave codes that lead nowhere.
        for (int i = 1; i <= 50; ++i) {
            insertSupplier(tx, i, QStringLiteral("FORNECEDOR %1 LTDA").arg(i), QStringLiteral("SAO PAULO"),
                           QStringLiteral("SP"));
            insertClient(tx, i, QStringLiteral("CLIENTE %1").arg(i), QStringLiteral("CAMPINAS"), QStringLiteral("SP"));
        }
        // Products and card rows are made by the database itself: one statement per chunk.
        tx.exec(QStringLiteral(
                    "EXECUTE BLOCK (N INTEGER = ?) AS DECLARE I INTEGER = 1; DECLARE C DOUBLE PRECISION; BEGIN "
                    "WHILE (I <= N) DO BEGIN "
                    "C = CAST(1 + RAND() * 200 AS NUMERIC(10,2)); "
                    "INSERT INTO PRODUTOS (ID, CODIGO, NOME, CLASSE, UNIDADE, CUSTO, MEDIO, VALOR, MINIMO, MAXIMO, "
                    "FORNECEDOR, LOCACAO, IMPFISCAL, ESTGERAL) VALUES (GEN_ID(PRODUTO, 1), LPAD(:I, 6, '0'), "
                    "'PRODUTO ' || :I, LPAD(1 + MOD(:I, 10), 6, '0'), 'PC', :C, :C, CAST(:C * 1.6 AS NUMERIC(10,2)), "
                    "MOD(:I, 7) * 5, 100, 1 + MOD(:I, 50), 'L' || MOD(:I, 40), '1800', 0); "
                    "I = I + 1; END END"),
                {products});
        // Each product linked to its supplier, as the product screen links it.
        tx.exec(QStringLiteral("INSERT INTO FORNEPROD (ID, FORNE, PROD, NOME) SELECT GEN_ID(FORPROD, 1), FORNECEDOR, "
                               "CODIGO, 'FORNECEDOR ' || FORNECEDOR || ' LTDA' FROM PRODUTOS"));
    });
    // Each chunk is a transaction of its own, which bounds what a rerun repeats and lets progress
    // be reported in between.
    const int chunk = 50000;
    // Dates drawn evenly from the last `years` × 365 days up to today.
    const int days = years * 365;
    // The block gets a span of days + 1, so the offsets run from 0 to days and today itself can be
    // drawn.
    const QDate start = QDate::currentDate().addDays(-days);
    // The card's secondary indexes are rebuilt once at the end rather than row by row.
    QStringList cardIndexes;
    // Unique and foreign key indexes are left out because Firebird does not let an index that
    // backs a constraint be switched off. TRIM removes the padding of the catalogue's names.
    for (const Record &r :
         db.select(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'ESTFIC' "
                                  "AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(RDB$UNIQUE_FLAG, 0) = 0 "
                                  "AND RDB$FOREIGN_KEY IS NULL")))
        cardIndexes << r.value(0).toString();
    // So are the card's sums: the trigger that keeps them is off during the load.
    const bool totals = db.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                                                 "'ESTFIC_SALDOS'"))
                            .toInt() > 0;
    // Checked before the trigger is switched off: rows loaded without it have no sums until the
    // callback fills them.
    if (totals && !fillCardTotals)
        throw Error(QStringLiteral("Os saldos da ficha precisam ser preenchidos ao fim da carga."));
    bool indexesActive = true;
    // Does nothing when the wanted state is already set, so the guard below can call it again
    // after the normal end. The state is noted before the unit runs; if the final reactivation
    // throws, the guard's destructor does not repeat it while the exception is under way.
    auto setIndexes = [&db, &cardIndexes, totals, &indexesActive](bool active) {
        if (indexesActive == active)
            return;
        indexesActive = active;
        db.unit([&](Tx &tx) {
            // The names go into the statement unquoted, so they must be ordinary upper-case
            // identifiers.
            for (const QString &ix : cardIndexes) // names read from the catalogue
                tx.exec(QStringLiteral("ALTER INDEX %1 %2")
                            .arg(ix, active ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")));
            // The trigger is named only when the catalogue showed it, because ALTER TRIGGER fails
            // on one that does not exist.
            if (totals)
                tx.exec(active ? QStringLiteral("ALTER TRIGGER ESTFIC_SALDOS ACTIVE")
                               : QStringLiteral("ALTER TRIGGER ESTFIC_SALDOS INACTIVE"));
        });
    };
    setIndexes(false);
    // Calls for the indexes and the trigger to be switched on again when a chunk or the progress
    // callback throws. It must be declared after setIndexes and what that uses, so that it is
    // destroyed before them.
    struct Reactivate {
        std::function<void()> f;
        ~Reactivate() { f(); }
    } reactivate{[&] { setIndexes(true); }};
    for (int done = 0; done < cardRows; done += chunk) {
        // 120000 rows make chunks of 50000, 50000 and 20000.
        const int n = qMin(chunk, cardRows - done);
        // The count already done is passed in so that ordered dates run on across chunks: with
        // 100000 rows over 366 days, the second chunk starts at 50000 * 366 / 100000, day 183.
        // Otherwise each date is drawn at random. The cube of a random number picks the product:
        // 0.5 gives 0.125, so half of the movements fall on the first eighth of the products.
        // About 45% are entries, with doubled quantities, so stock tends to grow.
        db.unit([&](Tx &tx) {
            // The product is drawn with a cubic skew: a few products carry most movements.
            tx.exec(
                QStringLiteral(
                    "EXECUTE BLOCK (N INTEGER = ?, P INTEGER = ?, D0 DATE = ?, SPAN INTEGER = ?, DONE INTEGER = ?, "
                    "TOTAL INTEGER = ?, ORD INTEGER = ?) AS DECLARE DAYS INTEGER; "
                    "DECLARE I INTEGER = 0; DECLARE K INTEGER; DECLARE R DOUBLE PRECISION; "
                    "DECLARE Q DOUBLE PRECISION; BEGIN "
                    "WHILE (I < N) DO BEGIN "
                    "DAYS = CAST(FLOOR(IIF(ORD = 1, (DONE + I + RAND()) * SPAN / TOTAL, RAND() * SPAN)) AS INTEGER); "
                    "R = RAND(); K = 1 + CAST(FLOOR(R * R * R * P) AS INTEGER); IF (K > P) THEN K = P; "
                    "Q = 1 + CAST(FLOOR(RAND() * 20) AS INTEGER); "
                    "IF (RAND() < 0.45) THEN "
                    "INSERT INTO ESTFIC (ID, CODIGO, DATA, HISTORICO, ENTRADA, NFISCAL, PEDIDO, VALOR, CLIENTE) "
                    "VALUES (GEN_ID(ESTFIC, 1), LPAD(:K, 6, '0'), DATEADD(:DAYS DAY TO :D0), "
                    "'NF:' || (1000 + :I) || ' OBS:COMPRA', 2 * :Q, 1000 + :I, 1 + MOD(:K, 50), "
                    "CAST(1 + RAND() * 200 AS NUMERIC(10,2)), 0); "
                    "ELSE "
                    "INSERT INTO ESTFIC (ID, CODIGO, DATA, HISTORICO, SAIDA, NFISCAL, VALOR, CLIENTE, CCUSTO) "
                    "VALUES (GEN_ID(ESTFIC, 1), LPAD(:K, 6, '0'), DATEADD(:DAYS DAY TO :D0), "
                    "'VENDA', :Q, 0, CAST(1 + RAND() * 200 AS NUMERIC(10,2)), 1 + MOD(:I, 50), 1 + MOD(:I, 5)); "
                    "I = I + 1; END END"),
                {n, products, start, days + 1, done, cardRows, inDateOrder ? 1 : 0});
        });
        // Reported only after the chunk is committed, so the count is of rows already stored.
        if (progress)
            progress(done + n, cardRows);
    }
    // Switched on before the sums are filled and the card is grouped, so that both steps find the
    // indexes rebuilt.
    setIndexes(true);
    // Runs between units, so the callback is free to open its own on this connection.
    if (totals)
        fillCardTotals(db);
    // Products were created with a stock of 0, and one without movements keeps it, as the MERGE
    // has no row for it. COALESCE is needed because an entry leaves SAIDA unset and a sale leaves
    // ENTRADA unset, and a sum over nulls alone is null.
    db.unit([](Tx &tx) {
        tx.exec(QStringLiteral("MERGE INTO PRODUTOS p USING (SELECT CODIGO, SUM(COALESCE(ENTRADA, 0)) - "
                               "SUM(COALESCE(SAIDA, 0)) AS S FROM ESTFIC GROUP BY CODIGO) c ON p.CODIGO = c.CODIGO "
                               "WHEN MATCHED THEN UPDATE SET p.ESTGERAL = c.S"));
    });
}

} // namespace tavrin
