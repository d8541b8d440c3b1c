#include "SettingsGuard.h"

#include "text/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace talix::text;

namespace {

struct FormatCase {
    const char* name;
    const char* format;
    double value;
    char decimal;
    char thousand;
    const char* expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class FormatFloatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatTest, printsExpectedText)
{
    const FormatCase& c = GetParam();
    SettingsGuard guard(QChar(c.decimal), QChar(c.thousand));
    EXPECT_EQ(formatFloat(QString::fromUtf8(c.format), c.value).toStdString(), c.expected)
        << "format " << c.format << " value " << c.value;
}

const FormatCase kFormatCases[] = {
    {"money_positive_comma_decimal", "#,0.00;(#,0.00)", 1234.5, ',', '.', "1.234,50"},
    {"money_negative_in_parentheses", "#,0.00;(#,0.00)", -1234.5, ',', '.', "(1.234,50)"},
    {"money_zero", "#,0.00;(#,0.00)", 0, ',', '.', "0,00"},
    {"money_half_cent_rounds_up", "#,0.00;(#,0.00)", 0.005, ',', '.', "0,01"},
    {"money_just_below_half_cent", "#,0.00;(#,0.00)", 0.00499, ',', '.', "0,00"},
    {"money_negative_half_cent_rounds_away", "#,0.00;(#,0.00)", -0.005, ',', '.', "(0,01)"},
    {"money_tiny_negative_prints_zero_not_parentheses", "#,0.00;(#,0.00)", -0.001, ',', '.', "0,00"},
    {"money_decimal_shortest_form_rounds_half_up", "#,0.00;(#,0.00)", 1.005, ',', '.', "1,01"},
    {"money_sum_drift_is_hidden", "#,0.00;(#,0.00)", 0.1 + 0.2, ',', '.', "0,30"},
    {"money_carry_into_new_group", "#,0.00;(#,0.00)", 999999.995, ',', '.', "1.000.000,00"},
    {"money_large", "#,0.00;(#,0.00)", 123456789012.34, ',', '.', "123.456.789.012,34"},
    {"money_very_large", "#,0.00;(#,0.00)", 1e20, ',', '.', "100.000.000.000.000.000.000,00"},
    {"money_dot_decimal_comma_thousands", "#,0.00;(#,0.00)", 1234567.891, '.', ',', "1,234,567.89"},
    {"money_below_one", "#,0.00;(#,0.00)", 0.5, ',', '.', "0,50"},
    {"weight_three_decimals", "#,0.000;(#,0.000)", 18250.1234, ',', '.', "18.250,123"},
    {"weight_negative", "#,0.000;(#,0.000)", -0.0005, ',', '.', "(0,001)"},
    {"weight_zero", "#,0.000;(#,0.000)", 0, ',', '.', "0,000"},
    {"literal_prefix_count", "Total:,0", 1234, ',', '.', "Total:1.234"},
    {"literal_prefix_small", "Total:,0", 7, ',', '.', "Total:7"},
    {"literal_prefix_negative_sign_at_digits", "Total:,0", -1234, ',', '.', "Total:-1.234"},
    {"plain_two_decimals", "0.00", 3.14159, ',', '.', "3,14"},
    {"plain_no_section_for_negative_uses_minus", "0.00", -2.5, ',', '.', "-2,50"},
    {"grouping_hash_pattern", "#,##0.00", 1234567.5, '.', ',', "1,234,567.50"},
    {"grouping_hash_pattern_small", "#,##0.00", 12, '.', ',', "12.00"},
    {"optional_decimals_dropped", "0.##", 1, '.', ',', "1"},
    {"optional_decimals_kept", "0.##", 1.5, '.', ',', "1.5"},
    {"optional_integer_digit", "#.##", 0.25, '.', ',', ".25"},
    {"forced_integer_digits", "000", 7, '.', ',', "007"},
    {"integer_overflows_placeholders", "0", 12345.6, '.', ',', "12346"},
    {"zero_section_used", "0.00;-0.00;'nada'", 0, '.', ',', "nada"},
    {"zero_section_for_value_rounding_to_zero", "0.0;(0.0);zero", 0.01, '.', ',', "zero"},
    {"quoted_literal_keeps_specifiers", "'#0.'0.0", 2.25, '.', ',', "#0.2.3"},
    {"double_quoted_literal", "\"US$ \"#,0.00", 1500, ',', '.', "US$ 1.500,00"},
    {"semicolon_inside_quotes_is_literal", "'a;b'0", 5, '.', ',', "a;b5"},
    {"scientific", "0.00E+00", 12345, '.', ',', "1.23E+04"},
    {"scientific_negative_exponent", "0.0E-0", 0.00012, '.', ',', "1.2E-4"},
    {"empty_format_is_default_text", "", 1234.5, ',', '.', "1234,5"},
};

INSTANTIATE_TEST_SUITE_P(Table, FormatFloatTest, testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct DefaultCase {
    const char* name;
    double value;
    const char* expected;
};

class FloatToStrTest : public testing::TestWithParam<DefaultCase> {};

TEST_P(FloatToStrTest, printsShortestExactText)
{
    SettingsGuard guard(u',', u'.');
    EXPECT_EQ(floatToStr(GetParam().value).toStdString(), GetParam().expected);
}

const DefaultCase kDefaultCases[] = {
    {"integer", 12, "12"},
    {"fraction_uses_decimal_separator", 1234.5, "1234,5"},
    {"negative", -0.25, "-0,25"},
    {"no_binary_noise", 0.1, "0,1"},
    {"sum_keeps_its_exact_digits", 0.1 + 0.2, "0,30000000000000004"},
    {"zero", 0, "0"},
    {"negative_zero", -0.0, "0"},
    {"small_still_plain", 0.0001, "0,0001"},
    {"smaller_goes_exponent", 0.000015, "1,5E-5"},
    {"large_goes_exponent", 1e20, "1E20"},
    {"largest_plain", 123456789012345.0, "123456789012345"},
    {"infinity", std::numeric_limits<double>::infinity(), "INF"},
};

INSTANTIATE_TEST_SUITE_P(Table, FloatToStrTest, testing::ValuesIn(kDefaultCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StrToFloat, readsWithTheDecimalSeparatorOfTheSettings)
{
    SettingsGuard guard(u',', u'.');
    EXPECT_EQ(strToFloat(u"1234,5"), 1234.5);
    EXPECT_EQ(strToFloat(u"  -7 "), -7.0);
    EXPECT_EQ(strToFloat(u"+3,"), 3.0);
    EXPECT_EQ(strToFloat(u"1,5E3"), 1500.0);
    EXPECT_EQ(strToFloat(u"1.234,5"), std::nullopt) << "thousands separators are refused";
    EXPECT_EQ(strToFloat(u"1234.5"), std::nullopt) << "the other separator is no decimal point";
    EXPECT_EQ(strToFloat(u""), std::nullopt);
    EXPECT_EQ(strToFloat(u","), std::nullopt);
    EXPECT_EQ(strToFloat(u"12a"), std::nullopt);
    EXPECT_EQ(strToFloat(u"1E"), std::nullopt);
    EXPECT_EQ(strToFloat(u"1e999"), std::nullopt);
}

TEST(StrToFloat, roundTripsDefaultText)
{
    SettingsGuard guard(u',', u'.');
    for (double v : {0.1, 1234.5678, -98765.4321, 1e-7, 3.0e21}) {
        const auto back = strToFloat(floatToStr(v));
        ASSERT_TRUE(back.has_value()) << v;
        EXPECT_EQ(*back, v);
    }
}

TEST(FormatSettings, changesReachTheNextCall)
{
    SettingsGuard guard(u',', u'.');
    EXPECT_EQ(formatFloat(u"#,0.00", 1234.5), u"1.234,50");
    formatSettings().decimalSeparator = u'.';
    formatSettings().thousandSeparator = u' ';
    EXPECT_EQ(formatFloat(u"#,0.00", 1234.5), u"1 234.50");
}

} // namespace
