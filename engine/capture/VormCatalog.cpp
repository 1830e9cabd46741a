#include "capture/VormCatalog.h"

#include "nam/JsonText.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>

namespace kestruneamp::device
{
namespace
{
constexpr std::size_t extensionStart = 10; // magic, version, reserved, encoding, flags, length

std::string entryText (const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    if (value.is_number_unsigned())
        return std::to_string (value.get<std::uint64_t>());
    if (value.is_number_integer())
        return std::to_string (value.get<std::int64_t>());
    if (value.is_number_float())
        return std::to_string (value.get<double>()); // fixed, six decimals
    return value.dump();
}
} // namespace

wendmark::rigplayer::TextMap readVormCatalog (const void* data, std::size_t size)
{
    wendmark::rigplayer::TextMap entries;
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (bytes == nullptr || size < extensionStart || std::memcmp (bytes, "VORM", 4) != 0 || bytes[4] < 2)
        return entries;

    const std::size_t length = bytes[8] | (static_cast<std::size_t> (bytes[9]) << 8);
    if (length == 0 || length > size - extensionStart)
        return entries;

    try
    {
        const std::string text (reinterpret_cast<const char*> (bytes + extensionStart), length);
        if (! nam::json_nesting_within_limit (text))
            return entries;

        const auto extension = nlohmann::json::parse (text, nullptr, false, false);
        if (extension.is_object())
            for (const auto& [key, value] : extension.items())
                entries[key] = entryText (value);
    }
    catch (...)
    {
        entries.clear();
    }
    return entries;
}
} // namespace kestruneamp::device
