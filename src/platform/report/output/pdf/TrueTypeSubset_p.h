#pragma once

#include <QByteArray>
#include <functional>
#include <vector>

namespace talix::report {

// A TrueType font program for embedding in a PDF (FontFile2 of a CIDFontType2 font) that
// holds only the glyphs in `used` (and the glyphs composite glyphs are made of), numbered
// afresh from 0 in their original order, with only the tables a PDF reader draws glyphs
// from, each cut to those glyphs: a few glyphs of a face of thousands make a few kilobytes.
struct TrueTypeSubset {
    QByteArray program;       // empty when the face has no TrueType outlines (no glyf/loca)
    std::vector<int> glyphOf; // original glyph id -> glyph id in the program; -1: left out
};

// `table` returns a table of the face by its four-letter tag (empty when the face lacks it).
TrueTypeSubset subsetTrueType(const std::function<QByteArray(const char* tag)>& table, std::vector<bool> used);

} // namespace talix::report
