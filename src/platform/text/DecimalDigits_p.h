#pragma once

// Digits of doubles for number formatting: the shortest digits that read back as the same
// double, rounding those digits half away from zero, and the same rounding decided from one
// binary product for the usual values.

#include <QtGlobal>

#include <array>
#include <bit>
#include <cmath>
#include <optional>
#include <string>

namespace talix::text::detail {

inline constexpr int kMaxShortcutDecimals = 15;

inline constexpr std::array<quint64, 20> kPowersOfTen = [] {
    std::array<quint64, 20> powers{};
    quint64 p = 1;
    for (quint64& power : powers) {
        power = p;
        p *= 10;
    }
    return powers;
}();

// The powers of ten the shortcut scales by, as doubles; every one of them is exact.
inline constexpr std::array<double, kMaxShortcutDecimals + 1> kScales = [] {
    std::array<double, kMaxShortcutDecimals + 1> scales{};
    for (size_t i = 0; i < scales.size(); ++i)
        scales[i] = static_cast<double>(kPowersOfTen[i]);
    return scales;
}();

// 0 for 0.
inline int digitCount(quint64 value)
{
    // 1233 / 4096 is just above log10(2): a first guess that is exact or one too small.
    const int guess = (std::bit_width(value) * 1233) >> 12;
    return guess + (guess < int(kPowersOfTen.size()) && value >= kPowersOfTen[guess] ? 1 : 0);
}

// The shortest digits that read back as a positive finite double, without trailing zeros,
// and the power of ten of the first one: 1234.5 gives "12345" and 3.
struct ShortestDigits {
    char digits[24];
    int count = 0;
    int exp10 = 0;
};

// magnitude > 0 and finite.
ShortestDigits shortestDigits(double magnitude);

// shortestDigits for the values that have a few decimals, such as amounts and quantities,
// at a fraction of the cost; nullopt for the others. magnitude > 0 and finite.
std::optional<ShortestDigits> shortDecimalDigits(double magnitude);

// A non-negative decimal number: 0.d1 d2 d3 ... x 10^exponent, no trailing zeros in
// digits; zero has no digits.
struct Decimal {
    std::string digits;
    int exponent = 0;
    bool isZero() const { return digits.empty(); }
};

// The shortest digits of |value|.
Decimal toDecimal(double value);

// Keeps `keep` leading digits, rounding half away from zero; keep may be zero or negative
// (everything is below the last kept position).
void roundToDigits(Decimal& d, int keep);

void roundToDecimals(Decimal& d, int decimals);

// The digits before the point, zeros filled in; empty below one.
std::string integerDigits(const Decimal& d);

// The digits after the point, zeros after the point included.
std::string fractionDigits(const Decimal& d);

// magnitude * 10^decimals rounded half away from zero the way the shortest digits of
// magnitude round (2.675 at 2 decimals gives 268), decided from one binary product; nullopt
// when that product cannot decide it: too large, too many decimals or too close to a half.
//
// Let S be the shortest decimal form of the magnitude v scaled by 10^d, and t the double
// nearest to v * 10^d (10^d itself is exact). The answer is floor(S + 1/2). S reads back
// as v, so it lies within half a unit in the last place of v: |S - v*10^d| <= v*10^d * 2^-53;
// the product's own rounding adds at most t * 2^-53. Hence |S - t| is at most a hair over
// t * 2^-52, below 1/4 while t < 2^50. When t is farther than that from n + 1/2
// (n = floor(t)), S lies on the same side of n + 1/2 as t and no other half lies in between,
// so the answer is n or n + 1 as t says. The margin below is eight times the bound; f - 1/2 is exact for f >= 1/4,
// and below that it is far from the margin wherever the margin can still be passed. (For a
// subnormal v the relative bounds do not hold, but then S and t are both far below 1/2.)
// From 2^48 up the margin alone refuses everything; the limit keeps the conversion defined.
inline std::optional<quint64> roundScaled(double magnitude, int decimals)
{
    if (decimals < 0 || decimals > kMaxShortcutDecimals || !(magnitude >= 0))
        return std::nullopt;
    const double t = magnitude * kScales[decimals];
    if (!(t < 0x1p50))
        return std::nullopt;
    const quint64 n = static_cast<quint64>(t);
    const double f = t - static_cast<double>(n);
    if (std::fabs(f - 0.5) <= t * 0x1p-49)
        return std::nullopt;
    return n + (f > 0.5 ? 1 : 0);
}

} // namespace talix::text::detail
