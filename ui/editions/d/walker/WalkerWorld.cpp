// The walker's world generation: the value noise, the ground map with its mip chain, the detail
// map, the mushrooms of each cell, the gait and the shift of the world origin.
#include "editions/d/walker/WalkerWorld.h"

#include "windscreen/SceneHash.h"

#include <cmath>
#include <numbers>

namespace kestruneamp::cindral
{
using tallowby::hcell;

namespace
{
constexpr double twoPi = 2.0 * std::numbers::pi;

// One axis of a value-noise lookup: the two lattice indices around the point (wrapped into the
// period) and the quintic fade of the fraction between them.
struct Axis
{
    int i0 = 0;
    int i1 = 0;
    double fade = 0.0;
};

Axis axisAt (double t, int period)
{
    const double x = t * period;
    const double lattice = std::floor (x);
    const double f = x - lattice;
    Axis axis;
    axis.i0 = static_cast<int> (lattice) % period;
    if (axis.i0 < 0)
        axis.i0 += period;
    axis.i1 = (axis.i0 + 1) % period;
    axis.fade = f * f * f * (f * (6.0 * f - 15.0) + 10.0);
    return axis;
}

// Value noise in [0, 1] between the four hashed lattice corners.
double noiseAt (const Axis& x, const Axis& y, std::uint32_t seed)
{
    const double a = hcell (x.i0, y.i0, seed);
    const double b = hcell (x.i1, y.i0, seed);
    const double c = hcell (x.i0, y.i1, seed);
    const double d = hcell (x.i1, y.i1, seed);
    const double near = a + (b - a) * x.fade;
    const double far = c + (d - c) * x.fade;
    return near + (far - near) * y.fade;
}

// Octaves k = 0 .. of (2 noise(period0 2^k, seed0 + 7k) - 1) gain^k over the sum of gain^k.
template <typename Noise>
double fbmOf (Noise&& noise, int period0, int octaves, double gain, std::uint32_t seed0)
{
    double sum = 0.0, norm = 0.0, amplitude = 1.0;
    for (int k = 0; k < octaves; ++k)
    {
        sum += (2.0 * noise (period0 << k, seed0 + 7u * static_cast<std::uint32_t> (k)) - 1.0) * amplitude;
        norm += amplitude;
        amplitude *= gain;
    }
    return sum / norm;
}

// The lattice axes of every texel coordinate i / 512 for each period the ground map uses, so the
// map's loops only hash and blend.
class GroundAxes
{
public:
    GroundAxes()
    {
        for (std::size_t p = 0; p < periods.size(); ++p)
            for (int i = 0; i < groundTexels; ++i)
                axes[p * groundTexels + static_cast<std::size_t> (i)] = axisAt (static_cast<double> (i) / groundTexels, periods[p]);
    }

    const Axis& at (int period, int i) const
    {
        std::size_t p = 0;
        while (periods[p] != period)
            ++p;
        return axes[p * groundTexels + static_cast<std::size_t> (i)];
    }

