#pragma once

#include <sqlite3.h>

namespace talix::db::oracle::detail {

// Arithmetic with the server's types (OracleArithmetic.cpp): date + days, date - date,
// decimal division, text converted or refused.
void oraAdd(sqlite3_context*, int, sqlite3_value**);
void oraSub(sqlite3_context*, int, sqlite3_value**);
void oraMul(sqlite3_context*, int, sqlite3_value**);
void oraDiv(sqlite3_context*, int, sqlite3_value**);
void oraTrunc(sqlite3_context*, int, sqlite3_value**);
void oraAddMonths(sqlite3_context*, int, sqlite3_value**);
void oraToDate(sqlite3_context*, int, sqlite3_value**);
void oraToNumber(sqlite3_context*, int, sqlite3_value**);
// SUM as an aggregate and a window function: the exact decimal sum (OracleArithmetic.cpp).
void oraSumStep(sqlite3_context*, int, sqlite3_value**);
void oraSumInverse(sqlite3_context*, int, sqlite3_value**);
void oraSumValue(sqlite3_context*);
void oraSumFinal(sqlite3_context*);

// Built-ins on texts and values (OracleFunctions.cpp).
void oraNvl2(sqlite3_context*, int, sqlite3_value**);
void oraGreatest(sqlite3_context*, int, sqlite3_value**);
void oraLeast(sqlite3_context*, int, sqlite3_value**);
void oraChr(sqlite3_context*, int, sqlite3_value**);
void oraInitcap(sqlite3_context*, int, sqlite3_value**);
void oraInstr(sqlite3_context*, int, sqlite3_value**);
void oraReplace(sqlite3_context*, int, sqlite3_value**);
void oraSubstr(sqlite3_context*, int, sqlite3_value**);
void oraLength(sqlite3_context*, int, sqlite3_value**);
void oraSetNls(sqlite3_context*, int, sqlite3_value**);

} // namespace talix::db::oracle::detail
