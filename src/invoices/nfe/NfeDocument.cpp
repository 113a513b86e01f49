/*
 * Turns the XML of an NF-e into an NfeDocument and refuses what the import cannot use. Reader goes
 * through the stream once, keeps the names of the open elements in path_ and uses them to decide
 * where a value belongs, since names such as vProd occur both in items and in totals. Version and
 * access key are checked as soon as infNFe opens; authorisation status, item count and quantities
 * are checked by readNfe once the whole stream has been read. Every refusal is thrown as
 * NfeRefused, so a caller never gets a half-filled document. The functions at the end check access
 * keys and format CNPJ and CPF numbers.
 */
#include "invoices/nfe/NfeDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <cmath>

namespace tavrin {

namespace {

const QString kNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

// Accepts only 0 to 9, since the check digit is computed by subtracting the code of '0'. An empty
// string gives false.
bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return !s.isEmpty();
}

// Walks the document once, taking the values the import needs and skipping the rest
// (the signature, taxes other than IPI and ICMS-ST, additional information).
class Reader {
public:
    explicit Reader(const QByteArray &xml) : xml_(xml) {}

    NfeDocument read()
    {
        while (!xml_.atEnd()) {
            const auto token = xml_.readNext();
            if (token == QXmlStreamReader::DTD)
                throw NfeRefused(QStringLiteral("O arquivo traz uma declaração de tipo de documento (DTD), que uma "
                                                "NF-e não tem; ele não foi importado."));
            if (token == QXmlStreamReader::StartElement)
                start();
            else if (token == QXmlStreamReader::EndElement && !path_.isEmpty())
                path_.removeLast();
        }
        // atEnd is also true after an error, so a broken or cut-off file leaves the loop normally
        // and has to be caught here. This includes a leaf that turns out to hold child elements,
        // which readElementText reports as an error.
        if (xml_.hasError())
            throw NfeRefused(QStringLiteral("O arquivo não é um XML válido (linha %1, coluna %2).")
                                 .arg(xml_.lineNumber())
                                 .arg(xml_.columnNumber()));
        if (!sawRoot_ || !sawInfNFe_)
            throw NfeRefused(QStringLiteral("O arquivo não é uma NF-e."));
        // Moves the document out, so a Reader serves for one read; motivo_ stays behind for the
        // message in readNfe.
        return std::move(doc_);
    }

private:
    // Counts outwards from the innermost open element: with the path det, prod the call parent()
    // gives prod and parent(1) gives det. It gives an empty string when the path is too short.
    QString parent(int up = 0) const { return path_.size() > up ? path_[path_.size() - 1 - up] : QString(); }
    bool inside(const QString &name) const { return path_.contains(name); }
    QString text() { return xml_.readElementText().trimmed(); }

    double number(const QString &field)
    {
        const QString t = text();
        bool ok = false;
        const double v = t.toDouble(&ok); // always the period as the decimal point
        if (!ok || !std::isfinite(v)) {
            const QString where = item_ ? QStringLiteral(" do item %1").arg(item_->nItem) : QString();
            throw NfeRefused(QStringLiteral("Valor inválido no campo %1%2 da NF-e: \"%3\".").arg(field, where, t));
        }
        return v;
    }

    void start()
    {
        const QString name = xml_.name().toString();
        if (!sawRoot_) {
            sawRoot_ = true;
            if (xml_.namespaceUri() != kNamespace || (name != u"nfeProc" && name != u"NFe"))
                throw NfeRefused(QStringLiteral("O arquivo não é uma NF-e (elemento principal: %1).").arg(name));
        }
        // Skips the element with everything inside it. Its end tag is consumed here, so nothing
        // may be added to path_.
        if (xml_.namespaceUri() != kNamespace) {
            xml_.skipCurrentElement();
            return;
        }
        if (name == u"infNFe") {
            if (sawInfNFe_)
                throw NfeRefused(QStringLiteral("O arquivo traz mais de uma NF-e."));
            sawInfNFe_ = true;
            const auto attrs = xml_.attributes();
            doc_.versao = attrs.value(QStringLiteral("versao")).toString().trimmed();
            checkVersion();
            doc_.chave = attrs.value(QStringLiteral("Id")).toString().trimmed();
            checkKey();
        } else if (name == u"det" && parent() == u"infNFe") {
            doc_.items.emplace_back();
            // Growing the vector can move the items, so the pointer is taken anew after each
            // emplace_back. It stays on the last item after its det has closed, which is why leaf
            // also tests the parent element.
            item_ = &doc_.items.back();
            item_->nItem = xml_.attributes().value(QStringLiteral("nItem")).toInt();
        } else if (leaf(name)) {
            return; // the element's text was read, its end consumed
        }
        // Only elements left open are recorded, because read() removes one name per end tag it
        // sees. Adding a leaf, whose end tag is already consumed, would shift every later parent()
        // lookup.
        path_.append(name);
    }

