#pragma once

#include "ReportExport.h"
#include "ReportLayout.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <vector>

namespace talix::report {

// The one place where report text is measured. Layout and painting use the same QFont
// objects from this table, sized in pixels of a fixed 1/100 mm grid, so a text measured
// here is exactly as wide when it is drawn on any device: devices only scale the grid.
// A width is the sum of the face's unhinted glyph advances (no kerning, which the fonts
// also have switched off); characters missing from the face count with the face's
// missing-glyph advance.
//
// Needs a QGuiApplication (font database). Not thread-safe.
class TALIXREPORT_EXPORT FontTable {
public:
    static constexpr double kUnitsPerMm = 100;   // painter units of the text grid

    FontTable();
    ~FontTable();
    FontTable(const FontTable&) = delete;
    FontTable& operator=(const FontTable&) = delete;

    // The id of a font, added on first use. Ids are small and stable for the table's life.
    int intern(const FontSpec& spec);
    int count() const { return int(m_entries.size()); }

    const QFont& font(int id) const;            // pixel size in grid units
    const QRawFont& rawFont(int id) const;      // the face at the same size, for glyph-level output
    const FontSpec& spec(int id) const;
    double ascent(int id) const;                 // mm
    double lineHeight(int id) const;             // mm, distance between memo lines
    double width(int id, QStringView text) const;   // mm

    // Splits text into lines no wider than widthMm: at line breaks first ("\r\n", "\n"; empty
    // lines are kept), then at word boundaries; a single word wider than the line is cut
    // so that nothing is lost.
    QStringList wrap(int id, QStringView text, double widthMm) const;

    // The installed family a designed family prints with: Arial -> Liberation Sans,
    // Times New Roman -> Liberation Serif, Courier New -> Liberation Mono, Verdana and
    // Tahoma -> DejaVu Sans; an installed family prints as itself; anything else with an
    // installed sans face.
    static QString resolveFamily(const QString& designed);

private:
    struct Entry;
    QRawFont rawFontFor(const QFont& font);

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<std::pair<QFont, QRawFont>> m_faces;   // one per family, weight and slant
};

} // namespace talix::report
