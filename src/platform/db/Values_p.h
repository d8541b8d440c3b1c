#pragma once

#include "Field.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace talix::db::values {

// Dates travel to and from the database as 'YYYY-MM-DD HH:MM:SS' text in local time.
QString dateTimeToDb(const QDateTime& dt);
// Accepts 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM[:SS[.fff]]' and the same with a 'T'; nullopt otherwise.
std::optional<QDateTime> dateTimeFromDb(QStringView text);

// A date-time as a day count from 1899-12-30 with the time of day as the fraction,
// the way the module compares clocks ("more than 0.125 day apart").
double dateTimeToDays(const QDateTime& dt);
QDateTime daysToDateTime(double days);

// Display text of values, following the process format settings.
QString floatText(double v);
QString dateTimeText(const QDateTime& dt);
// Text typed or stored as a number: the process format first, then the C format.
std::optional<double> parseFloat(const QString& text);

// The field type a parameter bound without one takes from its value: numbers, dates and
// bytes as themselves, anything else as text.
FieldType fieldTypeOf(const QVariant& value);
// Oracle has no empty text: a value bound as text that is empty is stored and compared as null.
bool bindsAsNull(const QVariant& value, FieldType type);
// A value bound as a number: a text read as parseFloat() reads it; nullopt when it is none.
std::optional<double> boundNumber(const QVariant& value);
// A value bound as a number that is a whole number held exactly: an integer of any width, or
// a text of up to 19 digits that fits 64 bits. Through a double such a value would lose its
// last digits above 2^53.
std::optional<qint64> boundInteger(const QVariant& value);
// A number the server sent as its digits: a double (the nearest one) for a decimal and for
// a whole number up to 2^53, a qlonglong for a larger whole number that fits 64 bits, and an
// invalid QVariant for a whole number beyond 64 bits, which no value here holds exactly.
QVariant numberFromDigits(const QByteArray& digits);

} // namespace talix::db::values
