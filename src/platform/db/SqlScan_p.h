#pragma once

#include <QStringList>
#include <QStringView>

namespace talix::db::sqlscan {

// Bind parameter names (":empresa" -> "empresa", ":1" -> "1") in order of first
// appearance; a name seen again in another letter case counts once. Colons inside
// string literals, quoted identifiers and comments are not parameters.
QStringList parameterNames(QStringView sql);

// The identifiers written between double quotes, as written (quotes removed, doubled
// quotes undone). Literals and comments are skipped.
QStringList quotedIdentifiers(QStringView sql);

} // namespace talix::db::sqlscan
