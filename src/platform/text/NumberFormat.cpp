#include "NumberFormat.h"

#include "FormatSettings.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace talix::text {

namespace {

// A non-negative decimal number: 0.d1 d2 d3 ... x 10^exponent, no trailing zeros in
// digits; zero has no digits.
struct Decimal {
    std::string digits;
    int exponent = 0;
    bool isZero() const { return digits.empty(); }
};

Decimal toDecimal(double value)
{
    Decimal d;
    value = std::fabs(value);
    if (value == 0)
        return d;
    char buffer[64];
    // Shortest form that reads back as the same double: "1.2345e+03".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string_view text(buffer, result.ptr - buffer);
    const auto ePos = text.find('e');
    for (char c : text.substr(0, ePos))
        if (c != '.')
            d.digits.push_back(c);
    int exp10 = 0;
    std::from_chars(text.data() + ePos + 1 + (text[ePos + 1] == '+'), text.data() + text.size(), exp10);
    d.exponent = exp10 + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

// Keeps `keep` leading digits, rounding half away from zero; keep may be zero or negative
// (everything is below the last kept position).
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

// ---- format sections ----

struct Token {
    enum Kind { Zero, Hash, Point, Literal, Exponent };
    Token(Kind k, QString t = {}) : kind(k), text(std::move(t)) {}
    Kind kind;
    QString text;          // Literal
    bool expPlus = false;  // Exponent: always print the sign
    int expDigits = 0;     // Exponent: minimum digits
    QChar expChar;
};

struct Section {
    std::vector<Token> tokens;
    bool thousands = false;
    int intPlaceholders = 0;
    int minInt = 0;
    int fracPlaceholders = 0;
    int minFrac = 0;
    bool scientific = false;
};

std::vector<QStringView> splitSections(QStringView format)
{
    std::vector<QStringView> sections;
    qsizetype start = 0;
    QChar quote;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections.push_back(format.mid(start, i - start));
            start = i + 1;
        }
    }
    sections.push_back(format.mid(start));
    return sections;
}

Section parseSection(QStringView text)
{
    Section s;
    bool afterPoint = false;
    int firstZero = -1;
    auto addLiteral = [&](QStringView literal) {
        if (!s.tokens.empty() && s.tokens.back().kind == Token::Literal)
            s.tokens.back().text += literal;
        else
            s.tokens.emplace_back(Token::Literal, literal.toString());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? text.size() : end;
            addLiteral(text.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == u'0' || c == u'#') {
            if (s.scientific) {
                addLiteral(text.mid(i, 1));
                continue;
            }
            s.tokens.emplace_back(c == u'0' ? Token::Zero : Token::Hash);
            if (afterPoint) {
                ++s.fracPlaceholders;
                if (c == u'0')
                    s.minFrac = s.fracPlaceholders;
            } else {
                if (c == u'0' && firstZero < 0)
                    firstZero = s.intPlaceholders;
                ++s.intPlaceholders;
            }
        } else if (c == u'.' && !afterPoint && !s.scientific) {
            afterPoint = true;
            s.tokens.emplace_back(Token::Point);
        } else if (c == u',') {
            s.thousands = true;
        } else if ((c == u'E' || c == u'e') && !s.scientific && i + 1 < text.size()
                   && (text[i + 1] == u'+' || text[i + 1] == u'-')) {
            Token t(Token::Exponent);
            t.expChar = c;
            t.expPlus = text[i + 1] == u'+';
            i += 2;
            while (i < text.size() && text[i] == u'0' && t.expDigits < 4) {
                ++t.expDigits;
                ++i;
            }
            --i;
            s.tokens.push_back(t);
            s.scientific = true;
        } else {
            addLiteral(text.mid(i, 1));
        }
    }
    s.minInt = firstZero < 0 ? 0 : s.intPlaceholders - firstZero;
    return s;
}

