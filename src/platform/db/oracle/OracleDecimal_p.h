#pragma once

// Decimal arithmetic over the doubles SQLite stores. The server computes in decimal: a value
// such as 1.005 is the decimal 1.005 there, while SQLite holds the nearest binary fraction,
// and multiplying those fractions shows the difference (1.005 * 1000 is 1004.9999999999999).
// Each operand is read back as the shortest decimal that gives its double, the operation is
// done on the decimal digits (exact integers), and the result is the double nearest to the
// exact decimal result, which is what the server's value turns into on the way out.

#include <QString>

#include <optional>

namespace talix::db::oracle::detail {

// mantissa * 10^-scale.
struct Decimal {
    __int128 mantissa = 0;
    int scale = 0;
};

// The shortest decimal (at most 15 places) whose nearest double is `value`; nothing for a
// value that is no such decimal (a third, or a magnitude beyond 2^50).
std::optional<Decimal> decimalOf(double value);

// The double nearest to the decimal (correctly rounded).
double toDouble(const Decimal& d);
// Whether the decimal is an integer that fits in 64 bits.
bool fitsInteger(const Decimal& d);
// The decimal's digits, with a point when it has places ("-12.5", "3").
QString decimalString(const Decimal& d);

// a + b, a - b, a * b, a / b in decimal; nothing when an operand is no short decimal or the
// digits do not fit (the caller then falls back to binary arithmetic).
std::optional<Decimal> decimalAdd(const Decimal& a, const Decimal& b);
std::optional<Decimal> decimalMul(const Decimal& a, const Decimal& b);
// The quotient correctly rounded to a double; nothing when the digits do not fit.
std::optional<double> decimalDiv(const Decimal& a, const Decimal& b);

// A running sum (SUM as an aggregate and as a window): exact in decimal while every value is
// a short decimal, a compensated binary sum (Neumaier) once one is not. All bytes zero is the
// empty sum, so that it can live in memory SQLite hands out zeroed.
struct DecimalSum {
    __int128 exact;
    int scale;
    bool inexact;
    double sum, compensation;
    qint64 count; // values added and not taken out again

    // sign 1 adds the value, -1 takes it out again (a row leaving a window frame).
    void add(const std::optional<Decimal>& decimal, double value, int sign);
    // The exact sum; nothing once a value was no short decimal or the digits grew too many.
    std::optional<Decimal> exactValue() const;
    double binaryValue() const { return sum + compensation; }
};

} // namespace talix::db::oracle::detail
