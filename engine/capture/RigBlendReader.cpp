#include "capture/RigToneReader.h"

namespace wendmark::rigplayer
{
namespace
{
// A negative integer turns the dry path over; anything else leaves it as it is.
int polarityOf (const Json& element)
{
    const auto& member = memberOf (element, "polarity");
    return member.is_number_integer() && ! member.is_number_unsigned() && member.get<std::int64_t>() < 0 ? -1 : 1;
}

// False drops the blend: named positions each need both gains.
bool readPositions (const Json& element, Blend& blend)
{
    const auto& positions = memberOf (element, "positions");
    if (! positions.is_array())
        return true;

    for (const auto& item : positions)
    {
        if (! item.is_object())
            continue;

        Blend::Position position;
        position.value = stringOr (item, "value", {});
        position.label = stringOr (item, "label", {});
        if (blend.sweep >= 1)
            position.norm = doubleOr (item, "norm", 0.0);
        else if (! hasMember (item, "dry_db") || ! hasMember (item, "wet_db"))
            return false;

        position.dry_db = doubleOr (item, "dry_db", -120.0);
        position.wet_db = doubleOr (item, "wet_db", 0.0);

        if (! position.value.empty())
            blend.positions.push_back (std::move (position));
    }
    return true;
}
} // namespace

bool readBlends (const Json& unit, std::vector<Blend>& blends)
{
    blends.clear();

    const auto& elements = memberOf (unit, "blend");
    if (! elements.is_array())
        return true;

    for (const auto& element : elements)
    {
        if (! element.is_object())
            continue;

        Blend blend;
        blend.name = stringOr (element, "name", {});
        blend.sweep = intOr (element, "sweep", 0);
        blend.reference = stringOr (element, "reference", {});
        blend.dry_end = stringOr (element, "dry_end", {});
        blend.default_ = stringOr (element, "default", {});
        blend.law = stringOr (element, "law", "linear");
        blend.gains_measured = boolOr (element, "gains_measured", false);
        blend.polarity = polarityOf (element);
        blend.operating_point = scalarMembers (element, "operating_point");
        readTrusted (element, blend.trusted);
        readGrid (element, blend.grid);
        blend.dry_level_db = doubleOr (element, "dry_level_db", 0.0);
        blend.dry = numbersOf (element, "dry");

        if (! normsFollowSweep (element, blend.sweep))
            return false;

        if (readPositions (element, blend) && ! blend.name.empty() && ! blend.positions.empty())
            blends.push_back (std::move (blend));
    }
    return true;
}
} // namespace wendmark::rigplayer
