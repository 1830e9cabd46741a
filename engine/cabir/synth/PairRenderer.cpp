#include "cabir/synth/PairRenderer.h"

#include "cabir/synth/Render.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <future>
#include <limits>
#include <numbers>
#include <utility>

namespace cabir::synth
{
PairRenderer::PairRenderer (Model modelToRun) : model (std::move (modelToRun)) {}

void PairRenderer::useTable (const Table& chosen)
{
    if (table == &chosen)
        return;
    clear();
    table = &chosen;
}

std::vector<double> PairRenderer::runModel (const Cab& cab, std::uint32_t n) const
{
    return model ? model (cab, n) : render (cab, n);
}

const std::vector<double>& PairRenderer::cachedRender (Slot slot, const std::string& key, const Cab& cab,
                                                       std::uint32_t n)
{
    auto& slotKey = slot == Slot::a ? keyA : keyB;
    auto& slotIr = slot == Slot::a ? irA : irB;
    if (slotKey != key)
    {
        // The key goes in only with its response, so a model that throws leaves a miss behind.
        auto ir = runModel (cab, n);
        ++runs;
        slotIr = std::move (ir);
        slotKey = key;
    }
    return slotIr;
}

PairRenderer::Responses PairRenderer::mixed (const std::string& newKeyA, const Cab& cabA, const std::string& newKeyB,
                                             const Cab& cabB, std::uint32_t n)
{
    if (newKeyA != keyA && newKeyB != keyB)
    {
        // Should microphone a throw, the future's destructor still waits for microphone b.
        auto second = std::async (std::launch::async, [this, &cabB, n] { return runModel (cabB, n); });
        auto first = runModel (cabA, n);
        ++runs;
        irA = std::move (first);
        keyA = newKeyA;
        auto ir = second.get();
        ++runs;
        irB = std::move (ir);
        keyB = newKeyB;
    }
    const auto& a = cachedRender (Slot::a, newKeyA, cabA, n);
    const auto& b = cachedRender (Slot::b, newKeyB, cabB, n);
    return { a, b };
}

void PairRenderer::clear()
{
    keyA.clear();
    irA.clear();
    keyB.clear();
    irB.clear();
}

namespace
{
// printf's %.<precision>f or %.<precision>g of the value, in the "C" locale's form whatever the
// process's locale.
void appendNumber (std::string& text, double value, std::chars_format format, int precision)
{
    char buffer[400]; // the longest fixed form of a double with 12 decimals fits
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, format, precision);
    text.append (buffer, result.ptr);
}

void appendInteger (std::string& text, std::uint64_t value, bool negative = false)
{
    char buffer[24];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value);
    if (negative)
        text += '-';
    text.append (buffer, result.ptr);
}

void appendInteger (std::string& text, std::int32_t value)
{
    const auto magnitude = value < 0 ? std::uint64_t (-std::int64_t (value)) : std::uint64_t (value);
    appendInteger (text, magnitude, value < 0);
}
} // namespace

std::string cacheKey (const cabir::State& state, const Pair& pair, std::uint32_t n, double startS)
{
    std::string key;
    key.reserve (state.box.size() + pair.model.size() + pair.speaker.size() + pair.cone.size() + pair.room.size()
                 + 128);
    key += state.box;
    key += '|';
    key += pair.model;
    key += '|';
    key += pair.speaker;
    key += pair.wall ? "|wall|" : "||";
    key += pair.cone;
    key += '|';
    key += pair.room;
    key += '|';
    appendNumber (key, pair.x, std::chars_format::fixed, 6);
    key += '|';
    appendNumber (key, pair.y, std::chars_format::fixed, 6);
    key += '|';
    appendNumber (key, pair.distance, std::chars_format::fixed, 6);
    key += '|';
    appendInteger (key, pair.horn ? 1 : 0);
    key += '|';
    appendNumber (key, pair.angle, std::chars_format::fixed, 4);
    key += '|';
    appendNumber (key, pair.hornDb, std::chars_format::fixed, 4);
    key += '|';
    appendInteger (key, pair.back);
    key += '|';
    appendNumber (key, startS, std::chars_format::general, 12);
    key += '|';
    appendInteger (key, std::uint64_t (n));
    key += '|';
    appendNumber (key, 48000.0, std::chars_format::fixed, 0);
    key += '|';
    return key;
}

double earliestArrivalS (const Cab& cab)
{
    if (cab.driverXy.empty())
        return 0.0;
    const double r = cab.effectiveRadiusM;
    const double depth = cab.coneDepthFraction * r;
    const double d = cab.micDistanceM;
    const double micX = cab.micX * r + cab.driverXy.front().x;
    const double micY = cab.micY * r + cab.driverXy.front().y;

    double nearest = std::numeric_limits<double>::infinity();
    for (const auto& centre : cab.driverXy)
    {
        for (int k = 0; k <= 6; ++k)
        {
            const double f = (2.0 * k + 1.0) / 14.0;
            const double axial = depth * (1.0 - f) + d;
            const double offset = k % 2 == 0 ? 0.0 : 0.5;
            for (int j = 0; j < 16; ++j)
            {
                const double theta = (j + offset) * 2.0 * std::numbers::pi / 16.0;
                const double dx = centre.x + f * r * std::cos (theta) - micX;
                const double dy = centre.y + f * r * std::sin (theta) - micY;
                nearest = std::min (nearest, std::sqrt (dx * dx + dy * dy + axial * axial));
            }
        }
    }
    return nearest / 343.0;
}
} // namespace cabir::synth
