#include "engine/Document.h"

namespace tavrin::report {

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