    // Takes the element when the import needs it; true when its text was read.
    bool leaf(const QString &name)
    {
        // The element being started is not yet in path_, so this is its direct parent. A return of
        // false must leave the text unread, since the element may be a group whose children are
        // still to come.
        const QString p = parent();
        if (!sawInfNFe_) {
            return false;
        } else if (p == u"ide") {
            if (name == u"nNF")
                doc_.numero = text().toInt();
            else if (name == u"serie")
                doc_.serie = text();
            else if (name == u"dhEmi" || name == u"dEmi")
                doc_.emissao = QDate::fromString(text().left(10), Qt::ISODate);
            else if (name == u"tpNF")
                doc_.tpNF = text().toInt();
            else
                return false;
            return true;
        } else if (p == u"emit" || p == u"dest") {
            return partyField(p == u"emit" ? doc_.emitente : doc_.destinatario, name);
        } else if (p == u"enderEmit" || p == u"enderDest") {
            return addressField(p == u"enderEmit" ? doc_.emitente : doc_.destinatario, name);
        } else if (item_ && p == u"prod" && parent(1) == u"det") {
            return productField(name);
        } else if (item_ && name == u"vIPI" && p == u"IPITrib") {
            item_->vIPI = number(name);
            return true;
        } else if (item_ && name == u"vICMSST" && parent(1) == u"ICMS") {
            // The direct parent is a group whose name depends on the tax situation, such as ICMS10
            // or ICMS70, so the test looks one level further out.
            item_->vICMSST = number(name);
            return true;
        } else if (p == u"ICMSTot") {
            NfeTotals &t = doc_.totals;
            double *target = name == u"vProd"    ? &t.vProd
                             : name == u"vIPI"   ? &t.vIPI
                             : name == u"vDesc"  ? &t.vDesc
                             : name == u"vFrete" ? &t.vFrete
                             : name == u"vNF"    ? &t.vNF
                                                 : nullptr;
            if (!target)
                return false;
            *target = number(name);
            return true;
        } else if (p == u"infProt" && name == u"cStat") {
            // Text that is not a number gives 0, which readNfe refuses like any other status it
            // does not accept.
            doc_.cStat = text().toInt();
            return true;
        } else if (p == u"infProt" && name == u"xMotivo") {
            motivo_ = text();
            return true;
        }
        return false;
    }

    bool partyField(NfeParty &party, const QString &name)
    {
        // Picks the field by element name; null means the element is not needed. That covers
        // enderEmit and enderDest, which then go onto the path so that addressField gets their
        // children.
        QString *target = name == u"CNPJ"    ? &party.cnpj
                          : name == u"CPF"   ? &party.cpf
                          : name == u"xNome" ? &party.nome
                          : name == u"IE"    ? &party.ie
                                             : nullptr;
        if (!target)
            return false;
        *target = text();
        return true;
    }

    bool addressField(NfeParty &party, const QString &name)
    {
        QString *target = name == u"xLgr"   ? &party.logradouro
                          : name == u"nro"  ? &party.numero
                          : name == u"xMun" ? &party.municipio
                          : name == u"UF"   ? &party.uf
                          : name == u"CEP"  ? &party.cep
                          : name == u"fone" ? &party.fone
                                            : nullptr;
        if (!target)
            return false;
        *target = text();
        return true;
    }

    bool productField(const QString &name)
    {
        NfeItem &i = *item_;
        QString *texts = name == u"cProd"   ? &i.cProd
                         : name == u"cEAN"  ? &i.cEAN
                         : name == u"xProd" ? &i.xProd
                         : name == u"NCM"   ? &i.ncm
                         : name == u"CFOP"  ? &i.cfop
                         : name == u"uCom"  ? &i.uCom
                                            : nullptr;
        if (texts) {
            *texts = text();
            return true;
        }
        double *numbers = name == u"qCom"     ? &i.qCom
                          : name == u"vUnCom" ? &i.vUnCom
                          : name == u"vProd"  ? &i.vProd
                          : name == u"vDesc"  ? &i.vDesc
                          : name == u"vFrete" ? &i.vFrete
                          : name == u"vSeg"   ? &i.vSeg
                          : name == u"vOutro" ? &i.vOutro
                                              : nullptr;
        if (!numbers)
            return false;
        *numbers = number(name);
        return true;
    }

    void checkVersion() const
    {
        if (doc_.versao != u"4.00" && doc_.versao != u"3.10")
            throw NfeRefused(QStringLiteral("Versão de leiaute da NF-e não aceita: \"%1\" (aceitas: 3.10 e 4.00).")
                                 .arg(doc_.versao));
    }

