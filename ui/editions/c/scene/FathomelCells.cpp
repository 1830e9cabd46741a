#include "editions/c/scene/FathomelGl.h"

#include "editions/c/scene/FathomelMath.h"
#include "windscreen/SceneHash.h"
#include "windscreen/SceneMath.h"

#include <cmath>

namespace kestruneamp::fathomel
{
namespace
{
using tallowby::hcell;

// Indices into HeightBounds.
enum : std::size_t
{
    minR,
    minG,
    minB,
    minA,
    maxR,
    maxG,
    maxB,
    maxA
};

// The upper bound of a kind's occupancy field over a cell's neighbourhood: a cell it rules out can
// never pass the vertex stage's own test.
double fieldBound (int kind, const HeightBounds& a, const HeightBounds& b, const HeightBounds& c)
{
    switch (kind)
    {
        case 1:
            return smoothstep (0.55, 0.70, b[maxR]);
        case 2:
            return smoothstep (0.58, 0.72, a[maxB]) * smoothstep (0.42, 0.70, c[maxG]);
        case 3:
            return smoothstep (0.50, 0.60, b[maxG]) * (1.0 - smoothstep (0.62, 0.72, b[minG]));
        case 4:
            return smoothstep (0.60, 0.75, a[maxR]) * smoothstep (0.45, 0.65, c[maxB]);
        case 5:
            return smoothstep (0.28, 0.40, b[maxG]) * (1.0 - smoothstep (0.42, 0.50, b[minG]));
        case 6:
            return smoothstep (0.62, 0.72, b[maxR]) * smoothstep (0.52, 0.75, c[maxG]);
        case 7:
            return smoothstep (0.50, 0.65, c[maxR]) * smoothstep (0.40, 0.60, b[maxB]);
        default:
            return 1.0;
    }
}
} // namespace

FathomelGl::FathomelGl (FathomelWorld& w) : world (w)
{
    const auto& flora = FathomelWorld::floraBounds();
    for (int kind = 0; kind < placedKindCount; ++kind)
    {
        const double s = placedKinds[static_cast<std::size_t> (kind)].largest;
        double f = 0.0, e = 0.0, t = 0.0;
        if (kind == 0)
        {
            f = 1.586, e = 1.52 * s, t = 1.22 * s;
        }
        else if (kind == 1)
        {
            f = 0.4148, e = 3.363 * s, t = 2.318 * s;
        }
        else if (kind == 2)
        {
            f = 0.482, e = 0.05, t = s;
        }
        else
        {
            const auto& [r, down, up] = flora[static_cast<std::size_t> (kind - firstFloraKind)];
            f = r + 0.463, e = down * s + 0.03, t = std::max (up, 0.05) * s;
        }
        boxes[static_cast<std::size_t> (kind)] = { s * f * 1.25 + 0.1, e * 1.25 + 0.1, t * 1.25 + 0.1 };
    }
    cellList.reserve (cellCapacity);
    for (std::size_t kind = 0; kind < cellWindows.size(); ++kind)
        cellWindows[kind].occupied.reserve (static_cast<std::size_t> (placedKinds[kind].window * placedKinds[kind].window));
    // Fine ranges: at most 40 near runs of two ranges in each of 80 block rows; coarse: 40 far runs.
    fineFirsts.reserve (6400);
    fineCounts.reserve (6400);
    coarseFirsts.reserve (3200);
    coarseCounts.reserve (3200);
    drawOffsets.reserve (6400);
}

bool FathomelGl::boxHidden (double x0, double x1, double y0, double y1, double z0, double z1) const
{
    for (int p = 0; p < planeCount; ++p)
    {
        const auto& plane = planes[static_cast<std::size_t> (p)];
        const double px = plane.a >= 0.0 ? x1 : x0, py = plane.b >= 0.0 ? y1 : y0, pz = plane.c >= 0.0 ? z1 : z0;
        if (plane.a * px + plane.b * py + plane.c * pz + plane.d < -0.05)
            return true;
    }
    return false;
}

void FathomelGl::evaluate (int kind, std::int32_t i, std::int32_t j, CellEntry& entry)
{
    const auto& k = placedKinds[static_cast<std::size_t> (kind)];
    ++evaluations;
    entry.i = i;
    entry.j = j;
    entry.occupied = false;
    const auto wi = static_cast<std::int32_t> (floorMod (i, k.modulus)), wj = static_cast<std::int32_t> (floorMod (j, k.modulus));
    const double r0 = hcell (wi, wj, k.occupancySalt);
    if (r0 > k.probability + 1e-5)
        return;
    const double x = (i + static_cast<double> (hcell (wi, wj, k.centreSaltX))) * k.cell;
    const double z = (j + static_cast<double> (hcell (wi, wj, k.centreSaltZ))) * k.cell;
    const auto a = world.heightBounds (x / 420.0, z / 420.0);
    const auto b = world.heightBounds (x / 96.0, z / 96.0);
    const auto c = world.heightBounds (x / 27.0, z / 27.0);
    if (r0 > fieldBound (kind, a, b, c) * k.probability + 1e-5)
        return;
    entry.occupied = true;
    auto& o = entry.object;
    o.i = i;
    o.j = j;
    o.x = x;
    o.z = z;
    o.floorMinimum = (a[minR] - 0.5) * 10.0 + (b[minB] - 0.5) * 2.6 + (c[minR] - 0.5) * 0.25 - 0.01;
    o.floorMaximum = (a[maxR] - 0.5) * 10.0 + (b[maxB] - 0.5) * 2.6 + 1.8 * smoothstep (0.45, 0.75, a[maxG]) * smoothstep (0.55, 0.95, c[maxA])
                     + (c[maxR] - 0.5) * 0.25 + 0.01;
    o.thin = k.thinSalt >= 0 && hcell (wi, wj, static_cast<std::uint32_t> (k.thinSalt)) < 0.5f ? 1 : 0;
}

void FathomelGl::listCells (int kind)
{
    const auto& k = placedKinds[static_cast<std::size_t> (kind)];
    auto& window = cellWindows[static_cast<std::size_t> (kind)];
    if (kind == 0)
        cellList.clear();
    const int n = k.window;
    const double reach = n * k.cell * 0.3;
    const double cx = world.x + reach * tallowby::sin (world.heading), cz = world.z - reach * tallowby::cos (world.heading);
    const auto i0 = static_cast<int> (std::floor (cx / k.cell)) - n / 2, j0 = static_cast<int> (std::floor (cz / k.cell)) - n / 2;

    if (window.kind != kind || window.i0 != i0 || window.j0 != j0 || window.occupied.empty())
    {
        if (window.kind != kind)
            window.entries.assign (static_cast<std::size_t> (n * n), CellEntry {});
        window.kind = kind;
        window.i0 = i0;
        window.j0 = j0;
        window.occupied.clear();
        for (int j = j0; j < j0 + n; ++j)
            for (int i = i0; i < i0 + n; ++i)
            {
                auto& entry = window.entries[static_cast<std::size_t> (floorMod (i, n) + floorMod (j, n) * n)];
                if (! (entry.valid && entry.i == i && entry.j == j))
                {
                    if (! world.generated)
                    {
                        // Every cell is empty until the world exists; nothing is kept that would
                        // hide its objects once it does.
                        entry.valid = false;
                        entry.occupied = false;
                        continue;
                    }
                    evaluate (kind, i, j, entry);
                    entry.valid = true;
                }
                if (entry.occupied)
                    window.occupied.push_back (entry.object);
            }
    }

    const double camX = std::floor (world.x), camZ = std::floor (world.z);
    const double thin = (1.0 - lowerBlend) * 250.0 + 40.0;
    const double thinReach = (thin + 0.01) * (thin + 0.01);
    const bool flora = kind >= firstFloraKind;
    const auto& box = boxes[static_cast<std::size_t> (kind)];
    const auto first = static_cast<int> (cellList.size());
    for (const auto& o : window.occupied)
    {
        const double dx = o.x - world.x, dz = o.z - world.z;
        const double d2 = dx * dx + dz * dz;
        if ((o.thin != 0 && d2 > thinReach) || (flora && d2 > 70.01 * 70.01))
            continue;
        const double x = o.x - camX, z = o.z - camZ;
        if (boxHidden (x - box.radius, x + box.radius, o.floorMinimum - box.below, o.floorMaximum + box.above, z - box.radius, z + box.radius))
            continue;
        cellList.push_back ({ o.i, o.j });
    }
    kindRanges[static_cast<std::size_t> (kind)] = { first, static_cast<int> (cellList.size()) - first };
}
} // namespace kestruneamp::fathomel
