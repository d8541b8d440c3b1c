#pragma once

#include <QStringView>

namespace talix::report {

// Walks a text that names items in braces ("Shipping Details {ppDBText13}"): `literal` gets
// the pieces around the names, `name` each name. Only letters, digits and underscores make
// a name; any other brace is text.
template<typename Literal, typename Name>
void forEachItemReference(QStringView text, Literal literal, Name name)
{
    qsizetype from = 0;
    qsizetype open = text.indexOf(u'{');
    while (open >= 0) {
        qsizetype end = open + 1;
        while (end < text.size() && (text[end].isLetterOrNumber() || text[end] == u'_'))
            ++end;
        if (end < text.size() && text[end] == u'}' && end > open + 1) {
            if (open > from)
                literal(text.mid(from, open - from));
            name(text.mid(open + 1, end - open - 1));
            from = end + 1;
        }
        open = text.indexOf(u'{', end);
    }
    if (from < text.size())
        literal(text.mid(from));
}

} // namespace talix::report