    void checkKey()
    {
        // The Id attribute is usually "NFe" followed by the key, 47 characters in all; the bare 44
        // digits are accepted too. chave is replaced by the plain digits only after both checks,
        // so the messages can quote what the file holds.
        QString key = doc_.chave;
        if (key.startsWith(u"NFe"))
            key = key.mid(3);
        if (key.size() != 44 || !allDigits(key))
            throw NfeRefused(QStringLiteral("Chave de acesso inválida: \"%1\" (são 44 dígitos).").arg(doc_.chave));
        if (!accessKeyValid(key))
            throw NfeRefused(
                QStringLiteral("Chave de acesso inválida: o dígito verificador de %1 não confere.").arg(key));
        doc_.chave = key;
    }

    QXmlStreamReader xml_;
    QStringList path_;
    NfeDocument doc_;
    // Points into doc_.items, and is null until the first det.
    NfeItem *item_ = nullptr;
    QString motivo_;
    bool sawRoot_ = false, sawInfNFe_ = false;

public:
    const QString &motivo() const { return motivo_; }
};

} // namespace

QString NfeItem::gtin() const
{
    const QString t = cEAN.trimmed();
    if (!allDigits(t) || !(t.size() == 8 || t.size() == 12 || t.size() == 13 || t.size() == 14))
        return QString();
    return t;
}

NfeDocument readNfe(const QByteArray &xml)
{
    if (xml.size() > kNfeMaxBytes)
        throw NfeRefused(QStringLiteral("O arquivo tem mais de 20 MB; uma NF-e não chega a tanto."));
    Reader reader(xml);
    NfeDocument doc = reader.read();
    // A bare NFe has no status and passes. When there is one, only 100 and 150 are let through.
    if (doc.cStat && *doc.cStat != 100 && *doc.cStat != 150) {
        QString why = QString::number(*doc.cStat);
        if (!reader.motivo().isEmpty())
            why += QStringLiteral(" - ") + reader.motivo();
        throw NfeRefused(
            QStringLiteral(
                "Esta NF-e não está autorizada (situação %1): cancelada ou denegada, não pode ser importada.")
                .arg(why));
    }
    if (doc.items.empty())
        throw NfeRefused(QStringLiteral("A NF-e não tem itens."));
    // A missing qCom stays 0 and is refused here too. This keeps the quantity that unitCost
    // divides by above zero for any positive factor.
    for (const NfeItem &i : doc.items)
        if (!(i.qCom > 0))
            throw NfeRefused(
                QStringLiteral("O item %1 da NF-e (%2) tem quantidade zero ou negativa.").arg(i.nItem).arg(i.cProd));
    return doc;
}

NfeDocument readNfeFile(const QString &path)
{
    // The size of a file that does not exist is 0, so it passes this test and is refused by open
    // below, with the system's reason.
    const QFileInfo info(path);
    if (info.size() > kNfeMaxBytes)
        throw NfeRefused(QStringLiteral("O arquivo tem mais de 20 MB; uma NF-e não chega a tanto."));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw NfeRefused(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(path, f.errorString()));
    // Read at most one byte past the limit: a file that grows while it is read is refused too.
    return readNfe(f.read(kNfeMaxBytes + 1));
}

int accessKeyCheckDigit(const QString &first43)
{
    // Weights run 2 to 9 from the right and start again at 2 with the ninth digit. For a short
    // input "123" the sum is 3*2 + 2*3 + 1*4 = 16, the remainder 16 % 11 = 5 and the digit 11 - 5
    // = 6. Remainders 0 and 1 would give 11 and 10, which are not single digits, so they become 0.
    // The input has to be digits only.
    int sum = 0, weight = 2;
    for (int i = first43.size() - 1; i >= 0; --i) {
        sum += (first43[i].unicode() - u'0') * weight;
        weight = weight == 9 ? 2 : weight + 1;
    }
    const int remainder = sum % 11;
    return remainder < 2 ? 0 : 11 - remainder;
}

bool accessKeyValid(const QString &key)
{
    // The order matters: size and digits are tested first, so key[43] exists and the arithmetic
    // gets digits only.
    return key.size() == 44 && allDigits(key) && accessKeyCheckDigit(key.left(43)) == key[43].unicode() - u'0';
}

QString documentDigits(const QString &text)
{
    QString out;
    for (QChar c : text)
        if (c.isDigit())
            out += c;
    return out;
}

QString formatDocument(const QString &digits)
{
    // Length alone picks the layout, so pass bare digits: a CPF that already has its punctuation
    // is 14 characters long and would be cut up as a CNPJ. An 11-digit "12345678909" becomes
    // 123.456.789-09.
    if (digits.size() == 14)
        return digits.left(2) + u'.' + digits.mid(2, 3) + u'.' + digits.mid(5, 3) + u'/' + digits.mid(8, 4) + u'-' +
               digits.mid(12);
    if (digits.size() == 11)
        return digits.left(3) + u'.' + digits.mid(3, 3) + u'.' + digits.mid(6, 3) + u'-' + digits.mid(9);
    return digits;
}

} // namespace tavrin
