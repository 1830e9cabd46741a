#include "capture/Vorm.h"

#include "capture/HalfFloat.h"
#include "capture/LittleEndian.h"
#include "capture/VormLayout.h"

#include "nam/JsonText.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace vorm
{
namespace
{
using Json = nlohmann::json;

// A catalog entry's text as the JSON value stored for it: "true" and "false" become booleans, a
// plain decimal number without a leading zero becomes an integer when it fits 64 bits, and every
// other text (007, the empty text, words) stays a string.
Json metaValue (const std::string& text)
{
    if (text == "true")
        return true;
    if (text == "false")
        return false;

    const bool digitsOnly = ! text.empty() && text.find_first_not_of ("0123456789") == std::string::npos;
    if (! digitsOnly || (text.size() > 1 && text[0] == '0'))
        return text;

    std::int64_t value = 0;
    for (const char c : text)
    {
        const int digit = c - '0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10)
            return text;
        value = value * 10 + digit;
    }
    return value;
}

bool isNumberArray (const Json& value)
{
    if (! value.is_array())
        return false;
    for (const auto& element : value)
        if (! element.is_number())
            return false;
    return true;
}

// Takes the "weights" arrays out of the document depth first (array elements in order, object
// members in ascending byte order of their names), replacing each by its tensor's index.
class WeightExtractor
{
public:
    std::vector<std::vector<float>> tensors;

    bool extract (Json& value)
    {
        if (value.is_object())
        {
            for (auto member = value.begin(); member != value.end(); ++member)
            {
                if (member.key() == "weights")
                {
                    if (member->is_number_integer())
                        return false; // already a container's model text
                    if (isNumberArray (*member))
                    {
                        if (! takeTensor (*member))
                            return false;
                        continue;
                    }
                }
                if (! extract (*member))
                    return false;
            }
        }
        else if (value.is_array())
        {
            for (auto& element : value)
                if (! extract (element))
                    return false;
        }
        return true;
    }

private:
    bool takeTensor (Json& member)
    {
        std::vector<float> tensor;
        tensor.reserve (member.size());
        for (const auto& element : member)
        {
            const auto v = static_cast<float> (element.get<double>());
            if (! std::isfinite (v))
                return false;
            tensor.push_back (v);
        }
        member = static_cast<std::uint64_t> (tensors.size());
        tensors.push_back (std::move (tensor));
        return true;
    }
};

std::string compactText (const Json& value)
{
    return value.dump (-1, ' ', false, Json::error_handler_t::strict);
}

bool fitsField (std::size_t value) { return value <= std::numeric_limits<std::uint32_t>::max(); }

// The elements in the file's encoding, each as its little-endian bytes.
bool encodeElements (const std::vector<std::vector<float>>& tensors, Encoding encoding, std::vector<std::uint32_t>& words)
{
    for (const auto& tensor : tensors)
        for (const float v : tensor)
        {
            if (encoding == Encoding::Float32)
            {
                words.push_back (std::bit_cast<std::uint32_t> (v));
                continue;
            }
            const auto half = halfFromFloat (v);
            if (! half)
                return false;
            words.push_back (*half);
        }
    return true;
}

void appendPayload (std::vector<std::uint8_t>& out, const std::vector<std::uint32_t>& words, std::size_t width, bool planes)
{
    if (planes)
    {
        for (std::size_t plane = 0; plane < width; ++plane)
            for (const auto word : words)
                out.push_back (static_cast<std::uint8_t> (word >> (8 * plane)));
        return;
    }
    for (const auto word : words)
        for (std::size_t byte = 0; byte < width; ++byte)
            out.push_back (static_cast<std::uint8_t> (word >> (8 * byte)));
}
} // namespace

std::vector<std::uint8_t> pack (const void* text, std::size_t size, const PackOptions& options) noexcept
{
    try
    {
        if (text == nullptr && size > 0)
            return {};
        const std::string_view source (static_cast<const char*> (text), size);
        if (! ::nam::json_nesting_within_limit (source))
            return {};
        auto document = Json::parse (source.begin(), source.end(), nullptr, false, false);
        if (document.is_discarded())
            return {};

        std::string extension;
        if (! options.meta.empty())
        {
            if (! document.is_object())
                return {};
            auto& metadata = document["metadata"];
            if (! metadata.is_object())
                metadata = Json::object();
            auto catalog = Json::object();
            for (const auto& [key, value] : options.meta)
            {
                metadata[key] = metaValue (value);
                catalog[key] = metaValue (value);
            }
            extension = compactText (catalog);
            if (extension.size() > layout::maxExtensionBytes)
                extension.clear();
        }

        WeightExtractor extractor;
        if (! extractor.extract (document))
            return {};
        const std::string modelText = compactText (document);

        if (options.encoding != Encoding::Float32 && options.encoding != Encoding::Float16)
            return {};
        std::vector<std::uint32_t> words;
        if (! encodeElements (extractor.tensors, options.encoding, words))
            return {};

        if (! fitsField (modelText.size()) || ! fitsField (extractor.tensors.size()))
            return {};
        for (const auto& tensor : extractor.tensors)
            if (! fitsField (tensor.size()))
                return {};

        const std::size_t width = layout::elementBytes (options.encoding);
        std::vector<std::uint8_t> out;
        out.reserve (14 + extension.size() + modelText.size() + 4 * extractor.tensors.size() + width * words.size());
        out.insert (out.end(), std::begin (layout::magic), std::end (layout::magic));
        out.push_back (layout::writtenVersion);
        out.push_back (0);
        out.push_back (static_cast<std::uint8_t> (options.encoding));
        out.push_back (options.bytePlanes ? layout::bytePlanesFlag : 0);
        out.push_back (static_cast<std::uint8_t> (extension.size()));
        out.push_back (static_cast<std::uint8_t> (extension.size() >> 8));
        out.insert (out.end(), extension.begin(), extension.end());
        kestruneamp::appendUint32Le (out, static_cast<std::uint32_t> (modelText.size()));
        out.insert (out.end(), modelText.begin(), modelText.end());
        kestruneamp::appendUint32Le (out, static_cast<std::uint32_t> (extractor.tensors.size()));
        for (const auto& tensor : extractor.tensors)
            kestruneamp::appendUint32Le (out, static_cast<std::uint32_t> (tensor.size()));
        appendPayload (out, words, width, options.bytePlanes);
        return out;
    }
    catch (...)
    {
        return {};
    }
}
} // namespace vorm
