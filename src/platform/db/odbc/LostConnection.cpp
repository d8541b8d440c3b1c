#include "LostConnection_p.h"

#include "../DatabaseError.h"
#include "Diagnostics.h"
#include "OdbcHandle_p.h"

#include <sqlext.h>

namespace talix::db::odbc {

namespace {

const QString& lostSentence()
{
    static const QString text = QStringLiteral("The connection to the database server was lost (the server stopped or "
                                               "the network failed): log on again to go on");
    return text;
}

} // namespace

bool connectionLost(const Handle& handle)
{
    if (handle.lost)
        return true;
    // The driver's own view, kept without a round trip: true once it saw the socket fail.
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (handle.connected && SQL_SUCCEEDED(SQLGetConnectAttrW(handle.dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr))
        && dead == SQL_CD_TRUE) {
        handle.lost = true;
        handle.lostReason = QStringLiteral("SQLSTATE 08S01: the ODBC driver reports the connection dead");
    }
    return handle.lost;
}

QString failureText(const Handle& handle, const Diagnostic& diagnostic)
{
    if (!isConnectionLost(diagnostic.sqlState) && !connectionLost(handle))
        return diagnostic.text;
    handle.lost = true;
    if (handle.lostReason.isEmpty() || isConnectionLost(diagnostic.sqlState))
        handle.lostReason = diagnostic.text;
    return lostSentence() + u'\n' + diagnostic.text;
}

void throwConnectionLost(const Handle& handle)
{
    // The words of the failure that showed it, so that each later action says the same.
    throw DatabaseError(QString(), lostSentence() + u'\n' + handle.lostReason);
}

} // namespace talix::db::odbc
