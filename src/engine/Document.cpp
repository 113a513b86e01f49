#include "engine/Document.h"

namespace tavrin::report {

DocPage::~DocPage()
{
    // A page's texts are mostly shared with the rows they came from, which lie apart in
    // memory: each release waits for its header unless it was asked for ahead.
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 8 < n)
            __builtin_prefetch(items[i + 8].text.constData());
        items[i].text = QString();
    }
}

QStringList Document::texts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pageCount())
        return out;
    for (const DocItem &it : pages[static_cast<size_t>(page)].items)
        if (it.kind == DocItem::Kind::Text)
            out << it.text;
    return out;
}

std::vector<const DocItem *> Document::find(int page, const QString &text) const
{
    std::vector<const DocItem *> out;
    if (page < 0 || page >= pageCount())
        return out;
    for (const DocItem &it : pages[static_cast<size_t>(page)].items)
        if (it.kind == DocItem::Kind::Text && it.text == text)
            out.push_back(&it);
    return out;
}

int Document::fontIndex(const Font &f)
{
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == f)
            return static_cast<int>(i);
    fonts.push_back(f);
    return static_cast<int>(fonts.size()) - 1;
}

} // namespace tavrin::report
