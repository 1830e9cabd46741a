#include "capture/Vorm.h"

#include "capture/VormLayout.h"

#include "nam/JsonText.h"

#include <charconv>
#include <cstring>

namespace vorm
{
namespace
{
// A floating-point catalog value in fixed notation with six decimals (-18.5 is "-18.500000"),
// the same in every locale.
std::string fixedSixDecimals (double value)
{
    char buffer[400];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::fixed, 6);
    return result.ec == std::errc() ? std::string (buffer, result.ptr) : std::string();
}

std::string entryText (const nlohmann::json& value)
{
    switch (value.type())
    {
        case nlohmann::json::value_t::string:
            return value.get<std::string>();
        case nlohmann::json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case nlohmann::json::value_t::number_integer:
            return std::to_string (value.get<std::int64_t>());
        case nlohmann::json::value_t::number_unsigned:
            return std::to_string (value.get<std::uint64_t>());
        case nlohmann::json::value_t::number_float:
            return fixedSixDecimals (value.get<double>());
        default:
            return value.dump();
    }
}
} // namespace

bool isVorm (const void* data, std::size_t size) noexcept
{
    return data != nullptr && size >= 4 && std::memcmp (data, layout::magic, 4) == 0;
}

std::map<std::string, std::string> readMeta (const void* data, std::size_t size) noexcept
{
    try
    {
        const auto extension = layout::readExtension (static_cast<const std::uint8_t*> (data), size);
        if (extension.empty() || ! ::nam::json_nesting_within_limit (extension))
            return {};
        const auto catalog = nlohmann::json::parse (extension.begin(), extension.end(), nullptr, false, false);
        if (! catalog.is_object())
            return {};

        std::map<std::string, std::string> entries;
        for (const auto& [key, value] : catalog.items())
            entries.emplace (key, entryText (value));
        return entries;
    }
    catch (...)
    {
        return {};
    }
}
} // namespace vorm
