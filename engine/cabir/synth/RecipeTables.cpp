#include "cabir/synth/RecipeTables.h"

#include "BinaryData.h"
#include "GuitarCabData.h"

namespace cabir::synth
{
namespace
{
Table parseResource (const char* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    return parseTable (std::string_view (data, static_cast<std::size_t> (size)), {});
}

RecipeTables buildRecipeTables()
{
    int bassSize = 0;
    const char* bass = BinaryData::getNamedResource ("cabinets_txt", bassSize);
    int guitarSize = 0;
    const char* guitar = GuitarCabData::getNamedResource ("guitarcabinets_txt", guitarSize);
    return { parseResource (bass, bassSize), parseResource (guitar, guitarSize) };
}
} // namespace

const RecipeTables& recipeTables()
{
    static const RecipeTables tables = buildRecipeTables();
    return tables;
}
} // namespace cabir::synth
