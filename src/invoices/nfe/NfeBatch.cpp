/*
 * Imports one NF-e file without asking anything and reports the outcome as a status with printable
 * lines. The file is read and checked, compared with earlier imports, classed as outgoing or
 * incoming by its issuer, and its items are matched to products; only then is it posted. Each
 * check that fails ends the run through finish, which keeps the lines gathered so far. Errors
 * thrown along the way become a Refused result, so a caller going through the paths of nfeFilesOf
 * can carry on with the next one.
 */
#include "invoices/nfe/NfeBatch.h"

#include "data/Database.h"
#include "data/Helpers.h"
#include "data/NumberFormat.h"
#include "invoices/nfe/NfeImport.h"

#include <QDir>
#include <QFileInfo>

namespace tavrin {

namespace {

// A match with a factor of 12 ends in ", fator 12)", while a factor of 1 is not shown. The four
// texts go into one arg call, which replaces them in a single pass, so a "%4" inside a supplier's
// product name stays as it is.
QString itemLine(const NfeItem &i, const ItemMatch &m)
{
    QString line =
        QStringLiteral("  item %1 %2 %3: %4 %5 -> ").arg(i.nItem).arg(i.cProd, i.xProd, formatGeneral(i.qCom), i.uCom);
    if (!m.matched())
        return line + QStringLiteral("sem produto");
    line += m.codigo + u' ' + m.nome + QStringLiteral(" (") + matchSourceText(m.source);
    if (m.fator != 1)
        line += QStringLiteral(", fator ") + formatGeneral(m.fator);
    return line + u')';
}

} // namespace

NfeFileResult importNfeFile(Database &db, const QString &path, bool dryRun, const QString &operador, const QDate &today)
{
    NfeFileResult r;
    const QString name = QDir::toNativeSeparators(path);
    auto finish = [&](NfeFileResult::Status status, const QString &why) {
        r.status = status;
        r.lines << name + QStringLiteral(": ") + why;
        return r;
    };
    try {
        const NfeDocument doc = readNfeFile(path);
        refuseIfImported(db, doc.chave);
        const QString company = companyDocument(db);
        // With no company document on record the file counts as incoming, and the recipient check
        // below is passed over.
        const bool outgoing = !company.isEmpty() && doc.emitente.document() == company;
        r.lines << name + QStringLiteral(": chave ") + doc.chave + QStringLiteral(", NF ") +
                       QString::number(doc.numero) + QStringLiteral(" série ") + doc.serie;

        int parceiro = 0;
        std::vector<ItemMatch> matches;
        if (outgoing) {
            if (const QString why = outgoingRefusal(doc, company); !why.isEmpty())
                return finish(NfeFileResult::Refused, QStringLiteral("recusada: ") + why);
            // An unregistered client does not stop an outgoing invoice: 0 stands for no client. An
            // unregistered supplier does stop an incoming one.
            parceiro = clientByDocument(db, doc.destinatario.document()).value_or(0);
            r.lines << QStringLiteral("  saída para ") + doc.destinatario.nome +
                           (parceiro ? QStringLiteral(" (cliente %1)").arg(parceiro)
                                     : QStringLiteral(" (cliente não cadastrado: fica sem cliente)"));
            matches = matchOutgoing(db, doc);
        } else {
            r.lines << QStringLiteral("  fornecedor ") + doc.emitente.nome + QStringLiteral(" (") +
                           formatDocument(doc.emitente.document()) + u')';
            if (!company.isEmpty() && doc.destinatario.document() != company)
                return finish(NfeFileResult::Skipped, QStringLiteral("ignorada: não é destinada a esta empresa (") +
                                                          formatDocument(doc.destinatario.document()) + u')');
            const auto supplier = supplierByDocument(db, doc.emitente.document());
            if (!supplier)
                return finish(NfeFileResult::Skipped, QStringLiteral("ignorada: fornecedor não cadastrado"));
            parceiro = *supplier;
            matches = matchIncoming(db, parceiro, doc);
        }
        // Items and matches are read by the same index, so the matchers have to return one entry
        // per item, in the order of the document. The decision waits until the loop ends, so the
        // report lists every item and not just the first one without a product.
        int missing = 0;
        for (size_t i = 0; i < doc.items.size(); ++i) {
            r.lines << itemLine(doc.items[i], matches[i]);
            missing += matches[i].matched() ? 0 : 1;
        }
        if (missing > 0)
            return finish(NfeFileResult::Skipped,
                          QStringLiteral("ignorada: %1 item(ns) sem produto; importe-a pela tela").arg(missing));
        // Placed after the checks above and before the first write, so a dry run reports the same
        // refusals and skips as they would give in a real run.
        if (dryRun)
            return finish(NfeFileResult::Ready, QStringLiteral("pronta para lançar"));

        const InvoiceKind kind = outgoing ? InvoiceKind::Saida : InvoiceKind::Entrada;
        // The values are positional and follow the field order of InvoiceHeader. An issue date
        // that could not be read is replaced by today.
        InvoiceHeader h{QString::number(doc.numero),
                        formatDate(doc.emissao.isValid() ? doc.emissao : today),
                        QString(),
                        QString::number(parceiro),
                        QStringLiteral("0"),
                        {}};
        postImportedInvoice(db, kind, h, invoiceItemsOf(kind, doc, matches),
                            {doc.chave, doc.numero, doc.serie, doc.emissao, operador}, {}, today);
        return finish(NfeFileResult::Posted, QStringLiteral("lançada (%1 itens)").arg(doc.items.size()));
    } catch (const Error &e) {
        // NfeRefused is an Error too, so an unreadable file and a failed posting both end here.
        // The result is declared outside the try block, which keeps the lines already written.
        return finish(NfeFileResult::Refused, QStringLiteral("recusada: ") + e.text());
    }
}

QStringList nfeFilesOf(const QString &path)
{
    // A path that is not a folder is returned unchecked, even if nothing exists there;
    // importNfeFile then reports it as refused. Subfolders are not searched.
    const QFileInfo info(path);
    if (!info.isDir())
        return {path};
    QStringList out;
    const QDir dir(path);
    for (const QString &f :
         dir.entryList({QStringLiteral("*.xml"), QStringLiteral("*.XML")}, QDir::Files, QDir::Name | QDir::IgnoreCase))
        out << dir.filePath(f);
    // The two patterns overlap where names are matched without regard to case; each file has to be
    // listed once.
    out.removeDuplicates();
    return out;
}

} // namespace tavrin
