#pragma once

#include "OracleDialect.h"

#include <QString>
#include <QStringView>

#include <span>
#include <utility>

namespace talix::db::oracle::detail {

// What the translation writes differently for each server. Everything else the adapter
// writes, the ora_* calls included, is the same text on every target.
struct TargetSyntax {
    // Written before the quoted stored form of a DATE or TIMESTAMP literal.
    QStringView dateLiteralType;
    // The two-argument function that gives the larger value (for a LIMIT that must not go negative).
    QStringView larger;
    // Wrapped around every operand of a || chain that is not a string literal, so that the
    // runtime's ora_concat receives texts (a number or a date as Oracle turns it into text).
    QStringView concatOperand;
    // DECODE written as a CASE expression: the server has no function that takes a search
    // value and results of different types, and CASE unifies the results as DECODE does.
    bool decodeAsCase;
    // Between the tables of a FROM list that an outer join follows. A comma would do on a
    // server that lets an ON clause name any earlier table; where a JOIN binds tighter than
    // the comma, an ON clause sees only the item just before it, so the tables are cross-joined.
    QStringView innerJoinSeparator;
    // What SUM( is written as: a server whose own sum adds binary fractions gets the runtime's
    // decimal sum; empty keeps SUM.
    QStringView sumFunction;
    // A parameter compared with a date column is read as the session reads dates
    // (ora_to_date). Where the runtime may be missing from a bare server, the server reads it.
    bool readsBoundDates;
    // A subquery in FROM without an alias gets one: the server requires it.
    bool aliasesSubqueries;
    // A quoted name all in capitals stands for the unquoted name; the server folds unquoted
    // names to lower case, so such names are written in lower case.
    bool lowerCaseQuotedNames;
    // Oracle type names and what the server calls them (CAST targets, DDL).
    std::span<const std::pair<QStringView, QStringView>> typeNames;
    // Words of constructs the server has no equivalent for, with the name given in the error.
    std::span<const std::pair<QStringView, QStringView>> refusedWords;
    // The target's name in errors.
    QStringView name;
};

const TargetSyntax& targetSyntax(OracleDialect::Target target);

} // namespace talix::db::oracle::detail