QString render(const Section& s, const Decimal& value, bool minus)
{
    const FormatSettings& fs = formatSettings();
    std::string intDigits;
    std::string fracDigits;
    int shownExponent = 0;
    if (s.scientific) {
        const int intCount = std::max(1, s.intPlaceholders);
        Decimal d = value;
        roundToDigits(d, intCount + s.fracPlaceholders);
        shownExponent = d.isZero() ? 0 : d.exponent - intCount;
        std::string all = d.digits;
        all.resize(std::max<size_t>(all.size(), intCount + s.fracPlaceholders), '0');
        intDigits = all.substr(0, intCount);
        fracDigits = all.substr(intCount, s.fracPlaceholders);
    } else {
        intDigits = integerDigits(value);
        fracDigits = fractionDigits(value);
        fracDigits.resize(std::min<size_t>(fracDigits.size(), s.fracPlaceholders));
    }
    if (static_cast<int>(intDigits.size()) < s.minInt)
        intDigits.insert(0, s.minInt - intDigits.size(), '0');
    while (static_cast<int>(fracDigits.size()) > s.minFrac && fracDigits.back() == '0')
        fracDigits.pop_back();
    if (static_cast<int>(fracDigits.size()) < s.minFrac)
        fracDigits.resize(s.minFrac, '0');

    QString out;
    out.reserve(int(intDigits.size() + fracDigits.size()) * 2 + 8);
    bool signWritten = !minus;
    auto writeSign = [&] {
        if (!signWritten) {
            out += u'-';
            signWritten = true;
        }
    };
    const int intLength = static_cast<int>(intDigits.size());
    auto writeIntDigit = [&](int j) {
        out += QChar(u'0' + (intDigits[j] - '0'));
        if (s.thousands && j < intLength - 1 && (intLength - 1 - j) % 3 == 0)
            out += fs.thousandSeparator;
    };
    int intIndex = 0;   // placeholder counters
    int fracIndex = 0;
    bool intWritten = false;
    auto writeAllIntDigitsIfNoPlaceholder = [&] {
        if (!intWritten && s.intPlaceholders == 0) {
            writeSign();
            for (int j = 0; j < intLength; ++j)
                writeIntDigit(j);
            intWritten = true;
        }
    };
    for (const Token& t : s.tokens) {
        switch (t.kind) {
        case Token::Zero:
        case Token::Hash:
            if (intIndex < s.intPlaceholders) {
                writeSign();
                const int offset = intLength - s.intPlaceholders;
                const int j = intIndex + offset;
                if (intIndex == 0)
                    for (int k = 0; k < j; ++k)
                        writeIntDigit(k);
                if (j >= 0)
                    writeIntDigit(j);
                ++intIndex;
                intWritten = true;
            } else {
                if (fracIndex < static_cast<int>(fracDigits.size()))
                    out += QChar(u'0' + (fracDigits[fracIndex] - '0'));
                ++fracIndex;
            }
            break;
        case Token::Point:
            writeAllIntDigitsIfNoPlaceholder();
            if (!fracDigits.empty())
                out += fs.decimalSeparator;
            break;
        case Token::Exponent: {
            writeAllIntDigitsIfNoPlaceholder();
            out += t.expChar;
            if (shownExponent < 0)
                out += u'-';
            else if (t.expPlus)
                out += u'+';
            out += QString::number(std::abs(shownExponent)).rightJustified(t.expDigits, u'0');
            break;
        }
        case Token::Literal:
            out += t.text;
            break;
        }
    }
    if (!signWritten && (intLength > 0 || !fracDigits.empty()))
        out.prepend(u'-');
    return out;
}

int decimalsFor(const Section& s)
{
    return s.scientific ? -1 : s.fracPlaceholders;
}

// Whether the value prints as zero with this section.
bool roundsToZero(const Section& s, const Decimal& value)
{
    if (value.isZero())
        return true;
    if (s.scientific)
        return false;
    Decimal d = value;
    roundToDecimals(d, decimalsFor(s));
    return d.isZero();
}

