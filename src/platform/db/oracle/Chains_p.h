#pragma once

#include "TokenCursor_p.h"

#include <QStringView>

#include <utility>
#include <vector>

namespace talix::db::oracle::detail {

// Operands joined by + - || at one level (Oracle evaluates them left to right), each a term
// of factors joined by * and /.
struct OperandChain {
    std::vector<std::pair<int, int>> terms; // token ranges of the operands
    std::vector<QStringView> ops;           // + - || between them
    int last = -1;                          // last token of the chain
    bool products = false;                  // some term multiplies or divides
    bool needsRewrite() const { return !ops.empty() || products; }
};

// The chain starting at i, within [i, end). False when no operand starts there or one is cut off.
bool parseChain(const TokenCursor& c, int i, int end, OperandChain& chain);
// The last token of the term starting at i, or -1; *product set when it multiplies or divides.
int parseTerm(const TokenCursor& c, int i, int end, bool* product);
// The last token of the factor (a literal, a name, a call, a group, a CASE) starting at i, or -1.
int parseFactor(const TokenCursor& c, int i, int end);

} // namespace talix::db::oracle::detail
