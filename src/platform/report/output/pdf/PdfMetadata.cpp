#include "output/pdf/PdfMetadata_p.h"

#include "output/pdf/PdfFile_p.h"
#include "output/pdf/PdfSyntax_p.h"

#include <QTimeZone>

namespace talix::report {

namespace {

// The offset from UTC in the two forms the dictionary and XMP write it.
QString offsetText(const QDateTime& when, QStringView separator, QStringView end)
{
    const int offset = when.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    const auto twoDigits = [](int n) { return QString::number(n).rightJustified(2, u'0'); };
    QString out = offset < 0 ? QStringLiteral("-") : QStringLiteral("+");
    out += twoDigits(minutes / 60);
    out += separator;
    out += twoDigits(minutes % 60);
    out += end;
    return out;
}

// Text as XML character data: markup characters escaped, characters XML cannot hold left out.
QByteArray xmlText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        switch (c.unicode()) {
        case u'&':
            out += QLatin1String("&amp;");
            break;
        case u'<':
            out += QLatin1String("&lt;");
            break;
        case u'>':
            out += QLatin1String("&gt;");
            break;
        case u'"':
            out += QLatin1String("&quot;");
            break;
        default:
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                out += c;
                out += text[++i];
            } else if (!c.isSurrogate() && (c.unicode() >= 0x20 || c == u'\t' || c == u'\n') && c.unicode() != 0xFFFE
                       && c.unicode() != 0xFFFF) {
                out += c;
            }
        }
    }
    return out.toUtf8();
}

QByteArray xmpDate(const QDateTime& when)
{
    return (when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + offsetText(when, u":", u"")).toLatin1();
}

} // namespace

QByteArray pdfDate(const QDateTime& when)
{
    return "(D:" + when.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() + offsetText(when, u"'", u"'").toLatin1()
           + ')';
}

QByteArray infoDictionary(const PdfMetadata& m)
{
    QByteArray dict = "<<";
    const std::pair<const char*, const QString*> texts[] = {{"Title", &m.title},     {"Subject", &m.subject},
                                                            {"Author", &m.author},   {"Keywords", &m.keywords},
                                                            {"Creator", &m.creator}, {"Producer", &m.producer}};
    for (const auto& [key, text] : texts)
        if (!text->isEmpty())
            dict += " /" + QByteArray(key) + ' ' + textString(*text);
    if (m.created.isValid())
        dict += " /CreationDate " + pdfDate(m.created) + " /ModDate " + pdfDate(m.created);
    return dict + " >>";
}

QByteArray xmpPacket(const PdfMetadata& m)
{
    QByteArray x = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
                   "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                   "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
                   " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
                   "<dc:format>application/pdf</dc:format>\n";
    const auto alternative = [&](const char* tag, const QString& text) {
        if (!text.isEmpty())
            x += QByteArray("<") + tag + "><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xmlText(text)
                 + "</rdf:li></rdf:Alt></" + tag + ">\n";
    };
    const auto simple = [&](const char* tag, const QString& text) {
        if (!text.isEmpty())
            x += QByteArray("<") + tag + '>' + xmlText(text) + "</" + tag + ">\n";
    };
    alternative("dc:title", m.title);
    alternative("dc:description", m.subject);
    if (!m.author.isEmpty())
        x += "<dc:creator><rdf:Seq><rdf:li>" + xmlText(m.author) + "</rdf:li></rdf:Seq></dc:creator>\n";
    simple("pdf:Keywords", m.keywords);
    simple("pdf:Producer", m.producer);
    simple("xmp:CreatorTool", m.creator);
    if (m.created.isValid()) {
        const QByteArray date = xmpDate(m.created);
        x += "<xmp:CreateDate>" + date + "</xmp:CreateDate>\n<xmp:ModifyDate>" + date
             + "</xmp:ModifyDate>\n<xmp:MetadataDate>" + date + "</xmp:MetadataDate>\n";
    }
    x += "</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"r\"?>";
    return x;
}

int writeOutline(PdfFile& file, const std::vector<PdfOutlineEntry>& entries, const std::vector<int>& pages)
{
    if (entries.empty())
        return 0;
    // Node 0 is the root; entry i is node i + 1.
    struct Node {
        int object = 0;
        int parent = 0, first = 0, last = 0, prev = 0, next = 0;
        int descendants = 0;
    };
    std::vector<Node> nodes(entries.size() + 1);
    nodes[0].object = file.allocate();
    std::vector<std::pair<int, int>> open; // (level, node) of the entries that may take children
    for (size_t i = 0; i < entries.size(); ++i) {
        const int node = int(i) + 1;
        nodes[node].object = file.allocate();
        while (!open.empty() && open.back().first >= entries[i].level)
            open.pop_back();
        const int parent = open.empty() ? 0 : open.back().second;
        nodes[node].parent = parent;
        if (nodes[parent].last) {
            nodes[nodes[parent].last].next = node;
            nodes[node].prev = nodes[parent].last;
        } else {
            nodes[parent].first = node;
        }
        nodes[parent].last = node;
        for (int up = parent;; up = nodes[up].parent) {
            ++nodes[up].descendants;
            if (up == 0)
                break;
        }
        open.emplace_back(entries[i].level, node);
    }
    const auto refTo = [&](const char* key, int node, QByteArray& out) {
        if (node)
            out += QByteArray(" /") + key + ' ' + PdfFile::ref(nodes[node].object);
    };
    QByteArray root = "<< /Type /Outlines";
    refTo("First", nodes[0].first, root);
    refTo("Last", nodes[0].last, root);
    root += " /Count ";
    appendInt(root, nodes[0].descendants);
    file.writeObject(nodes[0].object, root + " >>");
    for (size_t i = 0; i < entries.size(); ++i) {
        const PdfOutlineEntry& e = entries[i];
        const Node& n = nodes[i + 1];
        QByteArray item = "<< /Title " + textString(e.title) + " /Parent " + PdfFile::ref(nodes[n.parent].object);
        refTo("Prev", n.prev, item);
        refTo("Next", n.next, item);
        refTo("First", n.first, item);
        refTo("Last", n.last, item);
        if (n.descendants) {
            item += " /Count ";
            appendInt(item, n.descendants);
        }
        if (e.page >= 0 && size_t(e.page) < pages.size()) {
            item += " /Dest [" + PdfFile::ref(pages[size_t(e.page)]) + " /XYZ ";
            appendNumber(item, e.x);
            appendNumber(item, e.y);
            item += "null]";
        }
        file.writeObject(n.object, item + " >>");
    }
    return nodes[0].object;
}

} // namespace talix::report
