#include "editions/c/scene/FathomelGl.h"

#include "editions/c/scene/FathomelMath.h"
#include "windscreen/SceneMath.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::fathomel
{
namespace
{
// The floor lattice: 160 x 160 fine cells of 1.5 m (960 indices a row), or 80 x 80 coarse cells
// over 2 x 2 of them (480 indices a row), 42 m ahead of the camera.
constexpr int fineRowIndices = 960;
constexpr int coarseRowIndices = 480;
constexpr int blocks = 80; // 3 m blocks a row, at the lower rung
constexpr int chunks = 20; // 12 m chunks of 8 cells a row, at the top rung
constexpr int rowsOfCells = 160;

// The distance from v to the range [low, high]; 0 inside it.
double outside (double v, double low, double high)
{
    return std::max ({ 0.0, low - v, v - high });
}
} // namespace

void FathomelGl::addDrawRange (std::vector<int>& firsts, std::vector<int>& counts, int first, int count, int gap)
{
    if (! firsts.empty() && first - (firsts.back() + counts.back()) <= gap)
    {
        counts.back() = first + count - firsts.back();
        return;
    }
    firsts.push_back (first);
    counts.push_back (count);
}

FathomelGl::FloorFrame FathomelGl::buildFloorLists()
{
    fineFirsts.clear();
    fineCounts.clear();
    coarseFirsts.clear();
    coarseCounts.clear();

    const double v = lowerBlend;
    const double step = v > 0.0 ? 3.0 : 1.5;
    const double fx = tallowby::sin (world.heading), fz = -tallowby::cos (world.heading);
    const double ox = std::floor ((0.35 * 120.0 * fx + world.x) / step) * step - 120.0;
    const double oz = std::floor ((0.35 * 120.0 * fz + world.z) / step) * step - 120.0;
    const double camX = std::floor (world.x), camZ = std::floor (world.z);
    const double fracX = world.x - camX, fracZ = world.z - camZ;
    const double left = ox - camX, top = oz - camZ;

    FloorFrame frame;
    frame.levelOrigin = { left, top };
    if (v > 0.0)
    {
        const double k = (1.0 - v) * 250.0 + 45.0;
        frame.morph = { k - 15.0, k };
        const double farFrom = (k + 0.01) * (k + 0.01);
        for (int j = 0; j < blocks; ++j)
        {
            const double z0 = top + 3.0 * j, z1 = z0 + 3.0;
            const double dz = outside (fracZ, z0, z1);
            int runStart = -1;
            bool runFar = false;
            const auto endRun = [&] (int last) {
                const int blocksInRun = last - runStart + 1;
                if (runFar)
                {
                    addDrawRange (coarseFirsts, coarseCounts, coarseRowIndices * j + 6 * runStart, 6 * blocksInRun, 0);
                }
                else
                {
                    addDrawRange (fineFirsts, fineCounts, 2 * fineRowIndices * j + 12 * runStart, 12 * blocksInRun, 0);
                    addDrawRange (fineFirsts, fineCounts, 2 * fineRowIndices * j + fineRowIndices + 12 * runStart, 12 * blocksInRun, 0);
                }
                runStart = -1;
            };
            for (int i = 0; i < blocks; ++i)
            {
                const double x0 = left + 3.0 * i, x1 = x0 + 3.0;
                if (boxHidden (x0, x1, floorMinimum, floorMaximum, z0, z1))
                {
                    if (runStart >= 0)
                        endRun (i - 1);
                    continue;
                }
                const double dx = outside (fracX, x0, x1);
                const bool far = farFrom <= dx * dx + dz * dz;
                if (runStart >= 0 && far != runFar)
                    endRun (i - 1);
                if (runStart < 0)
                {
                    runStart = i;
                    runFar = far;
                }
            }
            if (runStart >= 0)
                endRun (blocks - 1);
        }
    }
    else
    {
        frame.morph = { 999999.0, 1000000.0 };
        for (int j = 0; j < rowsOfCells; ++j)
        {
            const double z0 = top + 1.5 * j, z1 = z0 + 1.5;
            int firstSeen = -1, lastSeen = -1;
            for (int c = 0; c < chunks; ++c)
            {
                const double x0 = left + 12.0 * c;
                if (boxHidden (x0, x0 + 12.0, floorMinimum, floorMaximum, z0, z1))
                    continue;
                if (firstSeen < 0)
                    firstSeen = c;
                lastSeen = c;
            }
            if (firstSeen >= 0)
                addDrawRange (fineFirsts, fineCounts, fineRowIndices * j + 48 * firstSeen, 48 * (lastSeen - firstSeen + 1), 144);
        }
    }
    return frame;
}

void FathomelGl::measureFloor()
{
    floorMinimum = floorMaximum = 0.0;
    const auto& map = world.heightMap;
    if (map.empty())
        return;
    std::array<double, 4> low { 1e30, 1e30, 1e30, 1e30 }, high { -1e30, -1e30, -1e30, -1e30 };
    for (std::size_t i = 0; i + 4 <= map.size(); i += 4)
        for (std::size_t ch = 0; ch < 4; ++ch)
        {
            low[ch] = std::min (low[ch], static_cast<double> (map[i + ch]));
            high[ch] = std::max (high[ch], static_cast<double> (map[i + ch]));
        }
    floorMinimum = (low[0] - 0.5) * 10.0 + (low[2] - 0.5) * 2.6 + (low[0] - 0.5) * 0.25 - 0.01;
    floorMaximum = (high[0] - 0.5) * 10.0 + (high[2] - 0.5) * 2.6 + 1.8 * smoothstep (0.55, 0.95, high[3]) * smoothstep (0.45, 0.75, high[1])
                   + (high[0] - 0.5) * 0.25 + 0.01;
}
} // namespace kestruneamp::fathomel
