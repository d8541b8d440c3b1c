#pragma once

#include "TextExport.h"

#include <QChar>
#include <QString>

namespace talix::text {

// Format settings, the counterpart of the system's global format variables. Callers read
// them at each use and never keep copies, so a change reaches every later formatting call.
struct FormatSettings {
    QChar decimalSeparator;                                 // default: the system locale's, taken at first use
    QChar thousandSeparator;                                // default: the system locale's, taken at first use
    QChar dateSeparator = u'/';                             // what '/' in a date format prints
    QChar timeSeparator = u':';                             // what ':' in a time format prints
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy"); // tokens d dd m mm yy yyyy ...
    QString longTimeFormat = QStringLiteral("hh:nn:ss");    // tokens h hh n nn s ss ...
};

// The settings conversions follow now: those of the innermost open FormatScope, else the
// process's own. Not thread-safe: the module runs on one thread.
TALIXTEXT_EXPORT FormatSettings& formatSettings();

// Fresh settings from the system locale, as a run time starts with them.
TALIXTEXT_EXPORT FormatSettings systemFormatSettings();

// The process's own settings object, whatever scope is open; created from the system locale
// on first use.
TALIXTEXT_EXPORT FormatSettings& processFormatSettings();

// While it lives, formatSettings() gives settings (null: the process's own). A library that
// keeps settings of its own, as one with its own run time would, opens a scope with them
// wherever its code starts to run, and one with null around an event loop it runs (the
// other code of the process runs there); the process's settings stay as they were. Scopes
// nest; each puts back what it found.
class TALIXTEXT_EXPORT FormatScope {
public:
    explicit FormatScope(FormatSettings* settings);
    ~FormatScope();
    FormatScope(const FormatScope&) = delete;
    FormatScope& operator=(const FormatScope&) = delete;

private:
    FormatSettings* m_previous;
};

} // namespace talix::text
