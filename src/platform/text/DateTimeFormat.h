#pragma once

#include "TextExport.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>

namespace talix::text {

// Formats a date-time with the system's format tokens (letters in any case):
//   d dd ddd dddd   day, two-digit day, short and long day name; ddddd the short date format
//   m mm mmm mmmm   month, two-digit month, short and long month name; after an hour
//                   token, m and mm are minutes
//   yy yyyy         two- and four-digit year
//   h hh  n nn  s ss  z zzz   hour, minute, second, millisecond
//   t tt            short time (h:nn) and the long time format
//   c               short date, then the long time unless the time is 00:00:00
//   am/pm a/p ampm  12-hour clock marker (and the hours count 1..12)
//   /  :            date and time separators of the settings
//   '...' "..."     literal text; any other character prints as itself
// An invalid value prints as an empty text.
TALIXTEXT_EXPORT QString formatDateTime(QStringView format, const QDateTime& value);

// The date in the settings' short date format ("dd/mm/yyyy" in the module).
TALIXTEXT_EXPORT QString dateToStr(const QDate& date);

// Short date, a blank and the long time; only the date when the time is exactly midnight.
TALIXTEXT_EXPORT QString dateTimeToStr(const QDateTime& value);

} // namespace talix::text
