#include "cabir/Vocabulary.h"

#include "cabir/State.h"

#include <algorithm>

namespace kestruneamp::device::Cabinets
{
namespace
{
bool contains (const std::vector<std::string>& ids, const std::string& id)
{
    return std::find (ids.begin(), ids.end(), id) != ids.end();
}
} // namespace

int Vocabulary::boxIndex (std::string_view id) const
{
    for (std::size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].id == id)
            return static_cast<int> (i);
    return -1;
}

std::int32_t Vocabulary::ownBack (const Box& box) const
{
    if (contains (closedBoxes, box.id))
        return 0;
    if (contains (openBoxes, box.id))
        return 2;
    if (contains (halfBoxes, box.id))
        return 3;
    return 1;
}

Vocabulary::Size Vocabulary::maxBoxSize() const
{
    Size size;
    for (const auto& box : boxes)
    {
        size.width = std::max (size.width, box.width);
        size.height = std::max (size.height, box.height);
    }
    return size;
}

bool hasBox (const std::vector<Vocabulary::Box>& boxes, const cabir::State& state)
{
    return std::any_of (boxes.begin(), boxes.end(), [&state] (const Vocabulary::Box& box) { return box.id == state.box; });
}
} // namespace kestruneamp::device::Cabinets
