#include "OctaveScope.h"

#include "processor/AmpProcessor.h"
#include "tables/Palette.h"
#include "kit/OnScreen.h"

#include <cmath>

namespace kestruneamp
{
namespace
{
constexpr int ringSize = OctaveScopeFeed::size;
} // namespace

const juce::Colour& OctaveScope::ground = theme::octaveScopeGround;

OctaveScope::OctaveScope (AmpProcessor& processor)
    : feed (processor.renderChain().published().octaveScope),
      dryCopy (static_cast<std::size_t> (ringSize), 0.0f),
      octaveCopy (static_cast<std::size_t> (ringSize), 0.0f)
{
    setInterceptsMouseClicks (false, false);
    startTimerHz (30);
}

OctaveScope::~OctaveScope()
{
    // First of all, so the audio thread never writes for a scope that is gone.
    showing = false;
    feed.shown.store (false);
    stopTimer();
}

void OctaveScope::setShowing (bool s)
{
    showing = s;
    feed.shown.store (s);
}

void OctaveScope::visibilityChanged() { setShowing (showsOnScreen (*this)); }

void OctaveScope::parentHierarchyChanged() { setShowing (showsOnScreen (*this)); }

void OctaveScope::timerCallback()
{
    const bool s = showsOnScreen (*this);
    if (s != showing)
        setShowing (s);
    if (s)
        analyse();
}

void OctaveScope::analyse()
{
    // The written total first, the pending total after the copy: the slots the writer may have
    // reused meanwhile are dropped from the front.
    const auto u = static_cast<std::uint32_t> (feed.committedIndex());
    const auto n = static_cast<int> (std::min<std::uint32_t> (u, ringSize));
    for (int j = 0; j < n; ++j)
    {
        const auto index = static_cast<int> (u - static_cast<std::uint32_t> (n) + static_cast<std::uint32_t> (j));
        dryCopy[static_cast<std::size_t> (j)] = feed.inputAverage (index);
        octaveCopy[static_cast<std::size_t> (j)] = feed.addedAverage (index);
    }
    const int valid = validAfterCopy (n, u, static_cast<std::uint32_t> (feed.pendingIndex()));
    if (valid > 0 && valid < n)
    {
        std::copy (dryCopy.begin() + (n - valid), dryCopy.begin() + n, dryCopy.begin());
        std::copy (octaveCopy.begin() + (n - valid), octaveCopy.begin() + n, octaveCopy.begin());
    }

    if (u == lastWritten && valid == validCount)
        return;
    lastWritten = u;

    const double r = feed.frameRate();
    if (valid < 64 || r <= 0.0)
    {
        windowStart = 0.0;
        windowLength = 0.0;
    }
    else
    {
        const double e = 4.0 * r / 41.2;
        windowLength = std::min (static_cast<double> (valid - 1), e);
        windowStart = static_cast<double> (valid - 1) - windowLength;
    }
    validCount = valid;
    rate = r;

    const int i0 = std::max (static_cast<int> (windowStart), 0);
    const int i1 = std::min (static_cast<int> (windowStart + windowLength) + 2, valid);
    float d = 0.0f;
    for (int i = i0; i < i1; ++i)
        d = std::max (d, std::abs (dryCopy[static_cast<std::size_t> (i)]));
    peak = std::max (0.8f * peak, std::max (d, 0.001f));
    repaint();
}

int OctaveScope::validAfterCopy (int n, std::uint32_t u, std::uint32_t p) noexcept
{
    const auto k = p - u + static_cast<std::uint32_t> (n);
    const auto over = k >= static_cast<std::uint32_t> (ringSize) ? k - static_cast<std::uint32_t> (ringSize) : 0u;
    return over < static_cast<std::uint32_t> (n) ? n - static_cast<int> (over) : 0;
}

void OctaveScope::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto hh = std::min (h, 20.0f);
    const auto w2 = std::max (w - 2.0f, 0.0f);
    const auto h2 = std::max (h - hh - 2.0f, 0.0f);
    g.setColour (ground);
    g.fillRoundedRectangle ({ 1.0f, hh + 1.0f, w2, h2 }, 3.0f);
    const auto yc = hh + 1.0f + h2 / 2.0f;
    g.setColour (theme::hair);
    g.fillRect (juce::Rectangle<float> (3.0f, yc - 0.5f, w2 - 4.0f, 1.0f));

    if (validCount < 2 || windowLength <= 1.0)
        return;

    const int columns = std::max (static_cast<int> (w2), 5) - 4;
    const auto gain = 0.44f * h2 / peak;
    bandTop.resize (static_cast<std::size_t> (columns));
    bandBottom.resize (static_cast<std::size_t> (columns));
    const double s = windowStart, length = windowLength;
    const int last = validCount - 1;
    const auto at = [this] (int i) { return dryCopy[static_cast<std::size_t> (i)]; };

    const double x = juce::jlimit (0.0, static_cast<double> (last), s);
    const int i = static_cast<int> (x);
    float carry = at (i) + (at (std::min (i + 1, last)) - at (i)) * static_cast<float> (x - i);
    for (int j = 0; j < columns; ++j)
    {
        const int lo = juce::jlimit (0, last, static_cast<int> (std::floor (j * length / columns + s)));
        const int hi = juce::jlimit (lo, last, static_cast<int> (std::ceil ((j + 1) * length / columns + s)));
        float mn = carry, mx = carry;
        for (int k = lo; k <= hi; ++k)
        {
            mn = std::min (mn, at (k));
            mx = std::max (mx, at (k));
        }
        const auto yTop = yc - mx * gain;
        const auto yBot = yc - mn * gain;
        const auto e = std::max (1.4f - (yBot - yTop), 0.0f) / 2.0f;
        bandTop[static_cast<std::size_t> (j)] = yTop - e;
        bandBottom[static_cast<std::size_t> (j)] = yBot + e;
        carry = at (hi);
    }

    band.clear();
    band.startNewSubPath (3.0f, bandTop[0]);
    for (int j = 1; j < columns; ++j)
        band.lineTo (3.0f + static_cast<float> (j), bandTop[static_cast<std::size_t> (j)]);
    for (int j = columns - 1; j >= 0; --j)
        band.lineTo (3.0f + static_cast<float> (j), bandBottom[static_cast<std::size_t> (j)]);
    band.closeSubPath();
    g.setColour (theme::orange.withAlpha (static_cast<juce::uint8> (0xcc)));
    g.strokePath (band, juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace kestruneamp
