#include "capture/CaptureLoader.h"

#include "capture/DirectBuild.h"
#include "capture/Vorm.h"

#include "nam/JsonText.h"
#include "nam/ModelFile.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace wendmark::nam::detail
{
namespace
{
using Json = nlohmann::json;

bool allFinite (const vorm::Decoded& decoded)
{
    for (const auto& tensor : decoded.tensors)
        for (const float v : tensor)
            if (! std::isfinite (v))
                return false;
    return true;
}

// A capture's text is outside input: nesting is bounded before the parser and every walk over
// the document sees it.
Json parseCaptureText (std::string_view text)
{
    if (! ::nam::json_nesting_within_limit (text))
        throw std::runtime_error ("Model file is nested deeper than " + std::to_string (::nam::max_json_nesting) + " levels");
    return Json::parse (text.begin(), text.end(), nullptr, true, false);
}

template <typename Build>
int buildNetworks (int requested, const ModelTraits& traits, NetworkPair& networks, Build build)
{
    const int count = traits.recurrent ? 2 : std::clamp (requested, 1, 2);
    NetworkPair built;
    for (int i = 0; i < count; ++i)
        built[static_cast<std::size_t> (i)] = build();
    networks = std::move (built);
    return count;
}
} // namespace

int loadNetworks (const void* data, std::size_t size, int requested, NetworkPair& networks, ModelTraits& traits)
{
    std::vector<std::uint8_t> unpacked;
    std::string_view text (static_cast<const char*> (data), data != nullptr ? size : 0);

    if (vorm::isVorm (data, size))
    {
        auto decoded = vorm::decode (data, size, vorm::loaderMaxWeights);
        if (! decoded)
            throw std::runtime_error ("vorm: not a capture");

        if (directBuildable (decoded->document))
        {
            if (! allFinite (*decoded))
                throw std::runtime_error ("vorm: a weight that is not finite");
            const auto found = modelTraits (decoded->document);
            const int count = buildNetworks (requested, found, networks, [&] { return buildDirect (*decoded); });
            traits = found;
            return count;
        }

        unpacked = vorm::unpack (data, size, vorm::maxUnpackedTextBytes);
        if (unpacked.empty())
            throw std::runtime_error ("vorm: not a capture");
        text = { reinterpret_cast<const char*> (unpacked.data()), unpacked.size() };
    }

    const auto document = parseCaptureText (text);
    unpacked = {};
    const auto found = modelTraits (document);
    const int count = buildNetworks (requested, found, networks, [&] { return ::nam::get_dsp (document); });
    traits = found;
    return count;
}
} // namespace wendmark::nam::detail
