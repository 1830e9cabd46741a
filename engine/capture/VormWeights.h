#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>

// The tensor references of a container's model text: object members named "weights" whose value
// is an integer, at any depth.
namespace vorm::weights
{
// The tensor an integer "weights" value names; empty for a negative index or one not below count.
inline std::optional<std::size_t> tensorIndex (const nlohmann::json& value, std::size_t count) noexcept
{
    std::uint64_t index = 0;
    if (value.is_number_unsigned())
        index = value.get<std::uint64_t>();
    else if (value.is_number_integer())
    {
        const auto signedIndex = value.get<std::int64_t>();
        if (signedIndex < 0)
            return std::nullopt;
        index = static_cast<std::uint64_t> (signedIndex);
    }
    else
        return std::nullopt;

    if (index >= count)
        return std::nullopt;
    return static_cast<std::size_t> (index);
}

// Calls visit on every integer "weights" member (as a reference to its value, changeable when
// Json is not const), walking object members and array elements at any depth. Documents come
// from text that passed the nesting check, which bounds the recursion.
template <typename Json, typename Visit>
void forEachReference (Json& value, Visit&& visit)
{
    if (value.is_object())
    {
        for (auto member = value.begin(); member != value.end(); ++member)
        {
            if (member.key() == "weights" && member.value().is_number_integer())
                visit (member.value());
            else
                forEachReference (member.value(), visit);
        }
    }
    else if (value.is_array())
    {
        for (auto& element : value)
            forEachReference (element, visit);
    }
}
} // namespace vorm::weights
