#include "FormatSettings.h"

#include <QLocale>

namespace talix::text {

namespace {

QChar firstChar(const QString& text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.front();
}

FormatSettings systemDefaults()
{
    const QLocale locale = QLocale::system();
    FormatSettings settings;
    settings.decimalSeparator = firstChar(locale.decimalPoint(), u'.');
    settings.thousandSeparator = firstChar(locale.groupSeparator(), u',');
    // Some locales group with a blank or have no grouping character at all; a separator
    // equal to the decimal point would make printed numbers ambiguous.
    if (settings.thousandSeparator == settings.decimalSeparator)
        settings.thousandSeparator = settings.decimalSeparator == u'.' ? u',' : u'.';
    return settings;
}

} // namespace

FormatSettings& formatSettings()
{
    static FormatSettings settings = systemDefaults();
    return settings;
}

} // namespace talix::text
