#include "nam/JsonNumbers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

namespace nam
{
namespace
{
[[noreturn]] void outOfRange (const nlohmann::json& value, const char* what)
{
    throw std::runtime_error (std::string (what) + " (" + value.dump() + ") is out of range");
}
} // namespace

int json_int (const nlohmann::json& value, const char* what)
{
    constexpr auto low = std::numeric_limits<int>::min();
    constexpr auto high = std::numeric_limits<int>::max();
    if (value.is_number_unsigned())
    {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t> (high))
            outOfRange (value, what);
    }
    else if (value.is_number_integer())
    {
        const auto number = value.get<std::int64_t>();
        if (number < low || number > high)
            outOfRange (value, what);
    }
    else if (value.is_number_float())
    {
        // Truncation toward zero must land inside the range; NaN fails both comparisons.
        const double number = value.get<double>();
        if (! (number > static_cast<double> (low) - 1.0 && number < static_cast<double> (high) + 1.0))
            outOfRange (value, what);
    }
    return value.get<int>();
}

float json_float (const nlohmann::json& value, const char* what)
{
    if (value.is_number())
    {
        const double number = value.get<double>();
        if (std::isfinite (number) && std::fabs (number) > static_cast<double> (std::numeric_limits<float>::max()))
            outOfRange (value, what);
    }
    return value.get<float>();
}
} // namespace nam
