// The software view's frame: geometry, camera, sky plane, haze, ridges, terrain and the image.
#include "windscreen/SoftwareView.h"

#include <algorithm>
#include <cmath>

namespace kestruneamp::tallowby
{
namespace
{
// x rounded to the nearest integer, halves away from zero (|x| < 2^31).
inline int nearest (double x) noexcept
{
    auto t = static_cast<int> (x);
    const double fraction = x - t;
    if (fraction >= 0.5)
        ++t;
    else if (fraction <= -0.5)
        --t;
    return t;
}

// The terrain's distances in cells: steps of 1 to 40, of 2 to 60, of 4 to 100.
constexpr std::array<int, 61> distances = [] {
    std::array<int, 61> d {};
    int n = 0;
    for (int i = 0; i <= 40; ++i)
        d[static_cast<std::size_t> (n++)] = i;
    for (int i = 42; i <= 60; i += 2)
        d[static_cast<std::size_t> (n++)] = i;
    for (int i = 64; i <= 100; i += 4)
        d[static_cast<std::size_t> (n++)] = i;
    return d;
}();

constexpr double gearSpeeds[] = { 2.0, 5.0, 10.0, 16.0 };

double wrapped (double position) noexcept
{
    position = std::fmod (position, 65536.0);
    return position < 0.0 ? position + 65536.0 : position;
}

// A profile interpolated linearly between its samples, each index clamped to the profile.
float profileAt (const std::array<float, 1024>& profile, double s) noexcept
{
    const double whole = std::trunc (s);
    const auto i0 = std::clamp (static_cast<int> (whole), 0, 1023);
    const auto i1 = std::clamp (static_cast<int> (whole) + 1, 0, 1023);
    const auto a = profile[static_cast<std::size_t> (i0)], b = profile[static_cast<std::size_t> (i1)];
    return static_cast<float> (a + (b - a) * (s - whole));
}
} // namespace

void SoftwareView::draw (bool advance, const SoftwareInputs& inputs)
{
    if (! worldMade)
        makeWorld (inputs.look);
    updateGeometry (inputs);

    const double now = clock();
    const double dt = advance ? std::clamp (now - lastTick, 0.0, 0.1) : 0.0;
    lastTick = now;
    moveCamera (dt, inputs);

    const double start = clock();
    const int altitude = cameraAltitude();
    drawSky (altitude);
    drawRidges();
    drawTerrain (altitude);
    writeImage();

    const auto ms = static_cast<float> ((clock() - start) * 1000.0);
    millis = millis < 0.0f ? ms : millis + (ms - millis) * 0.1f;
    ++frames;
}

void SoftwareView::updateGeometry (const SoftwareInputs& inputs)
{
    const int h = std::max (50, nearest (inputs.height * static_cast<double> (inputs.renderScale))) & ~1;
    const double newAspect = inputs.height == 0 ? 0.0 : static_cast<double> (inputs.width) / inputs.height;
    if (h == rowCount && newAspect == aspect)
        return;

    rowCount = h;
    aspect = newAspect;
    columnCount = 2 * nearest (columnsPerRow * h);
    scale = h / 200.0;
    horizon = h / 2;
    skyRows = h / 2 - std::max (1, nearest (scale));
    haze = std::min (h - h / 2, nearest (40.0 * scale));
    bytes.assign (static_cast<std::size_t> (columnCount) * static_cast<std::size_t> (rowCount), 0);
    columnRow.assign (static_cast<std::size_t> (columnCount), 0);
    columnColour.assign (static_cast<std::size_t> (columnCount), 0);
}

void SoftwareView::moveCamera (double dt, const SoftwareInputs& inputs)
{
    const double target = inputs.parked ? 0.0 : gearSpeeds[std::clamp (inputs.gear, 1, 4) - 1];
    speed += (target - speed) * (1.0 - std::exp (-dt / 0.28));
    const double steering = std::isnan (inputs.steer) ? 0.0 : std::clamp (static_cast<double> (inputs.steer), -1.0, 1.0);
    posY = wrapped (posY + speed * 16.0 * dt);
    posX = wrapped (posX + steering * 96.0 * dt);
}

// The camera's height: the map under it, interpolated with 4-bit fractions to 8.8, plus 25.
int SoftwareView::cameraAltitude() const noexcept
{
    const int cx = static_cast<int> (posX), cy = static_cast<int> (posY);
    const int mx = cx >> 4, my = cy >> 4, fx = cx & 15, fy = cy & 15;
    const auto at = [this] (int x, int y) { return static_cast<int> (heights[static_cast<std::size_t> ((y & 255) * 256 + (x & 255))]); };
    const int top = at (mx, my) * (16 - fx) + at (mx + 1, my) * fx;
    const int bottom = at (mx, my + 1) * (16 - fx) + at (mx + 1, my + 1) * fx;
    return std::min (top * (16 - fy) + bottom * fy, 0xe6ff) + 0x1900;
}

// The cloud ceiling above the horizon (lighter and flatter towards it), the horizon fill, and the
// haze band below the horizon (the horizon colour fading into the dark sky entries).
void SoftwareView::drawSky (int altitude)
{
    const int w = columnCount;
    const auto cx = static_cast<std::int64_t> (posX), cy = static_cast<std::int64_t> (posY);
    const std::int64_t p = (std::int64_t { 1 } << 27) + ((static_cast<std::int64_t> (65536 - altitude) * 1024) & ~std::int64_t { 0x1fff });
    const std::int64_t centre = nearest (w / 2 - 128.0 * scale);

    std::uint8_t remap[32];
    for (int r = 0; r < skyRows; ++r)
    {
        const int k = nearest (16.0 * r / std::max (skyRows - 1, 1));
        for (int c = 0; c < 32; ++c)
            remap[c] = static_cast<std::uint8_t> (64 + std::clamp (k + c / 2, 0, 31));

        const double dr = (horizon - r) / scale - 1.0;
        const auto z = static_cast<std::int64_t> (std::floor (static_cast<double> (p) / dr));
        const auto step = static_cast<std::int64_t> (std::floor (static_cast<double> (z) / (scale * 128.0)));
        const auto rowByte = static_cast<std::uint32_t> ((cy * 512 + z) * 256) >> 24;
        const std::uint8_t* cloudRow = clouds.data() + rowByte * 256;
        std::int64_t u = (cx * 512 - z) - step * centre;
        std::uint8_t* out = bytes.data() + static_cast<std::size_t> (r) * static_cast<std::size_t> (w);
        for (int x = 0; x < w; ++x, u += step)
            out[x] = remap[cloudRow[(u >> 16) & 255] - 64];
    }

    for (int r = skyRows; r < horizon; ++r)
        std::fill_n (bytes.data() + static_cast<std::size_t> (r) * static_cast<std::size_t> (w), w, skyIndex);

    for (int i = 0; i < haze; ++i)
    {
        const int index = std::min (63, ((altitude / 2 + 10) / (static_cast<int> (std::floor (i / scale)) + 4)) >> 7);
        std::fill_n (bytes.data() + static_cast<std::size_t> (horizon + i) * static_cast<std::size_t> (w), w, static_cast<std::uint8_t> (index));
    }
}

// The two ranges of hills rising from the haze band into the sky, far then near, each textured
// with a rotated, scaled copy of the shade map and lit brighter on slopes that rise to the right.
void SoftwareView::drawRidges()
{
    struct Pass
    {
        const std::array<float, 1024>* profile;
        double factor;
        int columnOffset, rowOffset, firstColour;
    };
    const Pass passes[] = { { &ridgeFar, 1.4, 0, 0, 194 }, { &ridgeNear, 0.9, 97, 61, 162 } };

    const int w = columnCount, h = rowCount, bandEnd = horizon + haze;
    for (const auto& pass : passes)
    {
        const auto& profile = *pass.profile;
        for (int x = 0; x < w; ++x)
        {
            const double s = x * 1023.0 / (std::max (w, 2) - 1);
            const double height = profileAt (profile, s) * h;
            if (height < 0.5)
                continue;
            const int top = std::max (0, nearest (skyRows - height));
            if (top >= bandEnd)
                continue;

            const double rise = (profileAt (profile, s + 24.0) - profileAt (profile, s - 24.0)) * h / (w * 48.0 / 1023.0);
            const int shade = nearest (std::clamp (rise, -1.0, 1.0) * 13.0) - 16;
            const double u = x / scale * pass.factor;
            for (int y = top; y < bandEnd; ++y)
            {
                const double v = (skyRows - y) / scale * pass.factor;
                const int a = nearest (0.8 * v + 0.6 * u + pass.columnOffset) & 255;
                const int b = nearest (0.8 * u - 0.6 * v + pass.rowOffset) & 255;
                bytes[static_cast<std::size_t> (y) * static_cast<std::size_t> (w) + static_cast<std::size_t> (x)] =
                    static_cast<std::uint8_t> (pass.firstColour + std::clamp (shades[static_cast<std::size_t> (b * 256 + a)] + shade, 0, 31));
            }
        }
    }
}

// The ground, far to near: each column remembers the screen row and colour of its last sample and
// fills the span down to a nearer sample that lands lower on the screen, with the colour moving
// linearly between the two. A nearer sample higher on the screen is a face turned away.
void SoftwareView::drawTerrain (int altitude)
{
    const int w = columnCount, h = rowCount;
    const int cx = static_cast<int> (posX), cy = static_cast<int> (posY);
    std::fill (columnRow.begin(), columnRow.end(), 32000);
    std::fill (columnColour.begin(), columnColour.end(), 0);

    int shadeColour[64];
    for (int entry = 60; entry >= 1; --entry)
    {
        const int d = distances[static_cast<std::size_t> (entry)];
        // Fog pulls distant ground towards the bright end of the terrain ramp.
        const double fog = 0.35 * d / 100.0;
        for (int v = 0; v < 64; ++v)
            shadeColour[v] = 98 + std::clamp (nearest ((v * 48 / 63) * (1.0 - fog) + 63.0 * fog), 0, 63);

        const std::int64_t z = 16 * d + (15 - (cy & 15));
        const std::int64_t baseRow = entry == 1 ? 32000 : static_cast<std::int64_t> (std::floor (scale * altitude / static_cast<double> (z))) + horizon;
        const std::int64_t factor = entry == 1 ? 0 : static_cast<std::int64_t> (std::floor (scale * 65536.0 / static_cast<double> (z)));
        const auto step = static_cast<std::int64_t> (std::floor (static_cast<double> (z) * 64.0 / scale));
        const std::int64_t x0 = static_cast<std::int64_t> (cx & 65535) * 4096 - step * (w / 2);
        const int mapRow = ((cy >> 4) + d) & 255;
        const std::uint8_t* heightRow = heights.data() + mapRow * 256;
        const std::uint8_t* shadeRow = shades.data() + mapRow * 256;

        std::int64_t sample = x0;
        for (int j = 0; j < w; ++j)
        {
            sample += step;
            const auto cell = static_cast<int> ((sample >> 16) & 255), following = (cell + 1) & 255;
            const auto fraction = static_cast<int> ((sample >> 9) & 127);
            const std::int64_t ground = (heightRow[cell] * (128 - fraction) + heightRow[following] * fraction) * 2;
            std::int64_t row = baseRow - ((ground * factor) >> 16);
            row = row < 0 ? -1 : std::min<std::int64_t> (row, h - 1);
            const int colour = (shadeColour[shadeRow[cell]] * (128 - fraction) + shadeColour[shadeRow[following]] * fraction) * 2;

            const int previous = columnRow[static_cast<std::size_t> (j)];
            columnRow[static_cast<std::size_t> (j)] = static_cast<int> (row);
            if (row > previous)
            {
                int c = columnColour[static_cast<std::size_t> (j)];
                const int colourStep = (colour - c) / static_cast<int> (row - previous);
                std::uint8_t* out = bytes.data() + static_cast<std::size_t> (previous + 1) * static_cast<std::size_t> (w) + static_cast<std::size_t> (j);
                for (auto y = previous + 1; y <= row; ++y, out += w, c += colourStep)
                    *out = static_cast<std::uint8_t> (c >> 8);
            }
            columnColour[static_cast<std::size_t> (j)] = colour;
        }
    }
}

void SoftwareView::writeImage()
{
    const int w = columnCount, h = rowCount;
    if (softwareImage.getWidth() != w || softwareImage.getHeight() != h)
        softwareImage = juce::Image (juce::Image::ARGB, w, h, false);

    const juce::Image::BitmapData data (softwareImage, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
    {
        auto* line = reinterpret_cast<juce::uint32*> (data.getLinePointer (y));
        const std::uint8_t* in = bytes.data() + static_cast<std::size_t> (y) * static_cast<std::size_t> (w);
        for (int x = 0; x < w; ++x)
            line[x] = colours[in[x]];
    }
}
} // namespace kestruneamp::tallowby
