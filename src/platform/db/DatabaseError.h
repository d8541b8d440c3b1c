#pragma once

#include "DbExport.h"

#include <QString>
#include <stdexcept>

namespace talix::db {

// A failure of the database engine or of the server behind it. Keeps our context
// ("Opening query Q_Empresa") apart from the backend's own message and code, so that
// the server's text can be shown or translated untouched.
class TALIXDB_EXPORT DatabaseError : public std::runtime_error {
public:
    DatabaseError(const QString& context, const QString& backendMessage = {}, int backendCode = 0,
                  const QString& statement = {});

    const QString& context() const { return m_context; }
    // The backend's own text (SQLite's message, or the server's "ORA-20001: ..." text).
    const QString& backendMessage() const { return m_backendMessage; }
    int backendCode() const { return m_backendCode; }
    // The SQL text that failed, as the caller wrote it; empty when none or when the
    // statement carries a secret (a role password).
    const QString& statement() const { return m_statement; }
    // Context and backend message joined, then the statement on a line of its own; what()
    // returns the same text.
    QString text() const;

private:
    QString m_context;
    QString m_backendMessage;
    int m_backendCode = 0;
    QString m_statement;
};

} // namespace talix::db
