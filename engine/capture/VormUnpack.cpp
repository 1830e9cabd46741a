#include "capture/Vorm.h"

#include "capture/VormLayout.h"
#include "capture/VormWeights.h"

#include "nam/JsonText.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace vorm
{
namespace
{
using Json = nlohmann::json;

// Room after the header for everything besides the model text: tables and payload may add this
// much before a file is refused unread.
constexpr std::size_t tableAllowance = 4096;

struct TextLimitReached
{
};

// Collects compact JSON text and stops the writer as soon as the text grows past the limit, so
// that a document that would print too long never occupies more than the limit.
class BoundedText : public nlohmann::detail::output_adapter_protocol<char>
{
public:
    BoundedText (std::vector<std::uint8_t>& out, std::size_t limit) : out (out), limit (limit) {}

    void write_character (char c) override { write_characters (&c, 1); }

    void write_characters (const char* s, std::size_t length) override
    {
        if (length > limit - out.size())
            throw TextLimitReached {};
        out.insert (out.end(), s, s + length);
    }

private:
    std::vector<std::uint8_t>& out;
    std::size_t limit;
};

// Every element of a refilled array prints as at least three characters ("0.0") and a separator,
// so a document whose references add up to more than a quarter of the limit in elements cannot
// fit it; refusing it before the arrays are built keeps their memory within the limit too.
bool referencesCanFit (const Json& document, const Decoded& decoded, std::size_t maxTextBytes)
{
    std::size_t referenced = 0;
    bool fits = true;
    vorm::weights::forEachReference (document, [&] (const Json& reference) {
        const auto index = vorm::weights::tensorIndex (reference, decoded.tensors.size());
        if (index)
        {
            referenced += decoded.tensors[*index].size();
            if (referenced > maxTextBytes / 4)
                fits = false;
        }
    });
    return fits;
}
} // namespace

std::vector<std::uint8_t> unpack (const void* data, std::size_t size, std::size_t maxTextBytes) noexcept
{
    try
    {
        const auto* bytes = static_cast<const std::uint8_t*> (data);
        const auto header = layout::readHeader (bytes, size);
        if (! header)
            return {};
        const std::size_t body = size - header->bodyOffset;
        if (body > maxTextBytes && body - maxTextBytes > tableAllowance)
            return {};

        const auto tables = layout::readTables (bytes, size, *header, std::numeric_limits<std::size_t>::max());
        if (! tables)
            return {};

        std::vector<float> elements (tables->elements);
        layout::readElements (*header, *tables, 0, elements.size(), elements.data());
        for (const float v : elements)
            if (! std::isfinite (v))
                return {};

        if (! ::nam::json_nesting_within_limit (tables->text))
            return {};
        Decoded decoded;
        decoded.document = Json::parse (tables->text.begin(), tables->text.end(), nullptr, false, false);
        if (decoded.document.is_discarded())
            return {};

        decoded.tensors.resize (tables->count);
        auto next = elements.cbegin();
        for (std::uint32_t i = 0; i < tables->count; ++i)
        {
            const auto end = next + tables->sizeOf (i);
            decoded.tensors[i].assign (next, end);
            next = end;
        }
        elements.clear();
        elements.shrink_to_fit();

        if (! referencesCanFit (decoded.document, decoded, maxTextBytes))
            return {};
        auto document = std::move (decoded.document);
        if (! decoded.refill (document))
            return {};
        decoded.tensors.clear();

        std::vector<std::uint8_t> text;
        nlohmann::detail::serializer<Json> writer (std::make_shared<BoundedText> (text, maxTextBytes), ' ',
                                                   Json::error_handler_t::strict);
        writer.dump (document, false, false, 0);
        return text;
    }
    catch (...)
    {
        return {};
    }
}
} // namespace vorm
