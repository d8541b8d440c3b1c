#pragma once

#include "TextExport.h"

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>

namespace talix::text {

// Formats a number with a display format of the system's reports and grids.
// A format has up to three sections separated by ';': positive, negative, zero. The
// negative section prints the absolute value (its own literals, such as parentheses,
// stand for the sign); without one, the positive section prints with a leading '-'.
// A value that rounds to zero prints with the zero section, or the positive one.
// Specifiers: '0' digit, '#' optional digit, '.' decimal point, ',' thousands grouping
// (anywhere in the section), "E+0" / "E-0" scientific; '...' and "..." are literals,
// every other character prints as itself. Separators come from formatSettings().
// Rounding is half away from zero on the shortest decimal form of the value, so
// 1.005 with two decimals prints 1.01. An empty format prints floatToStr(value).
TALIXTEXT_EXPORT QString formatFloat(QStringView format, double value);
// The same text appended to `out`: for callers that gather many values in one buffer
// (a report page), without a string of its own for each.
TALIXTEXT_EXPORT void appendFormatFloat(QString& out, QStringView format, double value);

namespace detail {
struct ParsedFormat;
}

// A display format parsed once, for callers that print many values with it (a report's
// column): prints exactly what formatFloat(format, value) prints. Copies share the
// parsed form. An empty format prints floatToStr(value).
class TALIXTEXT_EXPORT NumberFormat {
public:
    NumberFormat() = default;
    explicit NumberFormat(QStringView format);

    bool isEmpty() const { return !m_parsed; }
    QString format(double value) const;
    void appendTo(QString& out, double value) const;

private:
    std::shared_ptr<const detail::ParsedFormat> m_parsed;
};

// The default text of a number: the shortest digits that read back as the same double,
// with the decimal separator of the settings ("12", "1234,5"); exponent form ("1E20",
// "1,5E-7") outside 1E-4 .. 1E15.
TALIXTEXT_EXPORT QString floatToStr(double value);

// Reads a number written with the settings' decimal separator; leading and trailing
// blanks are allowed, thousands separators are not. nullopt when the text is no number.
TALIXTEXT_EXPORT std::optional<double> strToFloat(QStringView text);

} // namespace talix::text
