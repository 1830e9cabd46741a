#include "capture/ModelTraits.h"

#include "capture/ReceptiveField.h"

#include <algorithm>

namespace wendmark::nam::detail
{
namespace
{
using Json = nlohmann::json;

constexpr std::int64_t uncertainPrewarm = 48'000;
constexpr std::int32_t extraDrainSamples = 2048;

// 32-bit FNV-1a over the architecture's byte stream. Floating-point numbers count only as their
// kind, and "weights" and "metadata" members not at all, so that retrained or re-levelled
// captures of one architecture share a signature.
class SignatureHash
{
public:
    std::uint32_t value() const { return hash == 0 ? 1 : hash; }

    void member (const std::string& name, const Json& value)
    {
        text (Json (name).dump (-1, ' ', false, Json::error_handler_t::replace));
        separator();
        encode (value);
    }

private:
    void byte (std::uint8_t b)
    {
        hash ^= b;
        hash *= 16777619u;
    }

    void text (const std::string& s)
    {
        for (const char c : s)
            byte (static_cast<std::uint8_t> (c));
    }

    void separator() { byte (0xFF); }

    void encode (const Json& value)
    {
        if (value.is_number_float())
        {
            text ("f");
            separator();
        }
        else if (value.is_array())
        {
            text ("[");
            separator();
            for (const auto& element : value)
                encode (element);
            text ("]");
            separator();
        }
        else if (value.is_object())
        {
            text ("{");
            separator();
            for (const auto& [name, element] : value.items())
            {
                if (name == "weights" || name == "metadata")
                    continue;
                text (name);
                separator();
                encode (element);
            }
            text ("}");
            separator();
        }
        else
        {
            text (value.dump (-1, ' ', false, Json::error_handler_t::replace));
            separator();
        }
    }

    std::uint32_t hash = 2166136261u;
};

std::uint32_t architectureSignature (const Json& document)
{
    SignatureHash hash;
    if (document.is_object())
        for (const char* name : { "architecture", "config", "sample_rate" })
            if (const auto found = document.find (name); found != document.end())
                hash.member (name, *found);
    return hash.value();
}
} // namespace

ModelTraits modelTraits (const Json& document)
{
    ModelTraits traits;
    const Json* config = nullptr;
    if (document.is_object())
        if (const auto found = document.find ("config"); found != document.end())
            config = &*found;

    bool uncertain = false;
    if (config != nullptr)
    {
        const std::int64_t field = receptiveField (*config, uncertain);
        traits.prewarm = static_cast<std::int32_t> (std::min<std::int64_t> (field + (uncertain ? uncertainPrewarm : 0), 2'147'483'647));
    }

    const bool containsLinear = isLinearArchitecture (document) || (config != nullptr && containsArchitecture (*config, isLinearArchitecture));
    traits.extraDrain = containsLinear || uncertain ? extraDrainSamples : 0;

    traits.recurrent = isLstmArchitecture (document) || (config != nullptr && containsArchitecture (*config, isLstmArchitecture));
    traits.signature = architectureSignature (document);
    return traits;
}
} // namespace wendmark::nam::detail