    double noise (int column, int row, int period, std::uint32_t seed) const
    {
        return noiseAt (at (period, column), at (period, row), seed);
    }

private:
    static constexpr std::array<int, 8> periods { 3, 4, 6, 8, 16, 32, 64, 128 };
    std::vector<Axis> axes = std::vector<Axis> (periods.size() * groundTexels);
};

constexpr std::array<CapShape, 3> capShapes { {
    { 0.74, 0.46, { { { 1.0, -0.03 }, { 0.96, 0.04 }, { 0.84, 0.13 }, { 0.62, 0.21 }, { 0.34, 0.255 }, { 0.0, 0.27 } } }, { { { 1.0, -0.03 }, { 0.72, 0.0 }, { 0.4, 0.012 }, { 0.0, 0.01 } } }, 0.075 },
    { 0.62, 0.33, { { { 1.0, -0.12 }, { 0.97, -0.02 }, { 0.85, 0.12 }, { 0.62, 0.26 }, { 0.32, 0.35 }, { 0.0, 0.38 } } }, { { { 1.0, -0.12 }, { 0.75, -0.06 }, { 0.45, -0.02 }, { 0.0, 0.0 } } }, 0.07 },
    { 0.8, 0.62, { { { 1.0, 0.0 }, { 0.94, 0.045 }, { 0.72, 0.1 }, { 0.42, 0.135 }, { 0.18, 0.15 }, { 0.0, 0.155 } } }, { { { 1.0, 0.0 }, { 0.7, 0.025 }, { 0.38, 0.035 }, { 0.0, 0.02 } } }, 0.085 },
} };

// The cells the spark search visits over the three layers: (2 ceil(R / cell) + 1)^2 each.
constexpr std::array<double, 3> sparkRadii { 14.0, 46.0, 80.0 };

std::size_t sparkSearchCells()
{
    std::size_t cells = 0;
    for (std::size_t layer = 0; layer < mushroomLayers.size(); ++layer)
    {
        const auto reach = static_cast<std::size_t> (std::ceil (sparkRadii[layer] / mushroomLayers[layer].cellSize));
        cells += (2 * reach + 1) * (2 * reach + 1);
    }
    return cells;
}
} // namespace

const CapShape& capShape (int kind) noexcept
{
    return capShapes[static_cast<std::size_t> (((kind % 3) + 3) % 3)];
}

std::uint8_t detailSlopeByte (double difference) noexcept
{
    const double value = 381.0 * difference + 128.0;
    if (value < 1.0)
        return 1;
    if (value > 255.0)
        return 255;
    return static_cast<std::uint8_t> (value);
}

double wrapAngle (double angle) noexcept
{
    return angle - twoPi * std::floor ((angle + std::numbers::pi) / twoPi);
}

Obstacles::Obstacles()
    : x (capacity), z (capacity), radius (capacity), give (capacity), squeezable (capacity), dx (capacity), dz (capacity),
      distance2 (capacity), hard (capacity), soft (capacity), shrunk (capacity), near (capacity), touching (capacity)
{
    hardAt.fill (0.0);
    softAt.fill (0.0);
    score.fill (0.0);
}

WalkerWorld::WalkerWorld()
{
    legs[0].side = -1.0;
    legs[0].phaseOffset = 0.0;
    legs[1].side = 1.0;
    legs[1].phaseOffset = 1.0;
    sparkCandidates.reserve (sparkSearchCells());
}

void WalkerWorld::applyGait()
{
    const auto& gait = gaits[static_cast<std::size_t> (gaitIndex (gear))];
    cadence = tempo > 0.0 ? tempo / 60.0 * gait.beatsPerStep : gait.freeCadence;
    stride = gait.stride;
    speed = cadence * stride;
    sporesLevel = gait.sporesLevel;
    breath = 0.0;
}

void WalkerWorld::build()
{
    if (built)
        return;
    makeMaps();
    built = true;
    applyGait();
    step (0.0);
}

void WalkerWorld::makeMaps()
{
    const GroundAxes axes;
    const int n = groundTexels;
    std::vector<float> ground (static_cast<std::size_t> (n * n * 4));
    for (int row = 0; row < n; ++row)
    {
        for (int column = 0; column < n; ++column)
        {
            const auto noise = [&] (int period, std::uint32_t seed) { return axes.noise (column, row, period, seed); };
            const double ridge = 1.0 - std::abs (2.0 * noise (6, 3303) - 1.0);
            const double hills = noise (3, 2202);
            const double rolling = fbmOf (noise, 8, 5, 0.48, 1101);
            const double height = 3.5 * ridge * ridge + 9.0 * (2.0 * hills - 1.0) + 7.5 * rolling;

            const double d = std::clamp ((fbmOf (noise, 4, 3, 0.5, 4404) + 0.55) / 0.8, 0.0, 1.0);
            const double m = (2.0 * noise (32, 5505) - 1.0) + 0.5 * (2.0 * noise (64, 5512) - 1.0);

            float* texel = ground.data() + (static_cast<std::size_t> (row) * static_cast<std::size_t> (n) + static_cast<std::size_t> (column)) * 4;
            texel[0] = static_cast<float> (height);
            texel[1] = static_cast<float> (smoothstepOf (d));
            texel[2] = static_cast<float> (0.5 + m / 3.0);
            texel[3] = 1.0f;
        }
    }

    std::vector<std::vector<float>> levels;
    levels.reserve (groundLevelCount);
    levels.push_back (std::move (ground));
    for (int size = n / 2; size >= 1; size /= 2)
    {
        const auto& below = levels.back();
        const auto belowSize = static_cast<std::size_t> (size) * 2;
        std::vector<float> level (static_cast<std::size_t> (size * size * 4));
        for (std::size_t j = 0; j < static_cast<std::size_t> (size); ++j)
            for (std::size_t i = 0; i < static_cast<std::size_t> (size); ++i)
                for (std::size_t c = 0; c < 4; ++c)
                {
                    const auto at = [&] (std::size_t x, std::size_t y) { return static_cast<double> (below[(y * belowSize + x) * 4 + c]); };
                    const double sum = at (2 * i, 2 * j) + at (2 * i + 1, 2 * j) + at (2 * i, 2 * j + 1) + at (2 * i + 1, 2 * j + 1);
                    level[(j * static_cast<std::size_t> (size) + i) * 4 + c] = static_cast<float> (sum * 0.25);
                }
        levels.push_back (std::move (level));
    }
    groundLevels = std::move (levels);

    const int d = detailTexels;
    std::vector<double> w (static_cast<std::size_t> (d * d));
    for (int row = 0; row < d; ++row)
        for (int column = 0; column < d; ++column)
        {
            const double u = static_cast<double> (column) / d, v = static_cast<double> (row) / d;
            const auto noise = [&] (int period, std::uint32_t seed) { return noiseAt (axisAt (u, period), axisAt (v, period), seed); };
            w[static_cast<std::size_t> (row * d + column)] = 0.5 * fbmOf (noise, 4, 3, 0.5, 6606) + 0.5;
        }
    std::vector<std::uint8_t> detail (static_cast<std::size_t> (d * d * 4));
    for (int row = 0; row < d; ++row)
        for (int column = 0; column < d; ++column)
        {
            const auto at = [&] (int c, int r) { return w[static_cast<std::size_t> (((r + d) % d) * d + (c + d) % d)]; };
            auto* texel = detail.data() + static_cast<std::size_t> (row * d + column) * 4;
            texel[0] = detailSlopeByte (at (column + 1, row) - at (column - 1, row));
            texel[1] = detailSlopeByte (at (column, row + 1) - at (column, row - 1));
            texel[2] = static_cast<std::uint8_t> (255.0 * at (column, row));
            texel[3] = 255;
        }
    detailMap = std::move (detail);
}

double WalkerWorld::sampleLevel0 (double x, double z, int channel, double before) const
{
    if (! built)
        return before;
    const double tx = x * groundTexels / groundPeriod - 0.5;
    const double tz = z * groundTexels / groundPeriod - 0.5;
    const double fx0 = std::floor (tx), fz0 = std::floor (tz);
    const double fx = tx - fx0, fz = tz - fz0;
    const auto wrap = [] (double i) { return static_cast<std::size_t> (static_cast<long long> (i) & (groundTexels - 1)); };
    const std::size_t x0 = wrap (fx0), x1 = wrap (fx0 + 1.0), z0 = wrap (fz0), z1 = wrap (fz0 + 1.0);
    const auto& map = groundLevels.front();
    const auto at = [&] (std::size_t column, std::size_t row) {
        return static_cast<double> (map[(row * groundTexels + column) * 4 + static_cast<std::size_t> (channel)]);
    };
    const double near = at (x0, z0) + (at (x1, z0) - at (x0, z0)) * fx;
    const double far = at (x0, z1) + (at (x1, z1) - at (x0, z1)) * fx;
    return near + (far - near) * fz;
}

double WalkerWorld::groundAt (double x, double z) const
{
    return sampleLevel0 (x, z, 0, 0.0);
}

double WalkerWorld::densityAt (double x, double z) const
{
    return sampleLevel0 (x, z, 1, 1.0);
}

bool WalkerWorld::mushroomAt (int layer, int cellX, int cellZ, Mushroom& out) const
{
    const auto& row = mushroomLayers[static_cast<std::size_t> (layer)];
    const int p = ((cellX % row.period) + row.period) % row.period;
    const int q = ((cellZ % row.period) + row.period) % row.period;
    const auto salt = static_cast<std::uint32_t> (16 * layer + 100);
    const auto r = [&] (std::uint32_t k) { return static_cast<double> (hcell (p, q, salt + k)); };

    const double x = row.cellSize * (cellX + 0.12 + 0.76 * r (1));
    const double z = row.cellSize * (cellZ + 0.12 + 0.76 * r (2));
    if (row.presence * densityAt (x, z) < r (0))
        return false;

    Mushroom m;
    m.x = x;
    m.z = z;
    const double r3 = r (3);
    m.size = row.sizeMin + (row.sizeMax - row.sizeMin) * r3 * r3;
    m.shape = std::min (2, static_cast<int> (std::floor (3.0 * r (4))));
    const double r5 = r (5);
    m.hue = r5 < 0.42 ? 0 : r5 < 0.7 ? 1
                        : r5 < 0.94  ? 2
                                     : 3;
    m.phase = twoPi * r (6);
    m.rotation = twoPi * r (7);
    m.lean = 0.28 * (r (8) - 0.5);
    m.glow = (0.72 + 0.5 * r (9)) * (0.6 + 0.4 * std::min (1.0, m.size / 3.0));
    const auto& cap = capShape (m.shape);
    m.stemRadius = cap.stemFactor * 1.3087 * 0.946 * m.size;
    m.collisionRadius = m.stemRadius + (row.cellSize > 16.0 ? 9.0 : 3.2);
    m.capRadius = cap.radiusFactor * m.size;
    m.capHeight = cap.heightFactor * m.size;
    out = m;
    return true;
}

void gatherMushrooms (const WalkerWorld& world, int layer, int cellX0, int cellZ0, std::array<std::vector<float>, 3>& byShape)
{
    for (auto& shape : byShape)
        shape.clear();
    const int window = mushroomLayers[static_cast<std::size_t> (layer)].window;
    Mushroom m;
    for (int row = 0; row < window; ++row)
        for (int column = 0; column < window; ++column)
        {
            if (! world.mushroomAt (layer, cellX0 + column, cellZ0 + row, m))
                continue;
            const float instance[instanceFloats] = { static_cast<float> (m.x), static_cast<float> (m.z), static_cast<float> (m.size),
                                                     static_cast<float> (m.rotation), static_cast<float> (m.hue), static_cast<float> (m.phase),
                                                     static_cast<float> (m.glow), static_cast<float> (m.lean) };
            auto& target = byShape[static_cast<std::size_t> (m.shape)];
            target.insert (target.end(), instance, instance + instanceFloats);
        }
}

void WalkerWorld::shiftOrigin (double dx, double dz)
{
    for (auto& leg : legs)
        for (auto* point : { &leg.foot, &leg.liftOff, &leg.landing })
        {
            point->x += dx;
            point->z += dz;
        }
    const auto fx = static_cast<float> (dx), fz = static_cast<float> (dz);
    for (auto& burst : bursts)
    {
        burst.x += fx;
        burst.z += fz;
    }
    for (auto& print : footprints)
    {
        print.x += fx;
        print.z += fz;
    }
    for (auto& mark : turnMarks)
    {
        mark.x += dx;
        mark.z += dz;
    }
}
} // namespace kestruneamp::cindral
