#pragma once

#include "Tokenizer.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace talix::db::oracle::detail {

// Navigation over one tokenized text, shared by every pass of a translation. Ranges are
// half-open token index ranges [b, e); a "level" is the inside of one pair of parentheses
// (or the whole statement) and is walked without entering nested groups. Tokens may be
// dropped (a condition that became something else): raw() and the writer leave them out.
class TokenCursor {
public:
    // Throws DialectError when parentheses or CASE expressions nest too deep.
    explicit TokenCursor(const std::vector<Token>& tokens);

    int size() const { return int(t_.size()); }
    const Token& at(int i) const { return t_[size_t(i)]; }
    // The index of the ')' closing the '(' at `open`, or -1 when the text leaves it open.
    int closing(int open) const { return match_[size_t(open)]; }
    // The '(' around the token at i, or -1 at the top level.
    int parent(int i) const { return parent_[size_t(i)]; }

    // First significant (non-blank, non-comment) token at or after i, or `end`.
    int sig(int i, int end) const
    {
        while (i < end && t_[size_t(i)].isTrivia())
            ++i;
        return i < end ? i : end;
    }
    // Last significant token in [b, e), or -1.
    int lastSig(int b, int e) const
    {
        for (int i = e - 1; i >= b; --i) {
            if (!t_[size_t(i)].isTrivia())
                return i;
        }
        return -1;
    }
    // The token after i at the same level: past the whole group when i opens one.
    int step(int i) const
    {
        if (t_[size_t(i)].kind == TokenKind::OpenParen && match_[size_t(i)] > i)
            return match_[size_t(i)] + 1;
        return i + 1;
    }
    // Next significant token after i at the same level, or `end`.
    int nextSig(int i, int end) const { return sig(step(i), end); }
    // An unquoted keyword that never stands for a value (SELECT, AND, FROM, ...).
    bool isReserved(int i) const { return reserved_[size_t(i)]; }
    bool startsSubquery(int open) const;
    // Whether the text holds a (+) marker, or ROWNUM, anywhere.
    bool anyOuterJoin() const { return anyOuterJoin_; }
    bool anyRownum() const { return anyRownum_; }

    // Operands: what may end one, start one, and whether one may start after prev.
    bool isOperandEnd(int i) const;
    bool isOperandStart(int i) const;
    bool canStartOperand(int prev) const;

    // Unquoted parts of a dotted name starting at `first`; `last` receives the index of its
    // final part. Empty when a part is quoted.
    QStringList dottedName(int first, int end, int* last) const;

    void drop(int b, int e);
    bool dropped(int i) const { return dropped_[size_t(i)]; }
    // The tokens of [b, e) as written, dropped ones left out.
    QString raw(int b, int e) const;

private:
    const std::vector<Token>& t_;
    std::vector<int> match_;
    std::vector<int> parent_;
    std::vector<bool> reserved_;
    std::vector<bool> dropped_;
    bool anyOuterJoin_ = false;
    bool anyRownum_ = false;
};

inline bool isName(const Token& tk)
{
    return tk.kind == TokenKind::Identifier || tk.kind == TokenKind::QuotedIdentifier;
}

// +, -, *, /, || and **.
bool isArithmetic(const Token& tk);

} // namespace talix::db::oracle::detail
