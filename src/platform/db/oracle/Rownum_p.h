#pragma once

#include "TargetSyntax_p.h"
#include "TokenCursor_p.h"

#include <QString>

namespace talix::db::oracle::detail {

// The LIMIT that replaces a WHERE condition on ROWNUM in the query part [b, e), the
// condition's tokens dropped from the cursor; empty when there is none. Throws DialectError
// for a use of ROWNUM that a LIMIT would not mean.
QString rownumLimit(TokenCursor& c, const TargetSyntax& target, int b, int e);

} // namespace talix::db::oracle::detail
