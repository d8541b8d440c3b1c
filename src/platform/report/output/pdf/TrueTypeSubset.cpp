#include "output/pdf/TrueTypeSubset_p.h"

#include <QtEndian>
#include <algorithm>
#include <map>
#include <string>

namespace talix::report {

namespace {

quint16 u16(const QByteArray& data, qsizetype at)
{
    return at + 2 <= data.size() ? qFromBigEndian<quint16>(data.constData() + at) : 0;
}

quint32 u32(const QByteArray& data, qsizetype at)
{
    return at + 4 <= data.size() ? qFromBigEndian<quint32>(data.constData() + at) : 0;
}

void put16(QByteArray& data, qsizetype at, quint16 v)
{
    qToBigEndian<quint16>(v, data.data() + at);
}
void put32(QByteArray& data, qsizetype at, quint32 v)
{
    qToBigEndian<quint32>(v, data.data() + at);
}

void append16(QByteArray& data, quint16 v)
{
    char b[2];
    qToBigEndian<quint16>(v, b);
    data.append(b, 2);
}

void append32(QByteArray& data, quint32 v)
{
    char b[4];
    qToBigEndian<quint32>(v, b);
    data.append(b, 4);
}

quint32 checksum(const QByteArray& data)
{
    quint32 sum = 0;
    QByteArray padded = data;
    padded.append(QByteArray((4 - padded.size() % 4) % 4, '\0'));
    for (qsizetype i = 0; i < padded.size(); i += 4)
        sum += u32(padded, i);
    return sum;
}

// Marks the glyphs a composite glyph is made of (and theirs, and so on).
void addComponents(const QByteArray& glyf, const std::vector<quint32>& offsets, quint32 glyph, std::vector<bool>& used)
{
    const quint32 start = offsets[glyph];
    const quint32 end = offsets[glyph + 1];
    if (end <= start || qint16(u16(glyf, start)) >= 0)
        return;
    qsizetype at = start + 10;
    while (at + 4 <= end) {
        const quint16 flags = u16(glyf, at);
        const quint16 component = u16(glyf, at + 2);
        at += 4;
        at += (flags & 0x0001) ? 4 : 2; // ARG_1_AND_2_ARE_WORDS
        if (flags & 0x0008)             // WE_HAVE_A_SCALE
            at += 2;
        else if (flags & 0x0040) // WE_HAVE_AN_X_AND_Y_SCALE
            at += 4;
        else if (flags & 0x0080) // WE_HAVE_A_TWO_BY_TWO
            at += 8;
        if (component < used.size() && !used[component]) {
            used[component] = true;
            addComponents(glyf, offsets, component, used);
        }
        if (!(flags & 0x0020)) // MORE_COMPONENTS
            break;
    }
}

// A glyph's outline without its hinting instructions (a PDF is drawn at the resolution of
// the device, where hints change next to nothing, and they are half of a hinted face's
// outlines); a composite glyph's parts renumbered by `glyphOf`.
QByteArray withoutInstructions(QByteArray outline, const std::vector<int>& glyphOf)
{
    if (outline.size() < 10)
        return outline;
    const qint16 contours = qint16(u16(outline, 0));
    if (contours >= 0) {
        // Header, the contours' end points, the instructions' length, the instructions.
        const qsizetype lengthAt = 10 + 2 * qsizetype(contours);
        if (lengthAt + 2 > outline.size())
            return outline;
        const quint16 length = u16(outline, lengthAt);
        outline.remove(lengthAt + 2, std::min<qsizetype>(length, outline.size() - lengthAt - 2));
        put16(outline, lengthAt, 0);
        return outline;
    }
    qsizetype at = 10;
    while (at + 4 <= outline.size()) {
        quint16 flags = u16(outline, at);
        const quint16 component = u16(outline, at + 2);
        if (component < glyphOf.size() && glyphOf[component] >= 0)
            put16(outline, at + 2, quint16(glyphOf[component]));
        if (flags & 0x0100) { // WE_HAVE_INSTRUCTIONS, after the last part
            flags &= quint16(~0x0100);
            put16(outline, at, flags);
        }
        at += 4 + ((flags & 0x0001) ? 4 : 2);
        at += (flags & 0x0008) ? 2 : (flags & 0x0040) ? 4 : (flags & 0x0080) ? 8 : 0;
        if (!(flags & 0x0020)) {
            outline.truncate(std::min(at, outline.size()));
            break;
        }
    }
    return outline;
}

} // namespace

TrueTypeSubset subsetTrueType(const std::function<QByteArray(const char* tag)>& table, std::vector<bool> used)
{
    QByteArray head = table("head");
    QByteArray maxp = table("maxp");
    QByteArray hhea = table("hhea");
    const QByteArray hmtx = table("hmtx");
    const QByteArray loca = table("loca");
    const QByteArray glyf = table("glyf");
    if (head.size() < 54 || maxp.size() < 6 || hhea.size() < 36 || hmtx.size() < 4 || loca.isEmpty() || glyf.isEmpty())
        return {};
    const quint16 numGlyphs = u16(maxp, 4);
    const quint16 numberOfHMetrics = std::max<quint16>(1, u16(hhea, 34));
    const bool longOffsets = qint16(u16(head, 50)) == 1;
    std::vector<quint32> offsets(numGlyphs + 1);
    for (quint32 i = 0; i <= numGlyphs; ++i)
        offsets[i] = std::min<quint32>(longOffsets ? u32(loca, i * 4) : quint32(u16(loca, i * 2)) * 2, glyf.size());

    used.resize(numGlyphs, false);
    used[0] = true; // the missing-glyph box
    for (quint32 g = 0; g < numGlyphs; ++g)
        if (used[g])
            addComponents(glyf, offsets, g, used);

    TrueTypeSubset subset;
    subset.glyphOf.assign(numGlyphs, -1);
    std::vector<quint32> kept;
    for (quint32 g = 0; g < numGlyphs; ++g)
        if (used[g]) {
            subset.glyphOf[g] = int(kept.size());
            kept.push_back(g);
        }

    // The outlines, composite glyphs pointing at their parts' new numbers, and where each
    // starts; the advance and side bearing of each.
    QByteArray newGlyf;
    std::vector<quint32> starts;
    QByteArray newHmtx;
    for (const quint32 g : kept) {
        starts.push_back(quint32(newGlyf.size()));
        if (offsets[g + 1] > offsets[g]) {
            newGlyf.append(withoutInstructions(glyf.mid(offsets[g], offsets[g + 1] - offsets[g]), subset.glyphOf));
            newGlyf.append(QByteArray((4 - newGlyf.size() % 4) % 4, '\0'));
        }
        const quint16 advance = u16(hmtx, 4 * std::min<quint32>(g, numberOfHMetrics - 1u));
        const quint16 bearing =
            g < numberOfHMetrics ? u16(hmtx, 4 * g + 2) : u16(hmtx, 4 * numberOfHMetrics + 2 * (g - numberOfHMetrics));
        append16(newHmtx, advance);
        append16(newHmtx, bearing);
    }
    starts.push_back(quint32(newGlyf.size()));
    const bool shortOffsets = newGlyf.size() < 0x20000;
    QByteArray newLoca;
    for (const quint32 start : starts) {
        if (shortOffsets)
            append16(newLoca, quint16(start / 2));
        else
            append32(newLoca, start);
    }
    const quint16 count = quint16(kept.size());
    put16(head, 50, shortOffsets ? 0 : 1); // indexToLocFormat
    put32(head, 8, 0);                     // checkSumAdjustment, set below
    put16(maxp, 4, count);
    put16(hhea, 34, count);

    // The tables a PDF reader draws glyphs by number with: no cmap (the PDF maps codes to
    // glyphs itself), no names, no layout tables, no hinting programs.
    std::map<std::string, QByteArray> tables;
    tables["head"] = head;
    tables["maxp"] = maxp;
    tables["hhea"] = hhea;
    tables["hmtx"] = newHmtx;
    tables["loca"] = newLoca;
    tables["glyf"] = newGlyf;
    if (const QByteArray os2 = table("OS/2"); !os2.isEmpty())
        tables["OS/2"] = os2;
    // Version 3: no glyph names, whose list is as long as the face.
    if (QByteArray post = table("post"); post.size() >= 32) {
        post.truncate(32);
        put32(post, 0, 0x00030000);
        tables["post"] = post;
    }

    const quint16 tableCount = quint16(tables.size());
    quint16 searchRange = 1;
    quint16 entrySelector = 0;
    while (searchRange * 2 <= tableCount) {
        searchRange *= 2;
        ++entrySelector;
    }
    searchRange *= 16;
    QByteArray font;
    append32(font, 0x00010000);
    append16(font, tableCount);
    append16(font, searchRange);
    append16(font, entrySelector);
    append16(font, quint16(tableCount * 16 - searchRange));
    quint32 offset = 12 + 16 * tableCount;
    QByteArray body;
    qsizetype headOffset = 0;
    for (const auto& [tag, data] : tables) { // std::map keeps the tags sorted, as required
        font.append(tag.data(), 4);
        append32(font, checksum(data));
        append32(font, offset + quint32(body.size()));
        append32(font, quint32(data.size()));
        if (tag == "head")
            headOffset = offset + body.size();
        body.append(data);
        body.append(QByteArray((4 - body.size() % 4) % 4, '\0'));
    }
    font.append(body);
    put32(font, headOffset + 8, 0xB1B0AFBA - checksum(font));
    subset.program = font;
    return subset;
}

} // namespace talix::report
