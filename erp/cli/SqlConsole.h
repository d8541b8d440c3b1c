#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

class QTextStream;

namespace talix::erp {

// Splits a script the way the ERP's SQL console reads it: a line holding only "/" ends a
// statement; a script of one statement needs no "/". Blank statements are dropped.
QStringList splitSqlScript(const QString& script);

// Runs the statements of `input` on the ERP database in `erpFolder` through the engine and its
// Oracle dialect, with the session set up as the module sets up its own connections (role,
// NLS parameters, default company). Rows go to `out`, tab-separated after a header line;
// the first error goes to `err` and stops the run. Returns the process exit code.
int runSqlConsole(const QString& erpFolder, FILE* input, QTextStream& out, QTextStream& err);

} // namespace talix::erp
