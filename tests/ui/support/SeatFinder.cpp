#include "SeatFinder.h"

#include "face/ArtKnob.h"
#include "face/CabinetScreen.h"
#include "face/ChannelLever.h"
#include "face/ColumnFader.h"
#include "face/GrColumn.h"
#include "face/KnobRing.h"
#include "face/Lamp.h"
#include "face/PushButton.h"
#include "face/SegmentMeter.h"
#include "face/SlideSwitch.h"
#include "face/TunerFace.h"

#include <cmath>

namespace kestrune::testing
{
namespace
{
// How much brighter than the floor the rim is at least.
constexpr float rimContrast = 28.0f;

float luminance (const juce::Image& face, float x, float y)
{
    // Bilinear, so that the rim is found between pixels.
    const auto x0 = static_cast<int> (std::floor (x - 0.5f)), y0 = static_cast<int> (std::floor (y - 0.5f));
    const auto fx = x - 0.5f - static_cast<float> (x0), fy = y - 0.5f - static_cast<float> (y0);
    const auto at = [&face] (int px, int py) {
        const auto c = face.getPixelAt (juce::jlimit (0, face.getWidth() - 1, px), juce::jlimit (0, face.getHeight() - 1, py));
        return 0.3f * c.getFloatRed() * 255.0f + 0.59f * c.getFloatGreen() * 255.0f + 0.11f * c.getFloatBlue() * 255.0f;
    };
    const auto top = at (x0, y0) + (at (x0 + 1, y0) - at (x0, y0)) * fx;
    const auto bottom = at (x0, y0 + 1) + (at (x0 + 1, y0 + 1) - at (x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

// The distance from `from` along the direction to the rim: the first place brighter than the
// floor at `from` by the rim's contrast.
std::optional<float> rimDistance (const juce::Image& face, juce::Point<float> from, juce::Point<float> direction, float reach)
{
    const auto floor = luminance (face, from.x, from.y);
    constexpr float step = 0.25f;
    auto previous = floor;
    for (float d = step; d <= reach; d += step)
    {
        const auto here = luminance (face, from.x + direction.x * d, from.y + direction.y * d);
        if (here > floor + rimContrast)
        {
            const auto t = (floor + rimContrast - previous) / std::max (here - previous, 1.0e-3f);
            return d - step + step * juce::jlimit (0.0f, 1.0f, t);
        }
        previous = here;
    }
    return std::nullopt;
}
} // namespace

std::optional<RoundSeat> roundSeat (const juce::Image& face, juce::Point<float> from, float reach)
{
    // The circle through the rim's points, fitted by least squares to x² + y² + a x + b y + c = 0
    // (relative to `from`, for a well-conditioned fit).
    constexpr int rays = 36;
    double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, n = 0, sxz = 0, syz = 0, sz = 0;
    for (int i = 0; i < rays; ++i)
    {
        const auto angle = juce::MathConstants<float>::twoPi * static_cast<float> (i) / static_cast<float> (rays);
        const juce::Point<float> direction { std::cos (angle), std::sin (angle) };
        const auto distance = rimDistance (face, from, direction, reach);
        if (! distance)
            return std::nullopt;
        const double x = direction.x * *distance, y = direction.y * *distance, z = -(x * x + y * y);
        sxx += x * x, sxy += x * y, syy += y * y, sx += x, sy += y, n += 1, sxz += x * z, syz += y * z, sz += z;
    }
    // Normal equations [sxx sxy sx; sxy syy sy; sx sy n] (a b c) = (sxz syz sz), by Cramer's rule.
    const auto det3 = [] (double a, double b, double c, double d, double e, double f, double g, double h, double k) {
        return a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
    };
    const auto d = det3 (sxx, sxy, sx, sxy, syy, sy, sx, sy, n);
    if (std::abs (d) < 1.0e-9)
        return std::nullopt;
    const auto a = det3 (sxz, sxy, sx, syz, syy, sy, sz, sy, n) / d;
    const auto b = det3 (sxx, sxz, sx, sxy, syz, sy, sx, sz, n) / d;
    const auto c = det3 (sxx, sxy, sxz, sxy, syy, syz, sx, sy, sz) / d;
    return RoundSeat { from + juce::Point<float> (static_cast<float> (-a / 2.0), static_cast<float> (-b / 2.0)),
                       static_cast<float> (std::sqrt (std::max (0.0, (a * a + b * b) / 4.0 - c))) };
}

std::optional<juce::Point<float>> rectangularSeatCentre (const juce::Image& face, juce::Point<float> from, float reach)
{
    const auto left = rimDistance (face, from, { -1.0f, 0.0f }, reach), right = rimDistance (face, from, { 1.0f, 0.0f }, reach);
    const auto up = rimDistance (face, from, { 0.0f, -1.0f }, reach), down = rimDistance (face, from, { 0.0f, 1.0f }, reach);
    if (! (left && right && up && down))
        return std::nullopt;
    return from + juce::Point<float> ((*right - *left) / 2.0f, (*down - *up) / 2.0f);
}

std::vector<SeatCheck> checkSeats (juce::Component& face, const juce::Image& picture, const std::function<bool (juce::Component&)>& skip)
{
    using namespace kestruneamp;
    std::vector<SeatCheck> checks;
    for (auto* child : face.getChildren())
    {
        if (! child->isVisible() || (skip && skip (*child)))
            continue;
        const auto bounds = child->getBounds().toFloat();
        auto centre = bounds.getCentre();
        bool round = false;
        juce::String kind;
        if (dynamic_cast<face::ArtKnob*> (child) != nullptr)
            kind = "knob", round = true;
        else if (dynamic_cast<face::Lamp*> (child) != nullptr)
            kind = "lamp", round = true;
        else if (dynamic_cast<face::ColumnFader*> (child) != nullptr)
            kind = "fader";
        else if (dynamic_cast<face::PushButton*> (child) != nullptr)
            kind = "key";
        else if (dynamic_cast<face::SegmentMeter*> (child) != nullptr)
            kind = "meter";
        else if (dynamic_cast<face::TunerFace*> (child) != nullptr)
            kind = "tuner";
        else if (dynamic_cast<cindral::GrColumn*> (child) != nullptr)
            kind = "gain column";
        else if (dynamic_cast<cindral::CabinetScreen*> (child) != nullptr)
            kind = "cabinet chooser";
        else if (auto* lever = dynamic_cast<cindral::ChannelLever*> (child); lever != nullptr && ! lever->stops.empty())
        {
            kind = "lever";
            centre = bounds.getPosition() + juce::Point<float> (lever->leverX, (lever->stops.front() + lever->stops.back()) / 2.0f);
        }
        else if (auto* slide = dynamic_cast<cindral::SlideSwitch*> (child))
        {
            kind = "switch track";
            centre = (slide->track + bounds.getPosition()).getCentre();
        }
        else
            continue;

        const auto reach = std::max (bounds.getWidth(), bounds.getHeight()) / 2.0f + 30.0f;
        SeatCheck check { kind + " " + child->getBounds().toString(), centre, std::nullopt };
        if (! round)
            check.seat = rectangularSeatCentre (picture, centre, reach);
        else if (const auto found = roundSeat (picture, centre, reach))
            check.seat = found->centre, check.radius = found->radius;
        checks.push_back (check);
    }
    return checks;
}

std::vector<juce::String> ringsOutsideTheirSeats (juce::Component& face, const std::vector<SeatCheck>& checks)
{
    std::vector<juce::String> outside;
    for (auto* child : face.getChildren())
        if (auto* ring = dynamic_cast<kestruneamp::face::KnobRing*> (child); ring != nullptr && ring->isVisible())
        {
            const auto centre = ring->getBounds().toFloat().getCentre();
            for (const auto& check : checks)
                if (check.seat && check.radius > 0.0f && check.centre.getDistanceFrom (centre) < 4.0f)
                {
                    // The ring's outer edge, measured from the seat's centre, stays inside the rim.
                    if (check.seat->getDistanceFrom (centre) + ring->radius + ring->width / 2.0f > check.radius)
                        outside.push_back ("ring " + ring->getBounds().toString() + " in seat of radius " + juce::String (check.radius));
                    break;
                }
        }
    return outside;
}
} // namespace kestrune::testing