QString specialText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// A format split into its sections, parsed once: reports print thousands of values with
// the same few formats.
struct ParsedFormat {
    QString text;
    Section positive;
    std::optional<Section> negative;
    std::optional<Section> zero;
};

const ParsedFormat& parsed(QStringView format)
{
    // A handful of slots, most recently used first.
    thread_local std::vector<ParsedFormat> cache;
    for (size_t i = 0; i < cache.size(); ++i) {
        if (cache[i].text == format) {
            if (i > 0)
                std::rotate(cache.begin(), cache.begin() + i, cache.begin() + i + 1);
            return cache.front();
        }
    }
    ParsedFormat p;
    p.text = format.toString();
    const std::vector<QStringView> texts = splitSections(format);
    p.positive = parseSection(texts[0]);
    if (texts.size() > 1 && !texts[1].isEmpty())
        p.negative = parseSection(texts[1]);
    if (texts.size() > 2 && !texts[2].isEmpty())
        p.zero = parseSection(texts[2]);
    if (cache.size() >= 16)
        cache.pop_back();
    cache.insert(cache.begin(), std::move(p));
    return cache.front();
}

} // namespace

QString formatFloat(QStringView format, double value)
{
    if (format.isEmpty())
        return floatToStr(value);
    if (!std::isfinite(value))
        return specialText(value);
    const ParsedFormat& f = parsed(format);
    Decimal magnitude = toDecimal(value);

    const bool negative = value < 0;
    const Section& chosen = negative && f.negative ? *f.negative : f.positive;
    if (roundsToZero(chosen, magnitude))
        return render(f.zero ? *f.zero : f.positive, Decimal{}, false);
    if (!chosen.scientific)
        roundToDecimals(magnitude, decimalsFor(chosen));
    return render(chosen, magnitude, negative && !f.negative);
}

QString floatToStr(double value)
{
    if (!std::isfinite(value))
        return specialText(value);
    const Decimal d = toDecimal(value);
    if (d.isZero())
        return QStringLiteral("0");
    const QChar point = formatSettings().decimalSeparator;
    QString out;
    if (value < 0)
        out += u'-';
    const int exp10 = d.exponent - 1;
    if (exp10 >= -4 && exp10 < 15) {
        const std::string intPart = integerDigits(d);
        const std::string fracPart = fractionDigits(d);
        out += intPart.empty() ? QStringLiteral("0") : QString::fromLatin1(intPart);
        if (!fracPart.empty()) {
            out += point;
            out += QString::fromLatin1(fracPart);
        }
        return out;
    }
    out += QChar(u'0' + (d.digits[0] - '0'));
    if (d.digits.size() > 1) {
        out += point;
        out += QString::fromLatin1(d.digits.substr(1));
    }
    out += u'E';
    out += QString::number(exp10);
    return out;
}

std::optional<double> strToFloat(QStringView text)
{
    text = text.trimmed();
    const QChar point = formatSettings().decimalSeparator;
    std::string ascii;
    ascii.reserve(text.size());
    qsizetype i = 0;
    auto digitsFrom = [&]() {
        int count = 0;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
            ascii.push_back(char(text[i].unicode()));
            ++i;
            ++count;
        }
        return count;
    };
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ascii.push_back(char(text[i++].unicode()));
    int mantissaDigits = digitsFrom();
    if (i < text.size() && text[i] == point) {
        ascii.push_back('.');
        ++i;
        mantissaDigits += digitsFrom();
    }
    if (mantissaDigits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
            ascii.push_back(char(text[i++].unicode()));
        if (digitsFrom() == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    const char* begin = ascii.data() + (ascii.front() == '+' ? 1 : 0);
    double value = 0;
    const auto result = std::from_chars(begin, ascii.data() + ascii.size(), value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace talix::text
