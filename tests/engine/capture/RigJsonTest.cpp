#include "capture/RigJson.h"

#include <gtest/gtest.h>

using namespace wendmark::rigplayer;

namespace
{
Json member (const char* valueText)
{
    return Json::parse (std::string ("{\"m\": ") + valueText + "}");
}
} // namespace

TEST (RigJson, aMemberOfTheWrongTypeReadsAsAbsent)
{
    const struct
    {
        const char* value;
        int asInt;
        double asDouble;
        bool asBool;
        const char* asString;
    } cases[] = {
        // fallbacks: int -9, double -9.5, bool false, string "fb"
        { "7", 7, 7.0, false, "fb" },
        { "2.0", -9, 2.0, false, "fb" },
        { "1e3", -9, 1000.0, false, "fb" },
        { "4294967297", 1, 4294967297.0, false, "fb" }, // the low 32 bits
        { "-1", -1, -1.0, false, "fb" },
        { "\"7\"", -9, -9.5, false, "7" },
        { "true", -9, -9.5, true, "fb" },
        { "1", 1, 1.0, false, "fb" }, // 1 is no flag
        { "null", -9, -9.5, false, "fb" },
        { "[1]", -9, -9.5, false, "fb" },
        { "{}", -9, -9.5, false, "fb" },
    };

    for (const auto& c : cases)
    {
        const auto value = member (c.value);
        EXPECT_TRUE (hasMember (value, "m")) << c.value;
        EXPECT_EQ (intOr (value, "m", -9), c.asInt) << c.value;
        EXPECT_EQ (doubleOr (value, "m", -9.5), c.asDouble) << c.value;
        EXPECT_EQ (boolOr (value, "m", false), c.asBool) << c.value;
        EXPECT_EQ (stringOr (value, "m", "fb"), c.asString) << c.value;
    }

    EXPECT_FALSE (hasMember (member ("1"), "M"));
    EXPECT_FALSE (hasMember (Json::array ({ 1 }), "m"));
    EXPECT_EQ (intOr (Json ("m"), "m", 3), 3);
}

TEST (RigJson, numberPairsAreArraysOfExactlyTwoNumbers)
{
    for (const auto& [text, pair] : { std::pair { "[100, 200]", true }, { "[100]", false }, { "[1, 2, 3]", false }, { "[1, \"2\"]", false }, { "{\"a\": 1, \"b\": 2}", false } })
    {
        double first = -1.0, second = -2.0;
        EXPECT_EQ (numberPair (member (text), "m", first, second), pair) << text;
        EXPECT_EQ (first, pair ? 100.0 : -1.0) << text;
        EXPECT_EQ (second, pair ? 200.0 : -2.0) << text;
    }
}

TEST (RigJson, aFilterIsTakenWholeOnlyWithAPositiveCornerAndIntegerSlope)
{
    const struct
    {
        const char* text;
        double hz;
        int slope;
        const char* placement;
    } cases[] = {
        { "{\"hz\": 80, \"db_per_oct\": 12, \"placement\": \"pre\"}", 80.0, 12, "pre" },
        { "{\"hz\": 80, \"db_per_oct\": 12}", 80.0, 12, "post" },
        { "{\"hz\": 80, \"db_per_oct\": 12, \"placement\": 3}", 80.0, 12, "post" },
        { "{\"hz\": 80, \"db_per_oct\": 12.0}", 0.0, 0, "keep" },
        { "{\"hz\": 0, \"db_per_oct\": 12}", 0.0, 0, "keep" },
        { "{\"hz\": \"80\", \"db_per_oct\": 12}", 0.0, 0, "keep" },
        { "{\"hz\": 80, \"db_per_oct\": -6}", 0.0, 0, "keep" },
        { "[80, 12]", 0.0, 0, "keep" },
    };

    for (const auto& c : cases)
    {
        FilterSpec spec;
        spec.placement = "keep";
        readFilterSpec (member (c.text), "m", spec);
        EXPECT_EQ (spec.hz, c.hz) << c.text;
        EXPECT_EQ (spec.db_per_oct, c.slope) << c.text;
        EXPECT_EQ (spec.placement, c.placement) << c.text;
    }
}

TEST (RigJson, rangeRulesSeeTheWholeIntegerAndScalarsKeepTheirJsonText)
{
    EXPECT_EQ (integerIn (member ("5"), "m", 1, 5), 5);
    EXPECT_EQ (integerIn (member ("4294967297"), "m", 1, 5), std::nullopt); // low bits 1, whole value far out
    EXPECT_EQ (integerIn (member ("-4294967295"), "m", 1, 5), std::nullopt);
    EXPECT_EQ (integerIn (member ("18446744073709551615"), "m", -1, 1), std::nullopt);
    EXPECT_EQ (integerIn (member ("-1"), "m", -1, 1), -1);
    EXPECT_EQ (integerIn (member ("1.0"), "m", -1, 1), std::nullopt);

    EXPECT_EQ (scalarText (Json::parse ("3")), "3");
    EXPECT_EQ (scalarText (Json::parse ("0.5")), "0.5");
    EXPECT_EQ (scalarText (Json::parse ("true")), "true");
    EXPECT_EQ (scalarText (Json::parse ("null")), "null");
    EXPECT_EQ (scalarText (Json::parse ("\"x y\"")), "x y");
    EXPECT_EQ (scalarText (Json::parse ("[1]")), std::nullopt);
    EXPECT_EQ (scalarText (Json::parse ("{}")), std::nullopt);
}
