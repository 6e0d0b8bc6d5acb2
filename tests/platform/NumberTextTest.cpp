/*
 * Tests for number text that ignores the process locale. FormatC formats like printf, and
 * ParseDoubleC, AtofC and AtoiC parse like strtod and atoi, always with '.' as the decimal point.
 * FormatFixedC and FormatExponentC round halves away from zero on a double's shortest decimal
 * text. Random trials compare parsing with strtod bit for bit, and fixed formatting with printf
 * wherever no half is near.
 */
#include "platform/NumberText.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <gtest/gtest.h>

TEST(NumberText, FormattingIgnoresTheProcessLocale)
{
    const std::string underC = FormatC("%13.8lf|%e|%g|%5.3lf km", 25.28273345, 3.14159, 0.0001234, 1.5);
    EXPECT_EQ(underC, "  25.28273345|3.141590e+00|0.0001234|1.500 km");

    // When CCommaLocale is active, snprintf writes a comma, as the next assert checks; where it
    // cannot be made active, the test is skipped.
    CCommaLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "localedef cannot build a comma-decimal locale here";
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the test locale must really use a comma";
    // Under the comma locale the same call must give the same text as before, and parsing must
    // still read '.' as the point.
    EXPECT_EQ(FormatC("%13.8lf|%e|%g|%5.3lf km", 25.28273345, 3.14159, 0.0001234, 1.5), underC);
    EXPECT_DOUBLE_EQ(ParseDoubleC("25.5"), 25.5);
    // AtofC stops at the first character that cannot continue the number, so 'xyz' is ignored.
    EXPECT_DOUBLE_EQ(AtofC("-1.25e2xyz"), -125.0);
}

TEST(NumberText, ParsingReadsTheLongestNumberPrefix)
{
    struct Case {
        const char* text;
        double value;
        size_t consumed;
    };
    // consumed counts the characters read, including leading spaces; with no number both it and
    // the value are 0. '1,5' stops at the comma, and '0x10' reads only its leading 0.
    const Case cases[] = {
        {"  12.5abc", 12.5, 6}, {"-0.5", -0.5, 4}, {"1e3", 1000.0, 3}, {"abc", 0.0, 0},
        {"", 0.0, 0},           {"1,5", 1.0, 1},   {".5", 0.5, 2},     {"0x10", 0.0, 1},
    };
    for (const Case& c : cases) {
        // The start value 99 shows whether the function sets used even when nothing is read.
        size_t used = 99;
        EXPECT_DOUBLE_EQ(ParseDoubleC(c.text, &used), c.value) << c.text;
        EXPECT_EQ(used, c.consumed) << c.text;
    }
    EXPECT_EQ(AtoiC(" -42x"), -42);
    // Values past the int range saturate at the largest and smallest int instead of wrapping.
    EXPECT_EQ(AtoiC("99999999999"), 2147483647);
    EXPECT_EQ(AtoiC("-99999999999"), -2147483647 - 1);
    EXPECT_EQ(AtoiC("x1"), 0);
}

TEST(NumberText, PlainDecimalsParseBitForBitAsStrtodDoes)
{
    std::mt19937 random(42);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> length(1, 18);
    for (int n = 0; n < 20000; ++n) {
        // Each text has an optional sign, then 1 to 18 digits with a point at any position (a
        // position equal to the digit count means no point), and sometimes trailing spaces.
        std::string text = n % 3 == 0 ? "-" : n % 7 == 0 ? "+" : "";
        const int digits = length(random);
        const int point = std::uniform_int_distribution<int>(0, digits)(random);
        for (int i = 0; i < digits; ++i) {
            if (i == point)
                text += '.';
            text += static_cast<char>('0' + digit(random));
        }
        text += n % 5 == 0 ? "  " : "";
        size_t used = 0;
        const double value = ParseDoubleC(text, &used);
        char* end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        // memcmp compares bit patterns, so even the sign of a zero must match strtod.
        ASSERT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << text;
        ASSERT_EQ(used, static_cast<size_t>(end - text.c_str())) << text;
    }
    size_t used = 0;
    // A sign with no digits reads nothing.
    EXPECT_EQ(ParseDoubleC("-", &used), 0.0);
    EXPECT_EQ(used, 0u);
    // '1.e' reads only '1.', since an 'e' with no digits after it is not an exponent.
    EXPECT_EQ(ParseDoubleC("1.e", &used), 1.0);
    EXPECT_EQ(used, 2u);
    EXPECT_EQ(ParseDoubleC("1.5E-1", &used), 0.15);
    EXPECT_EQ(used, 6u);
}

