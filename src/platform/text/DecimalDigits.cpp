#include "DecimalDigits_p.h"

#include <algorithm>
#include <charconv>

namespace talix::text::detail {

ShortestDigits shortestDigits(double magnitude)
{
    char text[32];
    // "1.2345e+03", "5e-07"
    const char* const end = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific).ptr;
    ShortestDigits d;
    const char* p = text;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            d.digits[d.count++] = *p;
    const bool negativeExponent = *++p == '-';
    int exp10 = 0;
    for (++p; p != end; ++p)
        exp10 = exp10 * 10 + (*p - '0');
    d.exp10 = negativeExponent ? -exp10 : exp10;
    while (d.count > 0 && d.digits[d.count - 1] == '0')
        --d.count;
    return d;
}

// With t the double nearest to v * 10^d and t < 2^50, a d-decimal number that reads back
// as v lies within t * 2^-52 of t (see roundScaled), far less than 1/2: it can only be the
// integer nearest to t, and no other d-decimal number reads back as v. Dividing that
// integer by 10^d rounds once, exactly as reading its text does, so the test below is the
// reading test itself. Trying d upwards finds the fewest decimals, which is the fewest digits.
std::optional<ShortestDigits> shortDecimalDigits(double magnitude)
{
    // Amounts and quantities stop long before this; values that need more decimals are left
    // to the general algorithm.
    constexpr int kMaxTries = 9;
    for (int decimals = 0; decimals <= kMaxTries; ++decimals) {
        const double t = magnitude * kScales[decimals];
        if (!(t < 0x1p50))
            return std::nullopt;
        quint64 n = static_cast<quint64>(t + 0.5);
        if (static_cast<double>(n) / kScales[decimals] != magnitude)
            continue;
        int trailingZeros = 0;
        for (; n % 10 == 0; n /= 10)
            ++trailingZeros;
        ShortestDigits d;
        d.count = digitCount(n);
        for (int i = d.count - 1; i >= 0; --i, n /= 10)
            d.digits[i] = char('0' + n % 10);
        d.exp10 = d.count + trailingZeros - 1 - decimals;
        return d;
    }
    return std::nullopt;
}

Decimal toDecimal(double value)
{
    Decimal d;
    value = std::fabs(value);
    if (value == 0)
        return d;
    const ShortestDigits shortest = shortestDigits(value);
    d.digits.assign(shortest.digits, shortest.count);
    d.exponent = shortest.exp10 + 1;
    return d;
}

void roundToDigits(Decimal& d, int keep)
{
    if (keep >= static_cast<int>(d.digits.size()))
        return;
    const bool up = keep >= 0 && d.digits[keep] >= '5';
    d.digits.resize(std::max(keep, 0));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') {
            d.digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.digits[i];
        } else {
            d.digits.insert(d.digits.begin(), '1');
            ++d.exponent;
            d.digits.resize(std::max(keep, 0) + 1);
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

void roundToDecimals(Decimal& d, int decimals)
{
    if (!d.isZero())
        roundToDigits(d, d.exponent + decimals);
}

std::string integerDigits(const Decimal& d)
{
    if (d.exponent <= 0)
        return {};
    std::string out = d.digits.substr(0, std::min<size_t>(d.exponent, d.digits.size()));
    out.resize(d.exponent, '0');
    return out;
}

std::string fractionDigits(const Decimal& d)
{
    if (d.isZero())
        return {};
    if (d.exponent >= static_cast<int>(d.digits.size()))
        return {};
    if (d.exponent >= 0)
        return d.digits.substr(d.exponent);
    return std::string(-d.exponent, '0') + d.digits;
}

} // namespace talix::text::detail
