#include "capture/RigJson.h"

#include <cmath>
#include <limits>

namespace wendmark::rigplayer
{
namespace
{
const Json* find (const Json& value, const char* key)
{
    if (! value.is_object())
        return nullptr;
    const auto it = value.find (key);
    return it == value.end() ? nullptr : &*it;
}
} // namespace

const Json& memberOf (const Json& value, const char* key)
{
    static const Json none;
    const auto* member = find (value, key);
    return member != nullptr ? *member : none;
}

bool hasMember (const Json& value, const char* key)
{
    return find (value, key) != nullptr;
}

std::string stringOr (const Json& value, const char* key, const std::string& fallback)
{
    const auto* member = find (value, key);
    return member != nullptr && member->is_string() ? member->get_ref<const std::string&>() : fallback;
}

int intOr (const Json& value, const char* key, int fallback)
{
    const auto* member = find (value, key);
    if (member == nullptr || ! member->is_number_integer())
        return fallback;

    const auto bits = member->is_number_unsigned() ? member->get<std::uint64_t>()
                                                   : static_cast<std::uint64_t> (member->get<std::int64_t>());
    return static_cast<int> (static_cast<std::uint32_t> (bits));
}

double doubleOr (const Json& value, const char* key, double fallback)
{
    const auto* member = find (value, key);
    return member != nullptr && member->is_number() ? member->get<double>() : fallback;
}

bool boolOr (const Json& value, const char* key, bool fallback)
{
    const auto* member = find (value, key);
    return member != nullptr && member->is_boolean() ? member->get<bool>() : fallback;
}

bool numberPair (const Json& value, const char* key, double& first, double& second)
{
    const auto* member = find (value, key);
    if (member == nullptr || ! member->is_array() || member->size() != 2 || ! (*member)[0].is_number()
        || ! (*member)[1].is_number())
        return false;

    first = (*member)[0].get<double>();
    second = (*member)[1].get<double>();
    return true;
}

void readFilterSpec (const Json& value, const char* key, FilterSpec& spec)
{
    const auto* member = find (value, key);
    if (member == nullptr || ! member->is_object())
        return;

    const double hz = doubleOr (*member, "hz", 0.0);
    const int slope = intOr (*member, "db_per_oct", 0);
    if (! (hz > 0.0) || hz == std::numeric_limits<double>::infinity() || slope <= 0)
        return;

    spec.hz = hz;
    spec.db_per_oct = slope;
    spec.placement = stringOr (*member, "placement", "post");
}

std::optional<int> integerIn (const Json& value, const char* key, std::int64_t low, std::int64_t high)
{
    const auto* member = find (value, key);
    if (member == nullptr || ! member->is_number_integer())
        return std::nullopt;

    if (member->is_number_unsigned())
    {
        const auto number = member->get<std::uint64_t>();
        if (high < 0 || number > static_cast<std::uint64_t> (high) || (low > 0 && number < static_cast<std::uint64_t> (low)))
            return std::nullopt;
        return static_cast<int> (number);
    }

    const auto number = member->get<std::int64_t>();
    if (number < low || number > high)
        return std::nullopt;
    return static_cast<int> (number);
}

std::optional<std::string> scalarText (const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_object() || value.is_array() || value.is_discarded())
        return std::nullopt;
    return value.dump();
}

TextMap scalarMembers (const Json& value, const char* key)
{
    TextMap entries;
    const auto* member = find (value, key);
    if (member == nullptr || ! member->is_object())
        return entries;

    for (const auto& [name, element] : member->items())
        if (auto text = scalarText (element))
            entries[name] = std::move (*text);
    return entries;
}

std::string httpsOr (const Json& value, const char* key)
{
    auto text = stringOr (value, key, {});
    return text.rfind ("https://", 0) == 0 ? text : std::string();
}

void readGrid (const Json& value, Grid& grid)
{
    const auto& member = memberOf (value, "grid");
    if (! member.is_object())
        return;
    grid.f_lo = doubleOr (member, "f_lo", 20.0);
    grid.f_hi = doubleOr (member, "f_hi", 20000.0);
    grid.points = intOr (member, "points", 0);
}

void readTrusted (const Json& value, Trusted& trusted)
{
    const auto& member = memberOf (value, "trusted");
    if (! member.is_object())
        return;
    trusted.lo_hz = doubleOr (member, "lo_hz", 0.0);
    trusted.hi_hz = doubleOr (member, "hi_hz", 0.0);
    trusted.lo_index = intOr (member, "lo_index", 0);
    trusted.hi_index = intOr (member, "hi_index", 0);
    trusted.span_db = doubleOr (member, "span_db", 0.0);
    trusted.levels = intOr (member, "levels", 0);
}

bool normsFollowSweep (const Json& value, int sweep)
{
    const auto& positions = memberOf (value, "positions");
    if (! positions.is_array())
        return true;

    for (const auto& position : positions)
        if (position.is_object() && hasMember (position, "norm") != (sweep >= 1))
            return false;
    return true;
}

std::vector<double> numbersOf (const Json& value, const char* key)
{
    std::vector<double> numbers;
    const auto& member = memberOf (value, key);
    if (member.is_array())
        for (const auto& element : member)
            if (element.is_number())
                numbers.push_back (element.get<double>());
    return numbers;
}
} // namespace wendmark::rigplayer
