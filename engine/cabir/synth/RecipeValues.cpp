#include "cabir/synth/RecipeValues.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace cabir::synth
{
namespace
{
bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

// The blanks the C library skips in front of a number.
bool isLeadingBlank (char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

double readRecipeNumber (std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size() && isLeadingBlank (text[at]))
        ++at;

    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';

    // The mantissa, and with it the power of ten of its first significant digit, which tells an
    // overflow from an underflow when the conversion reports the number out of range.
    const auto mantissaStart = at;
    std::int64_t digitCount = 0;
    std::int64_t magnitude = 0;
    bool seenSignificant = false;
    bool afterPoint = false;
    for (; at < text.size(); ++at)
    {
        const char c = text[at];
        if (c == '.' && ! afterPoint)
        {
            afterPoint = true;
            continue;
        }
        if (! isDigit (c))
            break;
        ++digitCount;
        if (c != '0')
            seenSignificant = true;
        if (! afterPoint && seenSignificant)
            ++magnitude;
        else if (afterPoint && ! seenSignificant)
            --magnitude;
    }
    if (digitCount == 0)
        return 0.0;
    auto mantissaEnd = at;

    // An exponent counts only with at least one digit.
    std::int64_t exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E'))
    {
        auto e = at + 1;
        bool negativeExponent = false;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            negativeExponent = text[e++] == '-';
        if (e < text.size() && isDigit (text[e]))
        {
            for (; e < text.size() && isDigit (text[e]); ++e)
                exponent = std::min<std::int64_t> (exponent * 10 + (text[e] - '0'), 1000000000);
            if (negativeExponent)
                exponent = -exponent;
            mantissaEnd = e;
        }
    }

    double value = 0.0;
    const auto* first = text.data() + mantissaStart;
    const auto* last = text.data() + mantissaEnd;
    const auto [end, error] = std::from_chars (first, last, value, std::chars_format::general);
    if (error == std::errc::result_out_of_range)
        value = magnitude + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (error != std::errc() || end != last)
        value = 0.0;
    return negative ? -value : value;
}

std::vector<double> readRecipeNumberList (std::string_view text)
{
    std::vector<double> numbers;
    std::size_t start = 0;
    while (start <= text.size())
    {
        auto end = text.find_first_of (" ,/", start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            numbers.push_back (readRecipeNumber (text.substr (start, end - start)));
        start = end + 1;
    }
    return numbers;
}

RecipeRange readRecipeRange (std::string_view text)
{
    const auto dots = text.find ("..");
    if (dots == std::string_view::npos)
    {
        const auto number = readRecipeNumber (text);
        return { number, number };
    }
    return { readRecipeNumber (text.substr (0, dots)), readRecipeNumber (text.substr (dots + 2)) };
}

int truncateToInt32 (double value)
{
    if (std::isnan (value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return static_cast<int> (value);
}
} // namespace cabir::synth
