#pragma once

#include <QString>
#include <QVariant>

namespace talix::db {
class Database;
}

namespace talix::erp {

// How Oracle's own client writes values: by the session's NLS settings.
struct ClientFormats {
    QString dateFormat = QStringLiteral("YYYY-MM-DD HH24:MI:SS"); // NLS_DATE_FORMAT
    QChar decimal = u'.';                                         // first of NLS_NUMERIC_CHARACTERS
};

// The session's formats as the server holds them (TALIX.GET_NLS_PARAMETER); the defaults
// above where it holds none. Call after the session is set up.
ClientFormats sessionFormats(db::Database& database);

// A value as the client prints it: a date by NLS_DATE_FORMAT, a number as TO_CHAR writes it
// (its shortest digits, no zero before the decimal character, never an exponent), anything
// else as its text. A text in the embedded database's stored form of a date is a date: that
// is how a computed date (SYSDATE, TRUNC(d)) arrives from it.
QString clientText(const QVariant& value, const ClientFormats& formats);

} // namespace talix::erp
