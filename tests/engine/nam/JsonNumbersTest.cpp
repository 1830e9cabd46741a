#include "nam/JsonNumbers.h"

#include "FailureMessage.h"

#include <gtest/gtest.h>

using nam::testing::failureMessage;
using nlohmann::json;

TEST (JsonNumbers, numbersBeyondTheTargetRangeAreRefusedInsteadOfConverted)
{
    struct Case
    {
        json value;
        std::string result; // the int, or the start of the failure
    };
    const Case cases[] = {
        { 7, "7" },
        { -2147483648LL, "-2147483648" },
        { 2147483647u, "2147483647" },
        { 3.9, "3" },
        { -3.9, "-3" },
        { true, "1" },
        { 2147483648LL, "n (2147483648) is out of range" },
        { 18446744073709551615ull, "n (18446744073709551615) is out of range" },
        { -2147483649.5, "n (-2147483649.5) is out of range" },
        { 1e300, "n (1e+300) is out of range" },
        { json(), "[json.exception.type_error.302] type must be number, but is null" },
        { "3", "[json.exception.type_error.302] type must be number, but is string" },
    };
    for (const auto& c : cases)
    {
        std::string result;
        const auto failure = failureMessage ([&] { result = std::to_string (nam::json_int (c.value, "n")); });
        EXPECT_EQ (failure == "accepted" ? result : failure, c.result) << c.value.dump();
    }

    EXPECT_EQ (nam::json_float (json (0.25), "x"), 0.25f);
    EXPECT_EQ (failureMessage ([] { nam::json_float (json (1e39), "x"); }), "x (1e+39) is out of range");
    EXPECT_NE (failureMessage ([] { nam::json_float (json ("0.5"), "x"); }).find ("type_error"), std::string::npos);
}