TEST(NumberText, HalvesRoundAwayFromZeroOnTheDecimalTheUserSees)
{
    struct Case {
        double value;
        int decimals;
        const char* fixed;
    };
    // A half on the last shown decimal rounds up in magnitude, judged on the double's shortest
    // decimal rather than its exact binary value, so 2.675 gives 2.68 though its double lies just
    // below. A result that rounds to zero loses its minus sign.
    const Case cases[] = {
        {0.5, 0, "1"},
        {1.5, 0, "2"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {-0.5, 0, "-1"},
        {0.125, 2, "0.13"}, // exact in binary
        {-0.125, 2, "-0.13"},
        {0.375, 2, "0.38"},
        {2.675, 2, "2.68"}, // its double lies just below 2.675
        {1.005, 2, "1.01"},
        {0.045, 2, "0.05"},
        {1.0049, 2, "1.00"},
        {0.1 + 0.2, 2, "0.30"},
        {9.995, 2, "10.00"},
        {99.5, 0, "100"},
        {3.14159, 2, "3.14"},
        {1234.56, 1, "1234.6"},
        {0.000005, 5, "0.00001"},
        {1e-7, 2, "0.00"},
        {0.0, 2, "0.00"},
        {-0.004, 2, "0.00"}, // zero has no sign
        {-0.0, 0, "0"},
        {7, 3, "7.000"},
        {1e22, 0, "10000000000000000000000"},
        {123456789012345678.0, 0, "123456789012345680"},
        {4503599627370494.5, 0, "4503599627370495"},
        {-4503599627370494.5, 0, "-4503599627370495"},
        // A double that takes 17 digits is rounded on all of them.
        {-338926.64184158493, 8, "-338926.64184158"},
        {std::nextafter(2.675, 0.0), 2, "2.67"},
        // Past its shortest decimal a double shows zeros, not its binary tail.
        {1.0 / 3, 18, "0.333333333333333300"},
        {0.1, 20, "0.10000000000000000000"},
        // Negative decimals mean 6, as printf's.
        {1.5, -1, "1.500000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFixedC(c.value, c.decimals), c.fixed) << c.value << " " << c.decimals;
    // Infinities come out as 'inf' and '-inf', whatever number of decimals is asked.
    EXPECT_EQ(FormatFixedC(std::numeric_limits<double>::infinity(), 2), "inf");
    EXPECT_EQ(FormatFixedC(-std::numeric_limits<double>::infinity(), 0), "-inf");

    // The mantissa rounds the same way and is followed by an upper-case E and at least two
    // exponent digits. 9.9999995 rounds to 10.00000, so the exponent goes up by one.
    const Case exponents[] = {
        {3.14159, 5, "3.14159E+00"},
        {1.234565, 5, "1.23457E+00"}, // its double lies just below
        {2.5, 0, "3E+00"},
        {-2.5, 0, "-3E+00"},
        {9.9999995, 5, "1.00000E+01"},
        {0.0, 3, "0.000E+00"},
        {-0.00125, 1, "-1.3E-03"},
        {6.02e23, 5, "6.02000E+23"},
        {1.5e-300, 5, "1.50000E-300"},
        {1.0 / 3, 16, "3.3333333333333330E-01"},
    };
    for (const Case& c : exponents)
        EXPECT_EQ(FormatExponentC(c.value, c.decimals), c.fixed) << c.value << " " << c.decimals;
}

TEST(NumberText, RoundedTextsAreThoseOfPrintfAwayFromHalvesAndReadBackWhole)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> magnitude(-6, 7);
    std::uniform_int_distribution<int> decimals(0, 6);
    int compared = 0;
    for (int n = 0; n < 20000; ++n) {
        // Magnitudes span 1e-6 to 1e7, with the sign alternating.
        const double value = std::pow(10.0, magnitude(random)) * (n % 2 ? -1 : 1);
        // Enough decimals for every digit: the text reads back as the double.
        const std::string whole = FormatFixedC(value, 24);
        ASSERT_EQ(ParseDoubleC(whole), value) << whole;
        // Fewer, up to 14 digits in all: printf's wherever no half is near.
        const int d = decimals(random);
        // Four extra digits show what follows the last kept decimal. '500' or '499' in the first
        // three of them means a near half, where printf rounds the exact binary value and
        // FormatFixedC does not, so those trials are skipped.
        const std::string wide = FormatC("%.*f", d + 4, value);
        const std::string next = wide.substr(wide.size() - 4, 3);
        if (next == "500" || next == "499")
            continue;
        ++compared;
        std::string expected = FormatC("%.*f", d, value);
        // printf keeps the minus on a result that rounds to zero, such as '-0.00', but
        // FormatFixedC does not, so the expected text drops it.
        if (expected[0] == '-' && expected.find_first_not_of("-0.") == std::string::npos)
            expected.erase(0, 1);
        ASSERT_EQ(FormatFixedC(value, d), expected) << value << " " << d;
    }
    // At least 19000 of the 20000 trials must be compared, which keeps the skipped near-halves
    // rare.
    EXPECT_GT(compared, 19000);
}
