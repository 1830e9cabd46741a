#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>
#include <utility>

namespace kestruneamp::face
{
// The recurring JSON forms of the web export documents, built as the framework's dynamic values:
// an object's members are written in the order they are set here. Numbers from single-precision
// fields are widened to double before they enter a var, so the file shows the float's exact value
// (0.04f is written as 0.03999999910593033, not 0.04).

// {"x", "y", "w", "h"}: left edge, top edge, width, height.
juce::var rectJson (juce::Rectangle<float> box);

// {"x", "y"}.
juce::var pointJson (juce::Point<float> point);

// The three rectangles of a record, in the record's field order: always three rectangle objects.
juce::var rectTripleJson (const std::array<juce::Rectangle<float>, 3>& boxes);

// A run of points as an array of point objects, in order; an empty run gives [].
template <typename Iterator>
juce::var pointsJson (Iterator begin, Iterator end)
{
    juce::Array<juce::var> points;
    for (; begin != end; ++begin)
        points.add (pointJson (*begin));
    return points;
}

// "#" and red, green, blue, alpha as two lower-case hex digits each, alpha always last: opaque red
// is #ff0000ff. The colour is 32-bit ARGB (alpha in the top byte).
juce::var colourJson (std::uint32_t argb);

// {"inner", "outer", "width"}: a pointer ring's inner and outer radius, then its stroke width.
juce::var ringJson (std::pair<float, float> radii, float width);
} // namespace kestruneamp::face
