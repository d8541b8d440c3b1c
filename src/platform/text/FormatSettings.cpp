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

FormatSettings* s_current = nullptr;

} // namespace

FormatSettings systemFormatSettings()
{
    return systemDefaults();
}

FormatSettings& processFormatSettings()
{
    static FormatSettings settings = systemDefaults();
    return settings;
}

FormatSettings& formatSettings()
{
    return s_current ? *s_current : processFormatSettings();
}

FormatScope::FormatScope(FormatSettings* settings)
    : m_previous(s_current)
{
    s_current = settings;
}

FormatScope::~FormatScope()
{
    s_current = m_previous;
}

} // namespace talix::text
