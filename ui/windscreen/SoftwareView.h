#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace kestruneamp::tallowby
{
// What the software view reads of the windscreen for one frame.
struct SoftwareInputs
{
    int width = 0; // the glass's size in the screen's pixels
    int height = 0;
    float renderScale = 1.0f;
    int gear = 1;
    bool parked = false;
    float steer = 0.0f; // mouse and keys summed; clamped to -1 .. 1 here
    int look = 0;       // the scene's softwareLook, read when the world is made
};

// The landscape the windscreen draws on the CPU when the GPU view cannot run, in the manner of
// early-1990s voxel flight views: a wrapping 256 x 256 height map made by midpoint displacement,
// its shade map, a cloud ceiling, two ridge silhouettes on the horizon and a 256-colour palette,
// drawn far to near column by column at a low resolution (H rows, about 5.35 columns per row)
// into palette indices and converted to an image that the windscreen stretches with
// nearest-neighbour sampling. The camera glides forward at the gear's speed and strafes with the
// steering. Every inner loop is integer fixed point: 8.8 heights and colours, 16.16 map steps.
//
// Message thread. The world is made once, on the first frame, from a seed taken from the time of
// day (18.2 ticks a second since midnight), so windscreens made in the same tick show the same
// world; tests give their own seed and clock.
class SoftwareView
{
public:
    using Clock = std::function<double()>;             // monotonic seconds
    using SeedSource = std::function<std::uint32_t()>; // the world's first generator state

    explicit SoftwareView (Clock clock = {}, SeedSource seed = {});

    // Makes the world on the first call, follows the size and render scale, moves the camera by the
    // time since the last frame when `advance` (by nothing otherwise), draws one frame into the
    // image and updates `millis` and `frames`.
    void draw (bool advance, const SoftwareInputs& inputs);

    // The generator: (s x 171 + 11213) mod 53125 in 32-bit unsigned arithmetic.
    static std::uint32_t next (std::uint32_t state) noexcept;
    // Midpoint displacement of one square of a wrapping 256 x 256 byte map (255: not set yet),
    // drawing from the generator state.
    static void subdivideMap (std::uint8_t* map, int x, int y, int size, std::uint32_t& state) noexcept;
    // The world seed at a wall-clock time: 18.2 Hz timer ticks since midnight, masked to 15 bits.
    static std::uint32_t seedAt (double secondsSinceEpoch) noexcept;

    const juce::Image& image() const noexcept { return softwareImage; }
    const std::vector<std::uint8_t>& frameBytes() const noexcept { return bytes; }
    const std::array<juce::uint32, 256>& palette() const noexcept { return colours; }
    const std::array<std::uint8_t, 65536>& heightMap() const noexcept { return heights; }

    // The most rows whose picture has no more than these columns.
    static int rowsForColumns (int columns) noexcept { return std::max (0, static_cast<int> ((columns - 1) / (2.0 * columnsPerRow))); }

    int rows() const noexcept { return rowCount; }
    int columns() const noexcept { return columnCount; }
    int horizonRow() const noexcept { return horizon; }
    int rowsAbove() const noexcept { return skyRows; }
    int hazeRows() const noexcept { return haze; }
    bool generated() const noexcept { return worldMade; }

    // The camera: sideways and forward in sixteenths of a map cell, and the speed in cells a second.
    double posX = 1000.0;
    double posY = 1000.0;
    double speed = 2.0;

    float millis = -1.0f; // smoothed milliseconds a frame; the windscreen resets it
    int frames = 0;       // frames drawn since the windscreen's last once-a-second tick

private:
    static constexpr double columnsPerRow = 2.67255; // halved: the columns are twice a rounded half

    void makeWorld (int look);
    void makePalette();
    void makeRidges (std::uint32_t seed);
    void updateGeometry (const SoftwareInputs& inputs);
    void moveCamera (double dt, const SoftwareInputs& inputs);
    int cameraAltitude() const noexcept;
    void drawSky (int altitude);
    void drawRidges();
    void drawTerrain (int altitude);
    void writeImage();

    Clock clock;
    SeedSource seedSource;

    std::array<std::uint8_t, 65536> heights {};
    std::array<std::uint8_t, 65536> shades {};
    std::array<std::uint8_t, 65536> clouds {};
    std::array<float, 1024> ridgeNear {};
    std::array<float, 1024> ridgeFar {};
    std::array<juce::uint32, 256> colours {};
    std::vector<std::uint8_t> bytes;
    std::vector<int> columnRow;
    std::vector<int> columnColour;

    int rowCount = 0;
    int columnCount = 0;
    double aspect = -1.0;
    double scale = 1.0;
    int horizon = 0;
    int skyRows = 0;
    int haze = 0;

    int look = 0;
    std::uint8_t skyIndex = 0;
    double lastTick = 0.0;
    bool worldMade = false;

    juce::Image softwareImage;
};
} // namespace kestruneamp::tallowby
