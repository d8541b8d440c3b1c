#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

namespace talix::erp {

// Runs the statements read from the file descriptor `input` on the ERP database in
// `erpFolder` (empty: the deployment the programs' rule chooses) through the engine and its
// Oracle dialect, with the session set up as the module sets up its own connections (role,
// NLS parameters, default company), one statement as soon as it is read (ScriptReader).
// Rows go to `output`, tab-separated after a header line, every write checked; the first
// error (the database's, an unreadable script, a failed write) goes to `err` and stops the
// run. Returns the process exit code.
int runSqlConsole(const QString& erpFolder, int input, int output, QTextStream& err);

} // namespace talix::erp
