/*
 * Turns database values into the text Oracle's client would print for them. sessionFormats asks
 * the server for the session's date format and decimal character, falling back to the
 * ClientFormats defaults. clientText picks a path by the variant's type: dates go to dateText,
 * which translates an Oracle date format model into a Qt format string, and floating-point numbers
 * go to numberText. Integers print as their digits, and a text that parses as a stored date is
 * printed as a date.
 */
#include "ClientText.h"

#include "db/Database.h"
#include "db/Query.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace talix::erp {

namespace {

// Oracle's date format elements and Qt's, longest first so that HH24 is not read as HH.
constexpr std::pair<QStringView, QStringView> kElements[] = {
    {u"YYYY", u"yyyy"}, {u"RRRR", u"yyyy"}, {u"HH24", u"HH"}, {u"HH12", u"hh"}, {u"MONTH", u"MMMM"}, {u"MON", u"MMM"},
    {u"DAY", u"dddd"},  {u"DY", u"ddd"},    {u"YY", u"yy"},   {u"RR", u"yy"},   {u"MM", u"MM"},      {u"DD", u"dd"},
    {u"HH", u"hh"},     {u"MI", u"mm"},     {u"SS", u"ss"},   {u"AM", u"AP"},   {u"PM", u"AP"},
};

// Walks the upper-cased format and, at each position, takes the first table element that matches.
// For example, "DD/MM/YYYY HH24:MI" becomes "dd/MM/yyyy HH:mm".
QString dateText(const QDateTime& value, const QString& oracleFormat)
{
    QString qtFormat;
    const QString upper = oracleFormat.toUpper();
    for (qsizetype i = 0; i < upper.size();) {
        bool matched = false;
        // First match wins, so the table order decides: MONTH is tried before MON, HH24 before HH,
        // and YYYY before YY.
        for (const auto& [oracle, qt] : kElements) {
            if (QStringView(upper).mid(i).startsWith(oracle)) {
                qtFormat += qt;
                i += oracle.size();
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        // The quoted text is taken from the original format, so its case is kept. Single quotes
        // inside it are doubled for Qt's quoting, and a quote that is never closed runs to the end
        // of the format.
        if (upper[i] == u'"') { // quoted text stands as it is
            const qsizetype close = upper.indexOf(u'"', i + 1);
            const QString inner = oracleFormat.mid(i + 1, (close < 0 ? upper.size() : close) - i - 1);
            qtFormat += u'\'' + QString(inner).replace(u'\'', QStringLiteral("''")) + u'\'';
            i = close < 0 ? upper.size() : close + 1;
            continue;
        }
        // Any other letter is quoted so that Qt does not read it as a format letter, so "T"
        // becomes "'T'". Other characters pass through as they are.
        const QChar c = oracleFormat[i++];
        qtFormat += c.isLetter() ? u'\'' + QString(c) + u'\'' : QString(c);
    }
    // The C locale gives English month and day names whatever the system's locale is.
    return QLocale::c().toString(value, qtFormat);
}

// Example: 0.5 with decimal ',' gives "0.5", then ".5", then ",5"; -0.25 gives "-.25". Values that
// are not finite return QString::number's text.
QString numberText(double value, QChar decimal)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // The fixed notation with the shortest digits that read back to the same value never uses an
    // exponent: 1e20 prints all 21 digits.
    QString text = QLocale::c().toString(value, 'f', QLocale::FloatingPointShortest);
    if (text.startsWith(QStringLiteral("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QStringLiteral("-0.")))
        text.remove(1, 1);
    if (decimal != u'.')
        text.replace(u'.', decimal);
    return text;
}

} // namespace

ClientFormats sessionFormats(db::Database& database)
{
    ClientFormats formats;
    db::Query q;
    q.setDatabaseName(database.databaseName());
    q.setSql({QStringLiteral("select talix.get_nls_parameter('NLS_DATE_FORMAT') F,"
                             " talix.get_nls_parameter('NLS_NUMERIC_CHARACTERS') N from dual")});
    q.open();
    const QString date = q.fieldByName(QStringLiteral("F")).asString();
    const QString numeric = q.fieldByName(QStringLiteral("N")).asString();
    if (!date.isEmpty())
        formats.dateFormat = date;
    // NLS_NUMERIC_CHARACTERS holds the decimal character first and then the group separator. A
    // value shorter than two characters leaves the default '.'.
    if (numeric.size() >= 2)
        formats.decimal = numeric[0];
    return formats;
}

QString clientText(const QVariant& value, const ClientFormats& formats)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return dateText(value.toDateTime(), formats.dateFormat);
    case QMetaType::QDate:
        return dateText(value.toDate().startOfDay(), formats.dateFormat);
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble(), formats.decimal);
    case QMetaType::LongLong:
    case QMetaType::Int:
        return QString::number(value.toLongLong());
    case QMetaType::QString: {
        const QString text = value.toString();
        // Nineteen characters is the length of "yyyy-MM-dd HH:mm:ss". Only a text that parses
        // fully as that form becomes a date; any other 19-character text is returned unchanged.
        if (text.size() == 19) {
            const QDateTime stored = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (stored.isValid())
                return dateText(stored, formats.dateFormat);
        }
        return text;
    }
    default:
        return value.toString();
    }
}

} // namespace talix::erp
