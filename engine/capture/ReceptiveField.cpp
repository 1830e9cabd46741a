#include "capture/ReceptiveField.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace wendmark::nam::detail
{
namespace
{
using Json = nlohmann::json;

constexpr std::int64_t fieldLimit = 2'147'483'647;
constexpr int maximumScanDepth = 32;

std::int64_t clampField (std::int64_t value) { return std::clamp<std::int64_t> (value, 0, fieldLimit); }

// The member of an object, or null when the value is no object or has no such member.
const Json* member (const Json& value, const char* name)
{
    if (! value.is_object())
        return nullptr;
    const auto found = value.find (name);
    return found == value.end() ? nullptr : &*found;
}

bool isArray (const Json* value) { return value != nullptr && value->is_array(); }
bool isObject (const Json* value) { return value != nullptr && value->is_object(); }

// A number as the rules read it: booleans as 0 or 1, integers within 32 bits, floating-point
// numbers within 32 bits truncated toward zero. Anything else is unreadable.
class NumberReader
{
public:
    bool unreadable = false;

    std::optional<std::int64_t> read (const Json& value)
    {
        if (value.is_boolean())
            return value.get<bool>() ? 1 : 0;
        if (value.is_number_unsigned())
        {
            if (value.get<std::uint64_t>() <= static_cast<std::uint64_t> (fieldLimit))
                return static_cast<std::int64_t> (value.get<std::uint64_t>());
        }
        else if (value.is_number_integer())
        {
            const auto v = value.get<std::int64_t>();
            if (v >= -fieldLimit - 1 && v <= fieldLimit)
                return v;
        }
        else if (value.is_number_float())
        {
            const double v = value.get<double>();
            if (v >= -2147483648.0 && v <= 2147483647.0)
                return static_cast<std::int64_t> (v);
        }
        unreadable = true;
        return std::nullopt;
    }
};

// The receptive field of the layer arrays, 0 when they declare none.
std::int64_t layerArrayField (const Json& layers, const Json& config, NumberReader& reader)
{
    std::int64_t total = 0;
    auto add = [&] (std::int64_t amount) { total = clampField (total + amount); };

    for (const auto& array : layers)
    {
        if (! array.is_object())
            continue;

        const Json* head = member (array, "head");
        if (const Json* headKernel = isObject (head) ? member (*head, "kernel_size") : nullptr)
            if (const auto k = reader.read (*headKernel); k && ! headKernel->is_boolean() && *k >= 2)
                add (*k - 1);

        const Json* dilations = member (array, "dilations");
        if (! isArray (dilations))
            continue;
        auto addPair = [&] (std::optional<std::int64_t> d, std::optional<std::int64_t> k) {
            if (d && k)
                add (std::max<std::int64_t> (*d, 0) * std::max<std::int64_t> (*k - 1, 0));
        };

        if (const Json* kernelSizes = member (array, "kernel_sizes"); isArray (kernelSizes))
        {
            const std::size_t pairs = std::min (dilations->size(), kernelSizes->size());
            for (std::size_t i = 0; i < pairs; ++i)
            {
                const auto d = reader.read ((*dilations)[i]);
                const auto k = reader.read ((*kernelSizes)[i]);
                addPair (d, k);
            }
        }
        else if (const Json* kernelSize = member (array, "kernel_size"))
        {
            if (const auto k = reader.read (*kernelSize))
                for (const auto& dilation : *dilations)
                    addPair (reader.read (dilation), k);
        }
    }

    const Json* head = member (config, "head");
    if (const Json* kernelSizes = isObject (head) ? member (*head, "kernel_sizes") : nullptr; isArray (kernelSizes))
        for (const auto& kernelSize : *kernelSizes)
            if (const auto k = reader.read (kernelSize))
                add (std::max<std::int64_t> (*k, 1) - 1);

    return total == 0 ? 0 : std::min<std::int64_t> (total, fieldLimit - 1) + 1;
}

// The field of a plain dilation list (ConvNet), 0 when there is none.
std::int64_t dilationField (const Json& dilations, NumberReader& reader)
{
    std::int64_t sum = 0;
    for (const auto& dilation : dilations)
        if (const auto d = reader.read (dilation))
            sum = clampField (sum + std::max<std::int64_t> (*d, 0));
    return sum == 0 ? 0 : std::min<std::int64_t> (sum, fieldLimit - 1) + 1;
}

bool looksLikeModel (const Json& value)
{
    return value.is_object()
           && (isObject (member (value, "config")) || isObject (member (value, "model")) || isArray (member (value, "layers"))
               || isArray (member (value, "dilations")) || isArray (member (value, "submodels"))
               || isObject (member (value, "condition_dsp")) || member (value, "receptive_field") != nullptr);
}

void visit (const std::string& name, const Json& value, bool (*isRead) (std::string_view), ScanCallback callback, void* context)
{
    if (isRead (name))
        return;
    if (looksLikeModel (value))
        callback (value, context);
    else if (name == "config" && value.is_object())
        callback (value, context);
    else if (value.is_array())
        for (const auto& element : value)
            if (looksLikeModel (element))
                callback (element, context);
}
} // namespace

bool isLinearArchitecture (const Json& value)
{
    const Json* architecture = member (value, "architecture");
    return architecture != nullptr && architecture->is_string() && architecture->get_ref<const std::string&>() == "Linear";
}

bool isLstmArchitecture (const Json& value)
{
    const Json* architecture = member (value, "architecture");
    return architecture != nullptr && architecture->is_string() && architecture->get_ref<const std::string&>() == "LSTM";
}

bool isReadConfigKey (std::string_view name)
{
    return name == "layers" || name == "dilations" || name == "head" || name == "receptive_field" || name == "condition_dsp"
           || name == "submodels";
}

bool isReadLayerKey (std::string_view name)
{
    return name == "dilations" || name == "kernel_sizes" || name == "kernel_size" || name == "head";
}

bool isReadSubmodelKey (std::string_view name) { return name == "model"; }

void scanUnplacedModels (const Json& config, ScanCallback callback, void* context)
{
    if (! config.is_object())
        return;

    for (const auto& [name, value] : config.items())
        visit (name, value, isReadConfigKey, callback, context);

    for (const char* key : { "layers", "submodels" })
    {
        const Json* entries = member (config, key);
        if (! isArray (entries))
            continue;
        const auto isRead = std::string_view (key) == "layers" ? isReadLayerKey : isReadSubmodelKey;
        for (const auto& entry : *entries)
            if (entry.is_object())
                for (const auto& [name, value] : entry.items())
                    visit (name, value, isRead, callback, context);
    }
}

namespace unplaced
{
void scanAny (const Json&, void* context) { *static_cast<bool*> (context) = true; }

void scanPred (const Json& value, void* context)
{
    auto& scan = *static_cast<PredicateScan*> (context);
    if (! scan.found && scan.depth < maximumScanDepth)
        scan.found = scan.predicate (value) || containsArchitecture (value, scan.predicate, scan.depth + 1);
}
} // namespace unplaced

int receptiveField (const Json& config, bool& uncertain)
{
    std::int64_t submodelField = 0;
    if (const Json* submodels = member (config, "submodels"); isArray (submodels))
        for (const auto& entry : *submodels)
        {
            const Json* model = member (entry, "model");
            if (const Json* modelConfig = isObject (model) ? member (*model, "config") : nullptr)
                submodelField = std::max<std::int64_t> (submodelField, receptiveField (*modelConfig, uncertain));
        }

    NumberReader reader;
    const Json* layers = member (config, "layers");
    const std::int64_t a = isArray (layers) ? layerArrayField (*layers, config, reader) : 0;

    const Json* dilations = member (config, "dilations");
    const std::int64_t b = isArray (dilations) ? dilationField (*dilations, reader) : 0;

    std::int64_t c = 0;
    if (const Json* declared = member (config, "receptive_field"))
        if (const auto v = reader.read (*declared); v && *v >= 2)
            c = *v - 1;
    c = std::max (c, b);

    bool unplacedModel = false;
    scanUnplacedModels (config, unplaced::scanAny, &unplacedModel);
    if ((a > 0 && c > 0) || reader.unreadable || unplacedModel)
        uncertain = true;

    std::int64_t d = 0;
    const Json* condition = member (config, "condition_dsp");
    if (isArray (layers) && isObject (condition))
        if (const Json* conditionConfig = member (*condition, "config"))
            d = receptiveField (*conditionConfig, uncertain);
    d = clampField (d + (a > 0 ? a : c));

    return static_cast<int> (std::max (d, submodelField));
}

bool containsArchitecture (const Json& config, ArchitecturePredicate predicate, int depth)
{
    const Json* condition = member (config, "condition_dsp");
    if (isArray (member (config, "layers")) && isObject (condition))
    {
        if (predicate (*condition))
            return true;
        if (const Json* conditionConfig = member (*condition, "config"); conditionConfig && containsArchitecture (*conditionConfig, predicate, depth))
            return true;
    }

    if (const Json* submodels = member (config, "submodels"); isArray (submodels))
        for (const auto& entry : *submodels)
        {
            const Json* model = member (entry, "model");
            if (model == nullptr)
                continue;
            if (predicate (*model))
                return true;
            if (const Json* modelConfig = member (*model, "config"); modelConfig && containsArchitecture (*modelConfig, predicate, depth))
                return true;
        }

    unplaced::PredicateScan scan { predicate, depth, false };
    scanUnplacedModels (config, unplaced::scanPred, &scan);
    return scan.found;
}
} // namespace wendmark::nam::detail
