#include "OracleDecimal_p.h"

#include <QtGlobal>

#include <cmath>

namespace talix::db::oracle::detail {

namespace {

constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kMaxScale = 15;
// Below 2^50 the scaled value is off its integer by far less than a half, so rounding it
// finds the decimal's digits.
constexpr double kMaxScaled = 1125899906842624.0;
// 2^53: integers up to here are exact doubles.
constexpr __int128 kExactInDouble = __int128(1) << 53;
// Digits beyond 10^36 would leave no room to align the places of two operands.
const __int128 kMaxMantissa = [] {
    __int128 m = 1;
    for (int k = 0; k < 36; ++k)
        m *= 10;
    return m;
}();

__int128 power10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

__int128 magnitude(__int128 v)
{
    return v < 0 ? -v : v;
}

// Places beyond what the operands carry are dropped while the value stays the same decimal.
Decimal normalized(Decimal d)
{
    while (d.scale > 0 && d.mantissa % 10 == 0) {
        d.mantissa /= 10;
        --d.scale;
    }
    return d;
}

std::optional<Decimal> checked(Decimal d)
{
    if (magnitude(d.mantissa) >= kMaxMantissa)
        return std::nullopt;
    return normalized(d);
}

} // namespace

std::optional<Decimal> decimalOf(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    for (int s = 0; s <= kMaxScale; ++s) {
        const double scaled = value * kPowers[s];
        if (std::fabs(scaled) >= kMaxScaled)
            return std::nullopt;
        const double m = std::nearbyint(scaled);
        // m and 10^s are exact doubles and IEEE division rounds correctly: equality means the
        // decimal m / 10^s is the one `value` stands for.
        if (m / kPowers[s] == value)
            return Decimal{__int128(m), s};
    }
    return std::nullopt;
}

QString decimalString(const Decimal& d)
{
    __int128 v = magnitude(d.mantissa);
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    } while (v > 0);
    if (d.scale > 0) {
        if (digits.size() <= d.scale)
            digits.prepend(QString(d.scale - digits.size() + 1, u'0'));
        digits.insert(digits.size() - d.scale, u'.');
    }
    return d.mantissa < 0 ? u'-' + digits : digits;
}

double toDouble(const Decimal& d)
{
    if (magnitude(d.mantissa) < kExactInDouble && d.scale < int(std::size(kPowers)))
        return double(d.mantissa) / kPowers[d.scale];
    // Beyond 2^53 one division would round twice; Qt reads decimal text correctly rounded (and
    // in the C notation, whatever the process locale).
    return decimalString(d).toLatin1().toDouble();
}

bool fitsInteger(const Decimal& d)
{
    if (d.scale != 0)
        return false;
    return d.mantissa >= __int128(INT64_MIN) && d.mantissa <= __int128(INT64_MAX);
}

std::optional<Decimal> decimalAdd(const Decimal& a, const Decimal& b)
{
    const int scale = std::max(a.scale, b.scale);
    const __int128 x = a.mantissa * power10(scale - a.scale);
    const __int128 y = b.mantissa * power10(scale - b.scale);
    return checked(Decimal{x + y, scale});
}

std::optional<Decimal> decimalMul(const Decimal& a, const Decimal& b)
{
    // Both below 10^36 would overflow 128 bits; decimals read from doubles stay below 2^50.
    if (magnitude(a.mantissa) >= kExactInDouble * 16 || magnitude(b.mantissa) >= kExactInDouble * 16)
        return std::nullopt;
    return checked(Decimal{a.mantissa * b.mantissa, a.scale + b.scale});
}

std::optional<double> decimalDiv(const Decimal& a, const Decimal& b)
{
    if (b.mantissa == 0)
        return std::nullopt;
    // (ma / 10^sa) / (mb / 10^sb) = (ma * 10^sb) / (mb * 10^sa): one correctly rounded division
    // when both sides are exact doubles.
    __int128 n = a.mantissa, m = b.mantissa;
    if (b.scale > a.scale)
        n *= power10(b.scale - a.scale);
    else
        m *= power10(a.scale - b.scale);
    if (magnitude(n) >= kExactInDouble || magnitude(m) >= kExactInDouble)
        return std::nullopt;
    return double(n) / double(m);
}

void DecimalSum::add(const std::optional<Decimal>& decimal, double value, int sign)
{
    count += sign;
    const double v = sign * value;
    const double t = sum + v;
    compensation += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
    sum = t;
    if (inexact)
        return;
    if (!decimal) {
        inexact = true;
        return;
    }
    if (decimal->scale > scale) {
        exact *= power10(decimal->scale - scale);
        scale = decimal->scale;
    }
    exact += sign * decimal->mantissa * power10(scale - decimal->scale);
    inexact = magnitude(exact) >= kMaxMantissa;
}

std::optional<Decimal> DecimalSum::exactValue() const
{
    if (inexact)
        return std::nullopt;
    return normalized(Decimal{exact, scale});
}

} // namespace talix::db::oracle::detail
