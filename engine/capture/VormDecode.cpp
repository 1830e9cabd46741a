#include "capture/Vorm.h"

#include "capture/VormLayout.h"
#include "capture/VormWeights.h"

#include "nam/JsonText.h"

#include <utility>

namespace vorm
{
const std::vector<float>* Decoded::weightsOf (const nlohmann::json& value) const noexcept
{
    if (! value.is_object())
        return nullptr;
    const auto member = value.find ("weights");
    if (member == value.end() || ! member->is_number_integer())
        return nullptr;
    const auto index = weights::tensorIndex (*member, tensors.size());
    return index ? &tensors[*index] : nullptr;
}

bool Decoded::refill (nlohmann::json& target) const noexcept
{
    bool complete = true;
    try
    {
        weights::forEachReference (target, [&] (nlohmann::json& reference) {
            const auto index = weights::tensorIndex (reference, tensors.size());
            if (! index)
            {
                complete = false;
                return;
            }
            const auto& tensor = tensors[*index];
            auto values = nlohmann::json::array();
            values.get_ref<nlohmann::json::array_t&>().reserve (tensor.size());
            for (const float v : tensor)
                values.push_back (static_cast<double> (v));
            reference = std::move (values);
        });
    }
    catch (const std::exception&)
    {
        return false;
    }
    return complete;
}

std::optional<Decoded> decode (const void* data, std::size_t size, std::size_t maxWeights) noexcept
{
    try
    {
        const auto* bytes = static_cast<const std::uint8_t*> (data);
        const auto header = layout::readHeader (bytes, size);
        if (! header)
            return std::nullopt;
        const auto tables = layout::readTables (bytes, size, *header, maxWeights);
        if (! tables)
            return std::nullopt;

        if (! ::nam::json_nesting_within_limit (tables->text))
            return std::nullopt;
        Decoded decoded;
        decoded.document = nlohmann::json::parse (tables->text.begin(), tables->text.end(), nullptr, false, false);
        if (decoded.document.is_discarded())
            return std::nullopt;

        // Every reference becomes a copy of its tensor when networks are built from the result,
        // so each one counts against the limit.
        bool valid = true;
        std::size_t referenced = 0;
        weights::forEachReference (std::as_const (decoded.document), [&] (const nlohmann::json& reference) {
            const auto index = weights::tensorIndex (reference, tables->count);
            if (! index)
            {
                valid = false;
                return;
            }
            referenced += tables->sizeOf (static_cast<std::uint32_t> (*index));
            if (referenced > maxWeights)
                valid = false;
        });
        if (! valid)
            return std::nullopt;

        decoded.tensors.resize (tables->count);
        std::size_t first = 0;
        for (std::uint32_t i = 0; i < tables->count; ++i)
        {
            auto& tensor = decoded.tensors[i];
            tensor.resize (tables->sizeOf (i));
            layout::readElements (*header, *tables, first, tensor.size(), tensor.data());
            first += tensor.size();
        }
        return decoded;
    }
    catch (...)
    {
        return std::nullopt;
    }
}
} // namespace vorm
