#include "cabir/synth/RecipeValues.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace cabir::synth;

TEST (RecipeValues, numbersAreTheLongestDecimalPrefixAndAnythingElseIsZero)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct
    {
        const char* text;
        double value;
    } cases[] {
        { "42", 42.0 },
        { "  12.5abc", 12.5 },
        { "\t7", 7.0 },
        { "+3", 3.0 },
        { "-.5", -0.5 },
        { "5.", 5.0 },
        { "1.5.3", 1.5 },
        { "1e3", 1000.0 },
        { "2E-2", 0.02 },
        { "1e", 1.0 }, // an exponent needs a digit
        { "1e+", 1.0 },
        { "1,5", 1.0 },  // a comma never makes a decimal point
        { "0x10", 0.0 }, // no hexadecimal
        { "inf", 0.0 },
        { "-inf", 0.0 },
        { "nan", 0.0 },
        { "infinity", 0.0 },
        { "abc", 0.0 },
        { "", 0.0 },
        { ".", 0.0 },
        { "-", 0.0 },
        { "1e999", inf },
        { "-1e999", -inf },
        { "1e-999", 0.0 },
        { "0.000000000000000000001e-400", 0.0 },
        { "1e99999999999999999999", inf },
        { "123456789012345678901234567890", 1.2345678901234568e29 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readRecipeNumber (c.text), c.value) << '"' << c.text << '"';
}

TEST (RecipeValues, listsSplitAtSpacesCommasAndSlashesButNotTabs)
{
    const struct
    {
        const char* text;
        std::vector<double> numbers;
    } cases[] {
        { "80/1/3, 450/0.8/-5", { 80, 1, 3, 450, 0.8, -5 } },
        { ",,1,, 2/", { 1, 2 } },
        { "1\t2, 3", { 1, 3 } },
        { "x, 4", { 0, 4 } },
        { "", {} },
        { " ", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (readRecipeNumberList (c.text), c.numbers) << '"' << c.text << '"';
}

TEST (RecipeValues, rangesSplitAtTheFirstTwoDots)
{
    const struct
    {
        const char* text;
        double low;
        double high;
    } cases[] {
        { "1200..7000", 1200, 7000 },
        { "-2..4", -2, 4 },
        { " -0.5 .. 0.5", -0.5, 0.5 },
        { "3000", 3000, 3000 },
        { "", 0, 0 },
        { "..3", 0, 3 },
        { "1...5", 1, 0.5 },
    };
    for (const auto& c : cases)
    {
        const auto range = readRecipeRange (c.text);
        EXPECT_EQ (range.low, c.low) << c.text;
        EXPECT_EQ (range.high, c.high) << c.text;
    }
}

TEST (RecipeValues, truncationToAnIntegerNeverOverflows)
{
    EXPECT_EQ (truncateToInt32 (16.9), 16);
    EXPECT_EQ (truncateToInt32 (-2.9), -2);
    EXPECT_EQ (truncateToInt32 (1e30), std::numeric_limits<int>::max());
    EXPECT_EQ (truncateToInt32 (-1e30), std::numeric_limits<int>::min());
    EXPECT_EQ (truncateToInt32 (std::numeric_limits<double>::infinity()), std::numeric_limits<int>::max());
    EXPECT_EQ (truncateToInt32 (std::numeric_limits<double>::quiet_NaN()), 0);
}
